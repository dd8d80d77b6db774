#pragma once
// The swap interval of the current context, remembered as last applied.
// Drivers may ignore the request (Xvfb accepts every interval and paces
// nothing), so tests read back what the engine asked for.
namespace platform {

void SetSwapInterval(int interval);
int GetSwapInterval(); // last applied; 1 before any call

} // namespace platform
