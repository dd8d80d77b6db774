#pragma once
// The engine's 2D test effect: an animated grey spiral over the whole
// viewport (shBasicShader2d), blended over what is there with the pattern's
// value as alpha, so the picture below shows through at the centre.
//
//   fx->ExternalUpdate();   // OnUpdate: the pattern drawn at the effect's local time
//
// Afterwards blending is on (SRC_ALPHA, ONE_MINUS_SRC_ALPHA, added) and all
// colour channels are written; depth test and face culling are as before.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/basic/shBasicShader2d.h"

class fxBasicShader2d : public FxClass<fxBasicShader2d, fxBase> {
public:
    static constexpr const char* kClassName = "fxBasicShader2d";

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info) { info.editorColor = 0; }

    void OnUpdate() override;

    shBasicShader2d program;
};
