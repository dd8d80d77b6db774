#include "platform/ImageEncoder.h"

#include <stb/stb_image_write.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace platform {

bool WritePngRgba8(const char* path, const uint8_t* pixels, int width, int height, RowOrder order) {
    if (!path || !pixels || width < 1 || height < 1) return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    // The encoder's own flip is a process-wide switch: the rows are turned
    // here instead, so no other writer sees it changed.
    std::vector<uint8_t> topDown;
    const uint8_t* rows = pixels;
    if (order == RowOrder_BottomUp) {
        topDown.resize(stride * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(&topDown[stride * static_cast<size_t>(y)], pixels + stride * static_cast<size_t>(height - 1 - y),
                        stride);
        rows = topDown.data();
    }
    return stbi_write_png(path, width, height, 4, rows, static_cast<int>(stride)) != 0;
}

} // namespace platform
