#pragma once
// PNG writing for the tools that save pictures (panel images).
//
//   std::vector<uint8_t> rgba(width * height * 4);
//   glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
//   platform::WritePngRgba8("panel.png", rgba.data(), width, height, platform::RowOrder_BottomUp);
//
// Rows are handed in from the top of the picture (TopDown) or from its bottom
// (BottomUp, as GL reads them back); the file always starts at the top.
#include <cstdint>

namespace platform {

enum RowOrder { RowOrder_TopDown, RowOrder_BottomUp };

// Writes width x height RGBA bytes as a PNG file; false for a size below 1
// or when the file cannot be written.
bool WritePngRgba8(const char* path, const uint8_t* pixels, int width, int height, RowOrder order);

} // namespace platform
