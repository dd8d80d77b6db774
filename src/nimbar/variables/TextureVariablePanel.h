#pragma once
// What the panels of the two texture variables share: the viewer button
// beside the size line, then the "UV" and "MAT" rows of four sliders, each
// with a button that resets its row to 1.
#include <cstdint>
#include <string>

class Texture;

void DrawTextureVariableRows(Texture& texture, const std::string& title, uint8_t* viewerOpen,
                             const std::string& sizeLine);
