/*
 * Hands RGBA rows to stb's PNG writer, setting its global row-order flag for the one call and
 * restoring top-down order afterwards.
 */
#include "platform/ImageEncoder.h"

#include <stb/stb_image_write.h>

namespace platform {

bool WritePngRgba8(const std::string& path, int width, int height, const uint8_t* pixels, bool bottomUp) {
    if (width <= 0 || height <= 0 || !pixels) return false;
    stbi_flip_vertically_on_write(bottomUp ? 1 : 0);
    const int written = stbi_write_png(path.c_str(), width, height, 4, pixels, width * 4);
    stbi_flip_vertically_on_write(0);
    return written != 0;
}

} // namespace platform
