#pragma once
// A variable whose one element is a texture of its own, typically a 3D image
// that its creator allocates:
//
//   auto noise = std::make_unique<VariableTexture3d>("Noise3d_Buf");
//   noise->texture.AllocateRaw3D();
//   noise->texture.FillRandom();
//   VariableManager::Add(std::move(noise));   // a Texture named "Noise3d_Buf" samples it
//
// Configuration keys: the texture's blocks "uvx".."uvw", "matx".."matw" (TextureBlocks.h).
#include "nimbar/render/texture/Texture.h"
#include "nimbar/variables/VariableItem.h"

class VariableTexture3d : public VariableItem {
public:
    static constexpr int32_t kTypeCode = 9;

    explicit VariableTexture3d(const char* name);

    // A viewer button, the size and the UV and MAT rows.
    void DrawEditor() override;
    void LoadJson(const Json::Value& v) override;
    void SaveJson(Json::Value& v) const override;

    Texture texture;
};
