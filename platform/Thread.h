#pragma once
// Gives the rest of this thread's time slice to another ready thread
// (Windows' SwitchToThread). Used by spin waits.
namespace platform {
void YieldThread();
}
