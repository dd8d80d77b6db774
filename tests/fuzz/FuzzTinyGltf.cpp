// tinygltf compiled from Debian's header into the fuzz programs
// (cmake/ThirdPartyLibraries.cmake) in place of the uninstrumented
// libtinygltf; stb comes from FuzzStb.c.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
