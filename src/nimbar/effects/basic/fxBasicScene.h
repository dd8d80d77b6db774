#pragma once
// The engine's test scene for the vector display: every frame it puts each
// kind of vector primitive on vector display 0 of the current render buffer,
// in fixed colours, each kind with its own thickness and each group behind
// one of four switches. Four tall boxes turn about the scene's vertical axis
// (triangles), a floor of 100 long lines and two columns of bars (strips),
// 100 wandering dots and dot pairs, triangle flags on the right column, the
// word "Veltrions" in TrueType outlines swinging to and fro, and a textured
// ceiling.
//
//   fx->SetState(1);        // OnStartDemo: the ceiling's file named, the text tree built
//   fx->ExternalUpdate();   // OnUpdate: the ceiling resolved (its image loaded once), AddPrimitives
//                           // on the current buffer's display
//
// Whatever the switches, "Transform"'s rotation and position x are
// overwritten every frame (the swing) and the display's pen is left at
// (1, 0, 1, 1), "ThicknessPurple" thick. A negative "ThicknessGreen" or
// "ThicknessPurple" gives pens 0.5 thick; the other thicknesses are used as
// they are.
#include "nimbar/core/rvTransform2D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"

#include <glm/vec3.hpp>

#include <cstdint>

class VectorDisplay;
class VectorFont;

class fxBasicScene : public FxClass<fxBasicScene, fxBase> {
public:
    static constexpr const char* kClassName = "fxBasicScene";
    static constexpr const char* kCeilingFile = "img/Shadertoy/Pebbles512.png";
    static constexpr const char* kFontFile = "Font/Vevodeziz.ttf";
    static constexpr const char* kText = "Veltrions";

    using FxClass::FxClass;
    ~fxBasicScene() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxBasicScene& sample);

    void OnStartDemo() override; // LoadCeiling, then BuildText
    void OnUpdate() override;

    // Names the ceiling image: an unchanged file name keeps the image loaded.
    void LoadCeiling();
    // The text tree built anew in white outlines, its thickness following "ThicknessWhite".
    void BuildText();
    // One frame's primitives at the effect's local time, the ceiling with that GL texture.
    void AddPrimitives(VectorDisplay& display, uint32_t ceilingTexture);
    // One box of half sizes `half` about `centre`, turned about the vertical
    // axis through the origin, as twelve triangles.
    void AddSpinningBox(VectorDisplay& display, const glm::vec3& centre, const glm::vec3& half) const;

    VectorFont* font = nullptr; // of the font cache; null when the font cannot be read
    Texture ceiling;
    VectorTextStyle textStyle;
    SceneNode textRoot;          // one child per glyph
    rvTransform2D transform;     // "Transform": places the text
    float thicknessBlue = 0.3f;   // the boxes
    float thicknessGreen = 0.3f;  // the bars and the flags
    float thicknessOrange = 1.0f; // the dots
    float thicknessPurple = 1.0f; // the pen left on the display
    float thicknessYellow = 1.0f; // the floor
    float thicknessWhite = 0.3f;  // the text
    uint8_t drawDots = 1;
    uint8_t drawLines = 1;
    uint8_t drawTriangles = 1;
    uint8_t drawQuadmaps = 1;

private:
    void DrawText(VectorDisplay& display);
    void AddFloor(VectorDisplay& display) const;
    void AddDots(VectorDisplay& display) const;
    void AddColumns(VectorDisplay& display) const;
    void AddCeiling(VectorDisplay& display, uint32_t ceilingTexture) const;
};
