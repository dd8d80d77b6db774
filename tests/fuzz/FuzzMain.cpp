// libFuzzer's entry points for every fuzz program (FuzzSupport.h).
#include "FuzzSupport.h"
#include "nimbar/core/Log.h"
#include "platform/Profiler.h"

namespace {

// The log keeps every line it printed and the profiler the blocks of every
// effect update. Both go, memory and all, after each input: libFuzzer takes
// memory an input leaves behind for a possible leak, checks it, and after a
// thousand such inputs stops looking for leaks for the rest of the run.
void ForgetProcessRecords() {
    Log::Get().Clear();
    platform::ProfilerClear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Log lines go to standard output, which a run throws away: libFuzzer
    // writes its report (and the failing input) to standard error.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    fuzz::Setup();
    ForgetProcessRecords();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Run(data, size);
    ForgetProcessRecords();
    return 0;
}
