#pragma once
// The console's game cartridge: a slab 0.1 thick with a stepped outline
// (narrow below, wide above), fourteen quads whose corners map their points'
// places in "img/VX2-EpromCart.png", so both large faces show the label and
// the sides thin strips of it.
//
//   fx->SetState(1);          // OnStartDemo: the label loaded (when "Textured"), records
//   fx->ExternalUpdate();     // OnUpdate: 14 quads, textured without edges or outlined
//
// The Transform starts at scale 0.01. The fade is not used.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <glm/glm.hpp>

#include <array>

class fxObjVectrexCard : public FxClass<fxObjVectrexCard, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjVectrexCard";
    static constexpr const char* kPictureFile = "img/VX2-EpromCart.png";
    static constexpr int kPointCount = 16;
    static constexpr int kQuadCount = 14;

    explicit fxObjVectrexCard(FxClassInfo* info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjVectrexCard& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // Point k's texture bytes (u, v) in the label picture.
    static std::array<uint8_t, 2> PointBytes(int k);

    rvTransform3D Transform;
    float Thickness = 0.3f;
    glm::vec3 Color{1.0f, 1.0f, 1.0f};
    bool Textured = true;

    Texture texture; // the label, loaded at the first start with "Textured" on
    std::array<VectorVertex, kPointCount> vertices{};
};
