// Lines drawn with the brush program that leaves out gamma or fog where they
// cannot change a pixel look as with every step in.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using VectorBrushStepsGl = VectorGlFixture;

} // namespace

TEST_F(VectorBrushStepsGl, LinesGetGammaAndFogOnlyWhereTheyChangeTheColour) {
    struct Case {
        const char* name;
        float gamma;
        int fogMask;
        glm::vec2 fogRange;
        glm::vec4 want; // the offscreen colour on the line
    };
    // Orthographic: the eye depth on the line is 0.5; fog power 3 towards green.
    for (const Case& c : std::initializer_list<Case>{
             {"plain", 1.0f, FogMask_None, {0.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}},
             {"gamma 2", 2.0f, FogMask_None, {0.0f, 1.0f}, {0.25f, 0.25f, 0.25f, 1.0f}},
             {"fog from 0: 0.875", 1.0f, FogMask_RGB, {0.0f, 1.0f}, {0.0625f, 0.9375f, 0.0625f, 1.0f}},
             {"fog from 0.4: 0.421", 1.0f, FogMask_RGB, {0.4f, 1.0f}, {0.289f, 0.711f, 0.289f, 1.0f}},
             {"fog beyond the line", 1.0f, FogMask_RGBA, {0.6f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}},
             {"gamma 2 and fog", 2.0f, FogMask_RGB, {0.0f, 1.0f}, {0.03125f, 0.90625f, 0.03125f, 1.0f}}}) {
        SCOPED_TRACE(c.name);
        SolidTexture brush({255, 255, 255, 255});
        VectorDisplay& d = MakeDisplay();
        d.params.lineTexture = brush.name;
        d.params.penThickness = 0.1f;
        d.params.penColor = {0.5f, 0.5f, 0.5f, 1.0f};
        d.params.colorGamma = c.gamma;
        d.params.fogMask = c.fogMask;
        d.params.fogZMinMax = c.fogRange;
        d.params.fogColor = {0, 1, 0};
        d.MoveTo(-0.5f, At(32), 0.0f);
        d.LineTo(0.5f, At(32), 0.0f);
        d.EndStrip();
        Render();
        ExpectColor(ReadColor(d.GetOffscreen().GetFramebufferId(), 32, 32), c.want);
    }
}
