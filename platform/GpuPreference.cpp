// Exported flags that ask hybrid-graphics drivers (laptops with an integrated
// and a discrete GPU) to run this process on the discrete one. Harmless where
// no such driver looks for them.
#include <cstdint>

#if defined(_WIN32)
#define NIMBAR_EXPORT __declspec(dllexport)
#else
#define NIMBAR_EXPORT __attribute__((visibility("default"), used))
#endif

extern "C" {
NIMBAR_EXPORT uint32_t NvOptimusEnablement = 1;
NIMBAR_EXPORT int32_t AmdPowerXpressRequestHighPerformance = 1;
}
