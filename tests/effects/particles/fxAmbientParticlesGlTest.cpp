// The ambient particles drawn over a 64 x 64 "Default" and read back: the
// stencil, the blend modes, the shapes, and values that must not break the
// picture.
#include "nimbar/effects/particles/fxAmbientParticles.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "effects/EffectClassChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace buffer_test;

namespace {

// Renders single frames of fxAmbientParticles and judges them by the bytes read back. Each test
// gets its pictures from Drawn, which loads a fresh effect from JSON properties, fills the target
// with a known colour and stencil, runs one start and update, and reads the result before the
// frame ends. Filled gives the same background without the effect. Pictures are then compared with
// each other, through the largest channel difference or the brightest byte, so no stored reference
// image is needed. The blend state outlives a draw, which is why the fixture resets it after each
// test.
constexpr int kFieldSide = 64;
using PixelBytes = std::vector<uint8_t>; // RGBA bytes, rows from the bottom

// The layer test shows that this mode clears the background, so a picture drawn with it holds the
// field alone. Further properties are appended after it and must start with a comma.
constexpr const char* kNone = R"("BlendMode": 0)";
// In bytes about 102, 26, 64 and 128: dark enough for the field to show, and light enough for a
// sum to reach 255.
const glm::vec4 kUnder{0.4f, 0.1f, 0.25f, 0.5f};
const glm::vec4 kTransparentBlack{0.0f};

// Walks the length of `a`, so `b` must be at least as long; pictures from ReadAll have equal size.
int MaxDifference(const PixelBytes& a, const PixelBytes& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// Alpha counts as well as colour, so 0 means that the picture is transparent black throughout.
int Brightest(const PixelBytes& p) { return p.empty() ? 0 : *std::max_element(p.begin(), p.end()); }

class fxAmbientParticlesGl : public BufferEffectGl {
protected:
    // Blend equation and function belong to the GL context and would carry a Max or Add set by one
    // test into the next; these are GL's defaults.
    void TearDown() override {
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ZERO);
        BufferEffectGl::TearDown();
    }

    static PixelBytes ReadAll() {
        // 64 * 64 * 4 = 16384 bytes. A row takes 256 bytes, a multiple of each pack alignment GL
        // accepts, so glReadPixels adds no padding.
        PixelBytes picture(size_t{kFieldSide} * kFieldSide * 4);
        // Drawn reads in the middle of a frame, so the binding found here is put back before
        // EndFrame runs.
        const GLint previous = GlInteger(GL_READ_FRAMEBUFFER_BINDING);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, DefaultId());
        glReadPixels(0, 0, kFieldSide, kFieldSide, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        return picture;
    }

    // "Default" filled with `under` (stencil `stencil` everywhere), then one
    // update of an effect with `properties`; the picture it leaves.
    static PixelBytes Drawn(const std::string& properties, const glm::vec4& under, int stencil = 0,
                         const std::function<void(fxAmbientParticles&)>& adjust = {}) {
        std::unique_ptr<fxBase> effect =
            effect_checks::MakeEffect(R"({"Class": "fxAmbientParticles", "Properties": {)" + properties + "}}");
        auto& ambient = dynamic_cast<fxAmbientParticles&>(*effect);
        // Runs after the properties are loaded and before the first draw, so a test can set or
        // inspect values on the effect itself.
        if (adjust) adjust(ambient);
        RenderBuffer::BeginFrame(1.0f / 60, false);
        RenderBuffer::Bind(nullptr);
        Fill(under, 1.0f, stencil);
        ambient.OnStartDemo();
        ambient.OnUpdate();
        // Must come before EndFrame, while "Default" still holds what the update left.
        PixelBytes picture = ReadAll();
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "the stencil test is off afterwards";
        EndFrame();
        return picture;
    }

    static PixelBytes Filled(const glm::vec4& color) {
        RenderBuffer::Bind(nullptr);
        Fill(color, 1.0f, 0);
        return ReadAll();
    }
};

} // namespace

TEST_F(fxAmbientParticlesGl, WithTheStencilItDrawsOnlyWhereTheBufferDoesNotHoldOne) {
    const PixelBytes plain = Drawn(R"("BlendMode": 2)", kUnder);
    // Without this check an effect that draws nothing would pass both comparisons below.
    ASSERT_GT(MaxDifference(plain, Filled(kUnder)), 40) << "the field shows";
    // A stencil of 1 everywhere masks the whole field, and a stencil of 0 must give the unmasked
    // picture byte for byte.
    EXPECT_EQ(Drawn(R"("BlendMode": 2, "UseStencil": true)", kUnder, 1), Filled(kUnder)) << "no pixel changes";
    EXPECT_EQ(Drawn(R"("BlendMode": 2, "UseStencil": true)", kUnder, 0), plain);
}

TEST_F(fxAmbientParticlesGl, MaxKeepsTheBrighterAndAddSumsOverAKnownPicture) {
    const PixelBytes field = Drawn(kNone, kTransparentBlack);
    ASSERT_GT(Brightest(field), 100);
    const PixelBytes under = Filled(kUnder);
    const PixelBytes brighter = Drawn(R"("BlendMode": 3)", kUnder);
    const PixelBytes summed = Drawn(R"("BlendMode": 2)", kUnder);
    int worstMax = 0, worstAdd = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        // With 102 underneath and 200 in the field, Max expects 200 and Add expects 302 held at
        // 255. The tolerance of 2 leaves room for pictures that were each rounded to bytes on
        // their own.
        worstMax = std::max(worstMax, std::abs(int(brighter[i]) - std::max(int(under[i]), int(field[i]))));
        worstAdd = std::max(worstAdd, std::abs(int(summed[i]) - std::min(255, int(under[i]) + int(field[i]))));
    }
    EXPECT_LE(worstMax, 2);
    EXPECT_LE(worstAdd, 2);
}

TEST_F(fxAmbientParticlesGl, NoLayerOrAZeroScaleDrawsNoParticle) {
    for (const char* properties : {R"("BlendMode": 0, "Density": 0)", R"("BlendMode": 0, "Scale": 0)"}) {
        SCOPED_TRACE(properties);
        EXPECT_EQ(Brightest(Drawn(properties, kUnder)), 0) << "cleared to (0, 0, 0, 0)";
    }
}

TEST_F(fxAmbientParticlesGl, EachShapeDrawsItsOwnPictureAndAnUnknownOneNone) {
    std::vector<PixelBytes> shapes;
    for (int shape = 0; shape < shAmbientParticles::kShapeCount; ++shape) {
        SCOPED_TRACE(shape);
        // Large cells (a quarter of the picture), so that the thin rings show (faintly).
        shapes.push_back(
            Drawn(std::string(kNone) + R"(, "Scale": 1, "Shape": )" + std::to_string(shape), kTransparentBlack));
        EXPECT_GT(Brightest(shapes.back()), 15);
        // Comparing with the earlier shapes alone covers each pair once.
        for (int other = 0; other < shape; ++other)
            EXPECT_GT(MaxDifference(shapes.back(), shapes[size_t(other)]), 15) << "like shape " << other;
    }
    // The number is written straight into the program, so the drawing itself has to cope with it,
    // whatever loading does.
    EXPECT_EQ(Brightest(Drawn(kNone, kTransparentBlack, 0, [](fxAmbientParticles& a) { a.program.shape = 7; })), 0);
}

TEST_F(fxAmbientParticlesGl, ALightWithoutFallbackLightsAsOneWithAVeryShortFallback) {
    // A light above the middle pointing down, reaching the whole picture.
    const std::string light = std::string(kNone) +
                              R"(, "LightPosXY.x": 0, "LightPosXY.y": 0.5, "LightRotZ": 1.5707964,
                                   "LightAperture": 0.5, "LightDistance": 2)";
    for (const char* spotlight : {"0", "1"}) {
        SCOPED_TRACE(spotlight);
        const std::string common = light + R"(, "Spotlight": )" + spotlight + R"(, "LightFallback": )";
        const PixelBytes sharp = Drawn(common + "0", kTransparentBlack);
        // Two black pictures would also match, so the light has to show first.
        EXPECT_GT(Brightest(sharp), 60);
        EXPECT_LE(MaxDifference(sharp, Drawn(common + "0.0001", kTransparentBlack)), 2);
    }
}

TEST_F(fxAmbientParticlesGl, AHugeDensityFromAFileDrawsTwentyLayers) {
    const PixelBytes twenty = Drawn(std::string(kNone) + R"(, "Density": 20)", kTransparentBlack);
    int stored = 0;
    // The callback here changes nothing; it copies the density as loaded, before the draw. The
    // picture must still match that of 20, the attribute's upper bound.
    const PixelBytes huge = Drawn(std::string(kNone) + R"(, "Density": 1000000)", kTransparentBlack, 0,
                               [&](fxAmbientParticles& a) { stored = a.program.density; });
    EXPECT_EQ(stored, 1000000) << "the stored value stays";
    EXPECT_LE(MaxDifference(huge, twenty), 2);
    EXPECT_GT(Brightest(twenty), 60);
}
