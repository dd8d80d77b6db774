/*
 * Reads a whole image file into memory, decodes it to four bytes a pixel and searches the pixels
 * for a colour by brute force.
 */
#include "support/Picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

Picture::Rgb Picture::At(int x, int y) const {
    // Rows follow each other without padding: at width 100, pixel (3, 2) starts at byte (2 * 100 +
    // 3) * 4 = 812. Coordinates must lie inside the image; alpha is skipped.
    const uint8_t* p = image.pixels.get() + (static_cast<size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2]};
}

Picture::Area Picture::Find(const Rgb& colour, int tolerance) const {
    Area area;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Rgb got = At(x, y);
            // Each channel is compared on its own, so one that is too far off rules the pixel out.
            if (std::abs(got[0] - colour[0]) > tolerance || std::abs(got[1] - colour[1]) > tolerance ||
                std::abs(got[2] - colour[2]) > tolerance)
                continue;
            ++area.count;
            area.minX = std::min(area.minX, x);
            area.minY = std::min(area.minY, y);
            area.maxX = std::max(area.maxX, x);
            area.maxY = std::max(area.maxY, y);
        }
    return area;
}

Picture ReadPicture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return {};
    return {platform::DecodeImageRgba8(bytes.data(), static_cast<int>(bytes.size()), false)};
}
