#pragma once
// Where the six faces of a cube map come from, in GL's face order +X, -X,
// +Y, -Y, +Z, -Z. No GL here.
//
// A canvas ("sky1-CANVAS.png") is a 4 x 3 grid of faces: the digit before
// "-CANVAS" picks the column w of the cross (its two lowest bits), and the
// faces are +X (w+1, 1), -X (w+3, 1), +Y (w, 0), -Y (w, 2), +Z (w, 1),
// -Z (w+2, 1), as (column mod 4, row), row 0 being the file's first row.
// Face files ("skyR-FACE.jpg") differ in the letter before "-FACE": R, L,
// U, D, F, B.
#include <array>
#include <string>

constexpr int kCubeFaceCount = 6;

// A canvas's face size: max(height / 3, width / 4).
int CanvasFaceSize(int canvasWidth, int canvasHeight);
// The column of the cross from the character before "-CANVAS" (the twelfth
// from the end); 0 for a name too short to hold one.
int CanvasColumn(const std::string& fileName);

struct CanvasRegion {
    int x, y, width, height; // texels of the canvas; width or height 0 when nothing lies inside it
};
// The part of the canvas a face is copied from: face x face texels at
// (column x (width / 4), row x (height / 3)), clipped to the canvas, so a
// canvas that is not 4:3 never makes a copy reach past its edges.
CanvasRegion CanvasFaceRegion(int face, int column, int canvasWidth, int canvasHeight);

// The six face files of a face set: the name with its tenth character from
// the end replaced by the face's letter.
std::array<std::string, kCubeFaceCount> FaceFileNames(const std::string& fileName);
