#pragma once
// Where the clips of a video effect go in its RGBA atlas.
//
// Clip i owns the column band i x cell width .. (i + 1) x cell width - 1 over
// the atlas's full height. The atlas's first row in memory is the bottom row
// of the texture, so a picture is written from its top line downwards in the
// texture: its top line at row cell height - ((cell height - h) >> 1) - 1,
// its left column at i x cell width + ((cell width - w) >> 1).
//
// Sizes come from attributes and files: a cell side below 16 is read as 16,
// products are taken in 64 bits, and only the clips whose cells end within
// the GL texture size limit get a cell (a cell taller than the limit leaves
// none).
#include <cstddef>
#include <cstdint>

struct VideoAtlasLayout {
    int cellWidth = 16, cellHeight = 16;
    int cellCount = 0;         // clips with a cell, from clip 0 on
    int width = 0, height = 0; // pixels; 0 x 0 when no clip has a cell
    size_t rowStride = 0;      // bytes
    size_t byteSize = 0;
};

constexpr int kVideoMaxClips = 16;
constexpr int kVideoMinCellSide = 16;

VideoAtlasLayout PlanVideoAtlas(int clipCount, int maxWidth, int maxHeight, int maxTextureSize);

// One clip's place in the atlas (byte offsets into it).
struct VideoCellPlacement {
    int index = 0;
    int cellWidth = 0, cellHeight = 0;
    size_t rowStride = 0;
    size_t cellOrigin = 0; // the cell's left column in the atlas's first row
    size_t firstRow = 0;   // the picture's top line, left column
};

// False when the clip has no cell or its picture is wider or taller than it.
bool PlaceInCell(const VideoAtlasLayout& layout, int index, int width, int height, VideoCellPlacement& out);
