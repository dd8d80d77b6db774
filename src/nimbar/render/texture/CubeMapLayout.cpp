/*
 * Plain arithmetic on canvas sizes and file names that tells a loader which texels or files make
 * up each cube face. The tables are indexed by face number, so their order must stay that of the
 * GL faces.
 */
#include "nimbar/render/texture/CubeMapLayout.h"

#include <algorithm>

namespace {

struct GridCell {
    int columnOffset; // added to the cross's column, mod 4
    int row;
};
constexpr std::array<GridCell, kCubeFaceCount> kCanvasCells = {{{1, 1}, {3, 1}, {0, 0}, {0, 2}, {0, 1}, {2, 1}}};
constexpr std::array<char, kCubeFaceCount> kFaceLetters = {'R', 'L', 'U', 'D', 'F', 'B'};

constexpr size_t kCanvasDigitFromEnd = 12; // the character before "-CANVAS.png"
constexpr size_t kFaceLetterFromEnd = 10;  // the character before "-FACE.png"

} // namespace

int CanvasFaceSize(int canvasWidth, int canvasHeight) { return std::max(canvasHeight / 3, canvasWidth / 4); }

int CanvasColumn(const std::string& fileName) {
    if (fileName.size() < kCanvasDigitFromEnd) return 0;
    // The low two bits of the character code: '1' is 0x31 and gives 1, '4' is 0x34 and gives 0.
    return static_cast<unsigned char>(fileName[fileName.size() - kCanvasDigitFromEnd]) & 3;
}

CanvasRegion CanvasFaceRegion(int face, int column, int canvasWidth, int canvasHeight) {
    const GridCell cell = kCanvasCells.at(static_cast<size_t>(face));
    const int size = CanvasFaceSize(canvasWidth, canvasHeight);
    const int x = ((column + cell.columnOffset) % 4) * (canvasWidth / 4);
    const int y = cell.row * (canvasHeight / 3);
    // For a 400 x 200 canvas the face size is 100; row 2 starts at y = 132, so its height is cut
    // to 68.
    return {x, y, std::clamp(canvasWidth - x, 0, size), std::clamp(canvasHeight - y, 0, size)};
}

std::array<std::string, kCubeFaceCount> FaceFileNames(const std::string& fileName) {
    std::array<std::string, kCubeFaceCount> names;
    for (size_t face = 0; face < names.size(); ++face) {
        names[face] = fileName;
        if (fileName.size() >= kFaceLetterFromEnd) names[face][fileName.size() - kFaceLetterFromEnd] = kFaceLetters[face];
    }
    return names;
}
