/*
 * Checks the parts of the vector display that can be worked out on the CPU: which class the
 * factory returns, the glow's pass count and multiplier, the brush texels, the screen quad's
 * vertices and the light matrix of the shadow. The tests share no state and use no GL fixture;
 * each calls free functions and compares their results with numbers worked out by hand. Limits are
 * tested beside ordinary values: unknown kinds, negative, huge and NaN brightness, and a light
 * with no direction or distance.
 */
#include "nimbar/vector/vectordisplay/VectorGlow.h"

#include "nimbar/vector/factory/DisplayFactory.h"
#include "nimbar/vector/fluid/FluidDisplay.h"
#include "nimbar/vector/vectordisplay/VectorBrush.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "nimbar/vector/vectordisplay/VectorScreenQuad.h"
#include "nimbar/vector/vectordisplay/VectorShadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

TEST(VectorDisplay, CreateDisplayMakesTheVectorAndTheFluidDisplayOnly) {
    for (int kind : {-1, 0, 1, 2, 7}) {
        SCOPED_TRACE(kind);
        const std::unique_ptr<DisplayBase> display = CreateDisplay(kind);
        // Kinds 0 and 1 give an object and the other three give null, so the loop leaves before it
        // dereferences one.
        EXPECT_EQ(display != nullptr, kind == 0 || kind == 1);
        if (!display) continue;
        const bool madeItsClass = kind == 0 ? dynamic_cast<VectorDisplay*>(display.get()) != nullptr
                                            : dynamic_cast<FluidDisplay*>(display.get()) != nullptr;
        EXPECT_TRUE(madeItsClass);
        EXPECT_EQ(display->GetKind(), kind);
        EXPECT_EQ(display->GetWidth(), 0); // not created yet
        EXPECT_EQ(display->GetParams().GetKind(), kind);
    }
}

TEST(VectorDisplay, GlowPassesAndMultiplierFollowTheBrightness) {
    struct Case {
        float brightness;
        int passes;
        float modeZero, modeThree;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pass counts fit eight per unit of brightness, rounded up and held between 0 and
    // kMaxGlowPasses: 0.01 gives 0.08, so 1. The modeZero column is 0.85 + 0.2 * brightness, so
    // 0.5 gives 0.95.
    for (const Case& c : std::initializer_list<Case>{{0.0f, 0, 0.85f, 0.15f},
                                                     {0.01f, 1, 0.852f, 0.1767f},
                                                     {0.5f, 4, 0.95f, 0.9375f},
                                                     {1.0f, 8, 1.05f, 1.05f},
                                                     {2.0f, 16, 1.25f, 1.25f},
                                                     {-1.0f, 0, 0.65f, -6.15f},
                                                     {1e9f, kMaxGlowPasses, 2e8f, 2e26f}}) {
        SCOPED_TRACE(c.brightness);
        EXPECT_EQ(GetGlowPassCount(c.brightness), c.passes);
        // The tolerance is relative because the values run from 0.15 to 2e26; without fabs the
        // negative row would get a negative tolerance and could never pass.
        EXPECT_NEAR(GetGlowMultiplier(c.brightness, 1 << 0), c.modeZero, std::fabs(c.modeZero) * 1e-3f);
        EXPECT_NEAR(GetGlowMultiplier(c.brightness, 1 << 3), c.modeThree, std::fabs(c.modeThree) * 1e-3f);
    }
    // NaN passes no ordered comparison, and converting it to int is undefined, so it needs its own
    // check.
    EXPECT_EQ(GetGlowPassCount(nan), 0);
}

TEST(VectorDisplay, TheBrushIsWhiteWithARoundAlphaFalloff) {
    const std::vector<uint8_t> texels = MakeVectorBrushTexels();
    ASSERT_EQ(texels.size(), 64u * 64u * 4u);
    const auto alpha = [&](int i, int j) { return texels[static_cast<size_t>((j * 64 + i) * 4 + 3)]; };
    EXPECT_EQ(alpha(32, 32), 255);
    EXPECT_EQ(alpha(32 + 8, 32), 63); // 256 ^ -0.25 = 0.25, truncated
    EXPECT_EQ(alpha(32, 32 - 8), 63);
    // 256 ^ -(31/32) * 255 is about 1.19, which truncates to 1; at distance 32 it would be 0.996,
    // already 0.
    EXPECT_EQ(alpha(32 + 31, 32), 1);
    EXPECT_EQ(alpha(0, 32), 0); // from distance 32 on
    EXPECT_EQ(alpha(0, 0), 0);
    // The AND is 255 only when red, green and blue are all 255.
    for (size_t i = 0; i < texels.size(); i += 4) EXPECT_EQ(texels[i] & texels[i + 1] & texels[i + 2], 255);
}

TEST(VectorDisplay, ScreenQuadsSampleTheTopOfTheTextureAtTheTop) {
    // Six vertices of x, y, z, u, v make two triangles. Vertices at y = 0 carry v = 0.25, the
    // upper end of the range, and those at y = 20 carry v = 0.
    const std::array<float, 30> v = MakeVectorQuadVertices({30, 20}, {0.5f, 0.25f});
    const std::array<float, 30> want = {0, 0,  10000, 0,    0.25f, 30, 20, 10000, 0.5f, 0,    30, 0, 10000, 0.5f, 0.25f,
                                        0, 0,  10000, 0,    0.25f, 0,  20, 10000, 0,    0,    30, 20, 10000, 0.5f, 0};
    EXPECT_EQ(v, want);
    // At the screen matrices every quad lies at normalised depth 0.714.
    const glm::vec4 clip = VectorScreenProjection({30, 20}) * VectorScreenModelView() * glm::vec4(30, 0, 10000, 1);
    EXPECT_NEAR(clip.z / clip.w, 0.714f, 0.001f);
    EXPECT_NEAR(clip.x, 1.0f, 1e-5f);
    EXPECT_NEAR(clip.y, 1.0f, 1e-5f); // y = 0 is the top
}

TEST(VectorDisplay, TheShadowMatrixHandlesALightStraightDownAndRefusesNoVolume) {
    VectorDisplayParams params;
    params.shadowPosDist = {1, 2, 3, 10};
    // Its length of 2 must not scale the distance: the depth expected below still uses 10.
    params.lightDirection = {0, -2, 0}; // parallel to y
    ASSERT_TRUE(HasVectorShadowVolume(params));
    const glm::mat4 m = ComputeVectorShadowMatrix(params);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(m[c][r]));
    // The looked-at point lands in the middle of the map, 10 units from the light.
    const glm::vec4 centre = m * glm::vec4(1, 2, 3, 1);
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    // Depth is linear between planes at 0.1 and 100: 2 * 9.9 / 99.9 - 1 is about -0.802.
    EXPECT_NEAR(centre.z, (2.0f * (10.0f - 0.1f) / (100.0f - 0.1f)) - 1.0f, 1e-4f);

    params.lightDirection = {0, -0.5f, -1}; // the default: up is y
    const glm::vec4 p = ComputeVectorShadowMatrix(params) * glm::vec4(1, 2, 3, 1);
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);

    // Either a zero direction or a zero distance is enough to leave no volume, and the matrix is
    // then the identity.
    for (const VectorDisplayParams& none : {[] {
                                                VectorDisplayParams q;
                                                q.lightDirection = {0, 0, 0};
                                                return q;
                                            }(),
                                            [] {
                                                VectorDisplayParams q;
                                                q.shadowPosDist.w = 0;
                                                return q;
                                            }()}) {
        EXPECT_FALSE(HasVectorShadowVolume(none));
        EXPECT_EQ(ComputeVectorShadowMatrix(none), glm::mat4(1.0f));
    }
}
