#pragma once
// Writing pictures to PNG files (screenshots of tests and tools).
//
//   std::vector<uint8_t> rgba(width * height * 4);   // glReadPixels: rows from the bottom
//   platform::WritePngRgba8("shot.png", width, height, rgba.data(), true);
//
// The encoder's row-order setting is process-wide: calls come from one thread.
#include <cstdint>
#include <string>

namespace platform {

// width x height RGBA bytes, rows from the top, or from the bottom with
// `bottomUp` (GL's order). False when the size is not positive or the file
// cannot be written.
bool WritePngRgba8(const std::string& path, int width, int height, const uint8_t* pixels, bool bottomUp);

} // namespace platform
