#pragma once
// The production's text: the engine's vector text (fxText) that, every frame
// before it is coloured and drawn, stands in depth by the moment its item
// starts and takes its three colours from the palette of one of the
// production's moods.
//
//   fx->SetState(1);        // as fxText: font, text and glyphs
//   fx->ExternalUpdate();   // OnUpdate: z placed, design colours taken, then fxText's drawing
//
// "TextLocalEnabled": the position z of "Transform" becomes "TextLocalPosZ"
// minus the time the item starts on the outermost timeline, every frame
// (a saved or driven z is overwritten): texts that start later stand
// further back, and a camera flying forward meets each one at "TextLocalPosZ".
// "Color Design" 1..3 ("Abstract", "Circuit", "Smoke"): "Color", "Color
// Poly" and "Color Depth" take the mood's "text_outline", "text_fill" and
// "text_depth" (RGB) with "Color Alpha" as alpha, written into the
// attributes, so they stay after the design goes back to "None". A colour
// whose element is missing keeps what it had; other designs change nothing.
#include "nimbar/effects/text/fxText.h"

#include <cstdint>

class fxTextTesmar : public FxClass<fxTextTesmar, fxText> {
public:
    static constexpr const char* kClassName = "fxTextTesmar";
    static constexpr int32_t kDesignCount = 4; // "None" and the three moods

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxTextTesmar& sample);

    void OnUpdate() override;

    // Position z from the start time, and the transform composed again.
    void PlaceInDepth();
    // The design's colours from the production's colour variables.
    void TakeDesignColors();

    bool TextLocalEnabled = true;
    float TextLocalPosZ = 0.0f; // scene units, where the text stands when its item starts
    int32_t ColorDesign = 0;    // 0 "None", 1 "Abstract", 2 "Circuit", 3 "Smoke"
    float ColorAlpha = 1.0f;    // alpha of the colours the design gives
};
