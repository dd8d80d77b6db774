/*
 * Plans a single row of equal cells for the clips and computes the byte offsets at which a picture
 * is centred in its cell. PlaceInCell needs a layout made by PlanVideoAtlas.
 */
#include "nimbar/effects/video/VideoAtlas.h"

#include <algorithm>

VideoAtlasLayout PlanVideoAtlas(int clipCount, int maxWidth, int maxHeight, int maxTextureSize) {
    VideoAtlasLayout layout;
    layout.cellWidth = std::max(maxWidth, kVideoMinCellSide);
    layout.cellHeight = std::max(maxHeight, kVideoMinCellSide);
    const int64_t limit = std::max(maxTextureSize, 0);
    const int64_t fitting = layout.cellHeight > limit ? 0 : limit / layout.cellWidth;
    // With a limit of 4096 and cells 640 wide, 6 fit; 8 clips then get 6 cells, and clips 6 and 7
    // get none.
    layout.cellCount = static_cast<int>(std::clamp<int64_t>(fitting, 0, std::clamp(clipCount, 0, kVideoMaxClips)));
    if (layout.cellCount == 0) return layout;
    layout.width = layout.cellCount * layout.cellWidth; // within the limit, so an int
    layout.height = layout.cellHeight;
    layout.rowStride = static_cast<size_t>(layout.width) * 4;
    layout.byteSize = layout.rowStride * static_cast<size_t>(layout.height);
    return layout;
}

bool PlaceInCell(const VideoAtlasLayout& layout, int index, int width, int height, VideoCellPlacement& out) {
    if (index < 0 || index >= layout.cellCount) return false;
    if (width <= 0 || height <= 0 || width > layout.cellWidth || height > layout.cellHeight) return false;
    out.index = index;
    out.cellWidth = layout.cellWidth;
    out.cellHeight = layout.cellHeight;
    out.rowStride = layout.rowStride;
    const size_t cellLeft = static_cast<size_t>(index) * static_cast<size_t>(layout.cellWidth);
    out.cellOrigin = cellLeft * 4;
    const size_t left = cellLeft + static_cast<size_t>((layout.cellWidth - width) >> 1);
    const size_t top = static_cast<size_t>(layout.cellHeight - ((layout.cellHeight - height) >> 1) - 1);
    // A 320 x 180 picture in cell 1 of six 640 x 360 cells has left 640 + 160 = 800 and top 360 -
    // 90 - 1 = 269. Later lines go down by one stride each, ending at row 90.
    out.firstRow = top * layout.rowStride + left * 4;
    return true;
}
