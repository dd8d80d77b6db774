#pragma once
// An outline changing from a source shape into a destination shape on the
// vector display. Each side is another effect's vector scene (named in the
// same timeline, on an earlier track: a scene exists once its effect has
// started), or else an SVG file. With the defaults the outline changes into
// the destination during the fade-in, holds it, and changes back during the
// fade-out; "UserMorph" holds any ratio in between.
//
//   fx->SetState(1);       // OnStartDemo: both outlines loaded and paired (EdgeMorph)
//   fx->ExternalUpdate();  // OnUpdate: the pen set, the pairs drawn at this frame's ratio
//   fx->SetState(0);       // OnKillDemo: outlines and table released
//
// A source that gives no outline stops the start: nothing is paired and
// nothing drawn. The SVG reader's "Could not open SVG image." is the only message.
#include "nimbar/effects/morph/EdgeMorph.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/glm.hpp>

#include <string>

class VectorDisplay;

// The settings of one side, saved under "Source/" or "Destination/".
struct MorphSide {
    std::string FX;  // effect of the same timeline whose scene gives the outline
    std::string SVG; // else this file
    glm::vec2 Pos{0.0f, 0.0f};
    float Size = 1.0f;
    float Rot = 0.0f; // degrees
    bool CenterSVG = true; // the SVG outline centred on its points' centroid
};

class fxMorph : public FxClass<fxMorph, fxBase> {
public:
    static constexpr const char* kClassName = "fxMorph";
    static constexpr uint32_t kEditorColor = 0xff5ceaf4;

    explicit fxMorph(FxClassInfo* info);

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxMorph& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;

    // The side's outline from its effect's scene, else from its SVG file; false when neither gives one.
    bool LoadSide(EdgeMorphSide side);
    bool IsFadingIn() const;
    bool IsFadingOut() const;
    // The morph ratio of this frame: the fade's smoothstep times "UserMorph"
    // while a fade drives the morph, else "UserMorph".
    float GetMorphRatio() const;
    // Pen colour and thickness set, then the pairs drawn onto `display`.
    void DrawMorph(VectorDisplay& display) const;

    MorphSide& Side(EdgeMorphSide side) { return side == EdgeMorphSide_Source ? Source : Destination; }

    EdgeMorph morph;
    MorphSide Source;
    MorphSide Destination;
    bool FadeInMorph = true;
    bool FadeInColor = false;
    bool FadeOutMorph = true;
    bool FadeOutColor = false;
    float UserMorph = 1.0f;
    float Thickness = 0.2f;                     // "Style/Thickness"; negative draws 0.5
    glm::vec4 Color{1.0f, 1.0f, 1.0f, 1.0f};    // "Style/Color"; its alpha is not used
};
