# stb, Dear ImGui and tinygltf as every target links them: nimbar_stb,
# nimbar_imgui and nimbar_tinygltf. Normally Debian's libraries. The fuzz
# build compiles stb and tinygltf from Debian's headers instead
# (tests/fuzz/FuzzStb.c, tests/fuzz/FuzzTinyGltf.cpp) with the flags of
# everything else, so their code is instrumented: a prebuilt library shows
# the fuzzer no coverage and the sanitizers no fault inside it. Nothing in
# that build links libstb or libtinygltf then (tinygltf's library and
# ImGui's pkg-config file both pull libstb in), so each symbol has one
# definition.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_package(TinyGLTF CONFIG REQUIRED)

add_library(nimbar_stb INTERFACE)
add_library(nimbar_imgui INTERFACE)
add_library(nimbar_tinygltf INTERFACE)
if(NOT NIMBAR_FUZZ)
  target_link_libraries(nimbar_stb INTERFACE PkgConfig::STB)
  target_link_libraries(nimbar_imgui INTERFACE PkgConfig::IMGUI)
  target_link_libraries(nimbar_tinygltf INTERFACE TinyGLTF::TinyGLTF)
  return()
endif()

add_library(nimbar_fuzz_stb STATIC ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzStb.c)
target_include_directories(nimbar_fuzz_stb SYSTEM PUBLIC ${STB_INCLUDE_DIRS})
# stb_image converts floats out of a byte's range to bytes when it removes a
# PSD file's white matte (pixel * 1 / alpha): undefined, but on every target
# a wrong byte in a wrong picture, never a wrong address. stb_truetype reads a
# font's 32-bit numbers as (byte << 24) + ... in int: a first byte of 128 or
# more (a character code of a cmap group, say) shifts into the sign bit,
# undefined in C but on every target the number the font holds. Both checks
# stay off here so that the runs go on to find what is.
target_compile_options(nimbar_fuzz_stb PRIVATE -fno-sanitize=float-cast-overflow,shift-base)
target_link_libraries(nimbar_stb INTERFACE nimbar_fuzz_stb)

# ImGui's own archive, without the libstb its pkg-config file adds.
set(imgui_archives ${IMGUI_LINK_LIBRARIES})
list(REMOVE_ITEM imgui_archives ${STB_LINK_LIBRARIES})
target_include_directories(nimbar_imgui SYSTEM INTERFACE ${IMGUI_INCLUDE_DIRS})
target_link_libraries(nimbar_imgui INTERFACE ${imgui_archives} nimbar_stb)

# tinygltf's implementation sits in its header, behind TINYGLTF_IMPLEMENTATION;
# it reads JSON with nlohmann-json and images with stb.
find_file(NIMBAR_TINYGLTF_HEADER tiny_gltf.h REQUIRED)
add_library(nimbar_fuzz_tinygltf STATIC ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzTinyGltf.cpp)
target_link_libraries(nimbar_fuzz_tinygltf PUBLIC nimbar_stb)
target_link_libraries(nimbar_tinygltf INTERFACE nimbar_fuzz_tinygltf)
