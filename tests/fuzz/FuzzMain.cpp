// libFuzzer's entry points for every fuzz program (FuzzSupport.h).
#include "FuzzSupport.h"
#include "nimbar/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Log lines go to standard output, which a run throws away: libFuzzer
    // writes its report (and the failing input) to standard error.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The log keeps every line it printed; millions of inputs must not pile up.
    Log::Get().Clear();
    fuzz::Run(data, size);
    return 0;
}
