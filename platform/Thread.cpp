/*
 * Forwards to the standard library's yield, which is a scheduling hint.
 */
#include "platform/Thread.h"

#include <thread>

namespace platform {
void YieldThread() { std::this_thread::yield(); }
} // namespace platform
