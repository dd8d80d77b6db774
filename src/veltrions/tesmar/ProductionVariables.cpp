#include "veltrions/tesmar/ProductionVariables.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "nimbar/variables/VariableTextureBuf.h"

#include <memory>

namespace tesmar {

namespace {

// Colours and floats alternate in the list: readers and saved files rely on the order.
struct ValueVariable {
    bool color;
    const char* name;
    const char* elements; // element names separated by '|'
};

constexpr ValueVariable kValueVariables[] = {
    {false, "Mesh_Var", "warp_centerx|warp_offsetz|warp_length"},
    {true, "Abstract_Col", "fog|outliner|circuit|dalles1|dalles2|lines|text_outline|text_fill|text_depth"},
    {false, "Abstract_Var",
     "outliner_depth|outliner_glow|dalles_depth|dalles_speed|dalles_scale|dalles_shiftx|dalles_shifty|dalles_size|"
     "walls_width|walls_height|electron_amount|electron_speed|electron_size"},
    {true, "Circuit_Col",
     "fog|outliner|caustic1|caustic2|caustic3|caustic4|circuit1|circuit2|electron1|electron2|text_outline|text_fill|"
     "text_depth"},
    {false, "Circuit_Var",
     "outliner_depth|outliner_glow|caustic_depth|caustic_speed|caustic_scale|caustic_shiftx|caustic_shifty|"
     "electron_amount|electron_speed|electron_glow|circuit1_depth|circuit1_scale|circuit1_shiftx|circuit1_shifty|"
     "circuit2_depth|circuit2_scale|circuit2_shiftx|circuit2_shifty|layer_depth"},
    {true, "Smoke_Col", "fog0|fog1|neon_light|text_outline|text_fill|text_depth"},
    {false, "Smoke_Var", "light_sizex|light_sizey|light_sizez"},
};

// A texture-buffer variable that shows an image.
struct ProductionImage {
    const char* variableName;
    int width;
    int height;
    const char* path; // drawn over the whole buffer; a missing file leaves it cleared
};

constexpr ProductionImage kCircuitImage{"Circuit_Buf", 2492, 1200, "mood/Circuit/circuitBack.png"};
constexpr ProductionImage kSpriteImages[] = {
    {"Sprite_Ball1", 32, 32, "mood/Reveal/Ball1.png"},
    {"Sprite_Ball2", 32, 32, "mood/Reveal/Ball2.png"},
    {"Sprite_Light0", 64, 64, "img/Lights/Light0.png"},
};

void AddValueVariable(const ValueVariable& v) {
    if (v.color)
        VariableManager::Add(std::make_unique<VariableColor>(v.name, v.elements));
    else
        VariableManager::Add(std::make_unique<VariableFloat>(v.name, v.elements));
}

// A buffer the size of the image's variable, cleared, then the image drawn over it
// when the file is there. A missing file is no fault of a start: nothing is logged.
void AddImageVariable(const ProductionImage& image) {
    VariableTextureBuf* buffer = VariableManager::CreateTextureBuf(image.variableName, image.width, image.height);
    Framebuffer::SavedBinding saved;
    buffer->framebuffer.Bind(saved, 0, {1.0f, 1.0f});
    buffer->framebuffer.Clear(FramebufferFlag_Color);
    buffer->framebuffer.Unbind(saved);
    int length = 0;
    if (!FileSystem::Get().ReadFile(image.path, length) || length == 0) return;
    buffer->LoadImage(image.path);
}

// 32 x 32 x 32 RGBA8 from the production's generator, the same at every start.
// Its byte size stays 0: a texture variable holds no floats, so readers that
// check the size before reading floats read none.
void AddNoiseVariable() {
    auto noise = std::make_unique<VariableTexture3d>("Noise3d_Buf");
    noise->texture.Clear();
    noise->texture.AllocateRaw3D();
    VariableItem* added = VariableManager::Add(std::move(noise));
    static_cast<VariableTexture3d*>(added)->texture.FillRandom();
}

} // namespace

void RegisterProductionVariables() {
    for (const ValueVariable& v : kValueVariables) AddValueVariable(v);
    AddImageVariable(kCircuitImage);
    AddNoiseVariable();
    for (const ProductionImage& image : kSpriteImages) AddImageVariable(image);
}

} // namespace tesmar
