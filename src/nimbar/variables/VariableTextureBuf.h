#pragma once
// A variable whose one element is a framebuffer of its own: one effect draws
// into it, others sample it through a Texture of the variable's name.
//
//   VariableTextureBuf* circuit = VariableManager::CreateTextureBuf("Circuit_Buf", 2492, 1200);
//   circuit->LoadImage("mood/Circuit/circuitBack.png");    // or draw into circuit->framebuffer
//
// A side below 1 follows the render size (the framebuffer's screen-relative
// flags). Made and used while the GL context exists; the framebuffer goes
// with the variable.
//
// Configuration keys: the texture's blocks "uvx".."uvw", "matx".."matw" (TextureBlocks.h).
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/variables/VariableItem.h"

#include <cstdint>

class VariableTextureBuf : public VariableItem {
public:
    static constexpr int32_t kTypeCode = 6;

    VariableTextureBuf(const char* name, int width, int height);

    // A viewer button, the size and the UV and MAT rows.
    void DrawEditor() override;
    void LoadJson(const Json::Value& v) override;
    void SaveJson(Json::Value& v) const override;
    // Shows the texture in the texture viewer while the viewer-open flag is set.
    void RefreshViewer();

    // Draws the image file over the whole framebuffer with the colour copy
    // program. False, the content kept, for a null path or a file that does
    // not load.
    bool LoadImage(const char* path);

    Framebuffer framebuffer;
    Texture texture;         // linked to the framebuffer's colour
    uint8_t viewerOpen = 0;  // the texture viewer shows the texture
};
