/*
 * Checks the arguments, then has stb write rows that may carry padding between them.
 */
#include "platform/ImageWriter.h"

#include <stb/stb_image_write.h>

#include <climits>

namespace platform {

bool WritePng(const std::string& path, int width, int height, int components, const void* pixels,
              size_t rowStrideBytes) {
    if (!pixels || width <= 0 || height <= 0 || components < 1 || components > 4) return false;
    // The stride reaches stb as an int, hence the upper bound; 10 pixels of 3 components need at
    // least 30.
    if (rowStrideBytes < static_cast<size_t>(width) * static_cast<size_t>(components) || rowStrideBytes > INT_MAX)
        return false;
    stbi_flip_vertically_on_write(0);
    return stbi_write_png(path.c_str(), width, height, components, pixels, static_cast<int>(rowStrideBytes)) != 0;
}

} // namespace platform
