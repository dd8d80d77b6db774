#pragma once
// The frames that tools/make_clips.py draws into the patterned test clips
// (tests/data/DataTesmar/video/): picture k is a flat background of
// kPalette[k % 12] with an 8x8 block of kBlock at column
// 8 + (4k mod (width - 24)), rows 2..9; "alpha.bpg" has alpha 255 in its left
// half and 40 + 16k in its right half. Also reads a clip file straight from
// the source tree, for test programs built without the file system.
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bpg_pattern {

using Rgb = std::array<int, 3>;

inline constexpr Rgb kPalette[12] = {{200, 30, 30},  {30, 200, 30},  {30, 30, 200}, {200, 200, 30},
                                     {30, 200, 200}, {200, 30, 200}, {120, 60, 20}, {20, 120, 60},
                                     {60, 20, 120},  {240, 240, 240}, {90, 90, 90},  {250, 140, 0}};
inline constexpr Rgb kBlock = {250, 250, 40};

inline int BlockColumn(int k, int width) { return 8 + (4 * k) % (width - 24); }

inline bool InBlock(int k, int width, int x, int y) {
    const int bx = BlockColumn(k, width);
    return x >= bx && x < bx + 8 && y >= 2 && y < 10;
}

inline Rgb Colour(int k, int width, int x, int y) { return InBlock(k, width, x, y) ? kBlock : kPalette[k % 12]; }

inline int Alpha(int k, int width, int x) { return x < width / 2 ? 255 : 40 + 16 * k; }

// Chroma is interpolated across region borders: only pixels whose
// neighbours all share their colour are exact.
inline bool AwayFromBorders(int k, int width, int height, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            if (InBlock(k, width, nx, ny) != InBlock(k, width, x, y)) return false;
        }
    }
    return true;
}

inline std::vector<uint8_t> ReadClip(const std::string& name) {
    std::ifstream file(std::string(NIMBAR_SOURCE_DIR) + "/tests/data/DataTesmar/video/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace bpg_pattern
