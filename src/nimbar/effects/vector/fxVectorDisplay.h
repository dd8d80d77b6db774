#pragma once
// Renders the current render buffer's vector display at its place in the
// drawing order, with its own parameters (every one an attribute) and its own
// decay history: the effects before it in the same buffer are drawn with its
// look, and the buffer does not render them again when it is left.
//
//   fx->SetState(1);        // OnStartDemo: the params take the effect's own history
//   fx->Start();            // OnPlay: this frame's primitives so far are discarded
//   fx->ExternalUpdate();   // OnUpdate: the history's GL objects made once, "Dot Tex" /
//                           // "Line Tex" resolved, the display rendered
//   fx->SetState(0);        // OnKillDemo: the history released; displays holding it draw nothing
//
// "Dot Tex" and "Line Tex" name a buffer effect of the same timeline (its
// current colour image) or a texture variable's element; anything else, or
// an empty name, is the brush.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"
#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"

#include <glad/gl.h>

#include <cstdint>
#include <string>

class fxVectorDisplay : public FxClass<fxVectorDisplay, fxBase> {
public:
    static constexpr const char* kClassName = "fxVectorDisplay";
    static constexpr uint32_t kEditorColor = 0xff5ceaf4; // the "Vector" group's

    using FxClass::FxClass;
    ~fxVectorDisplay() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxVectorDisplay& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnPlay() override;
    void OnUpdate() override;
    void OnSeek(int tick, float newTime, float oldTime) override;

    // A "Dot Tex" / "Line Tex" name as a GL texture; 0 is the brush.
    GLuint ResolveTexture(const std::string& name) const;

    VectorDisplayParams params;
    VectorDecayHistory history; // ready from the first update after OnStartDemo to OnKillDemo
    bool ClearOnStart = false;  // these six are stored and saved only
    bool DebugColor = false;
    bool DebugGlow = false;
    bool DebugAlpha = false;
    bool DebugDepth = false;
    bool DebugBrush = false;
};
