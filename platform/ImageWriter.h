#pragma once
// Writing pictures to PNG files (debug dumps).
//
//   platform::WritePng("dump.png", width, height, 4, pixels, width * 4);
//
// Rows are written in memory order, the first row of `pixels` at the top of
// the file. False when the arguments are unusable or the file cannot be
// written.
#include <cstddef>
#include <string>

namespace platform {

bool WritePng(const std::string& path, int width, int height, int components, const void* pixels,
              size_t rowStrideBytes);

} // namespace platform
