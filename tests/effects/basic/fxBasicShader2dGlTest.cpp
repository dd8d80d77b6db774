// The spiral of the 2D test effect blended over a 128 x 128 "Default": the
// centre shows what was below, a corner the pattern as worked out here, and
// the GL state it leaves.
#include "nimbar/effects/basic/fxBasicShader2d.h"

#include "effects/buffers/BufferEffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace buffer_test;

namespace {

const glm::vec4 kBelow{0.2f, 0.4f, 0.6f, 1.0f};

class fxBasicShader2dGl : public BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        RenderBuffer::CreateDefault(kSceneSide, kSceneSide);
        sequence = PlayedSequence(Timeline(Item("fxBasicShader2d", R"("Name": "Spiral")")));
    }
    void TearDown() override {
        glDisable(GL_CULL_FACE);
        BufferEffectGl::TearDown();
    }
    // One frame `step` seconds on, over kBelow; read back before the frame ends.
    void Play(float step) {
        RenderBuffer::BeginFrame(step, false);
        Fill(kBelow);
        sequence->Update(step);
    }
    fxBasicShader2d& Spiral() { return dynamic_cast<fxBasicShader2d&>(*sequence->FindEffectByName("Spiral")); }

    std::unique_ptr<Sequence> sequence;
};

// The pattern's value at the centre of pixel (x, y) (from the bottom left) at `time`.
float Pattern(int x, int y, float time) {
    const float ux = (static_cast<float>(x) + 0.5f) / kSceneSide - 0.5f;
    const float uy = (static_cast<float>(y) + 0.5f) / kSceneSide - 0.5f;
    const float r = std::sqrt(ux * ux + uy * uy);
    return std::sin(r * 10.0f + std::atan(ux / uy) * 6.0f - time) * r * 1.5f;
}

// What the 8-bit target holds after white at alpha c (clamped there first) is blended over `below`.
float Blended(float c, float below) {
    const float a = std::clamp(c, 0.0f, 1.0f);
    return a * a + below * (1.0f - a);
}

void ExpectNear(const std::array<uint8_t, 4>& got, const glm::vec4& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[static_cast<size_t>(i)], want[i] * 255.0f, 2.0f) << "channel " << i;
}

} // namespace

TEST_F(fxBasicShader2dGl, TheCentreKeepsThePictureBelowAndACornerShowsThePattern) {
    Play(3.0f);
    const float time = Spiral().program.GetTime();
    EXPECT_FLOAT_EQ(time, 3.0f) << "the effect's local time";
    ExpectNear(ReadPixel(DefaultId(), kSceneSide / 2, kSceneSide / 2), kBelow);
    const float c = Pattern(0, 0, time);
    ASSERT_GT(c, 0.2f) << "a corner value that tells blending apart";
    ASSERT_LT(c, 0.8f);
    ExpectNear(ReadPixel(DefaultId(), 0, 0), {Blended(c, kBelow.r), Blended(c, kBelow.g), Blended(c, kBelow.b),
                                              Blended(c, kBelow.a)});
    EndFrame();
}

TEST_F(fxBasicShader2dGl, LeavesBlendingOnAndDepthTestAndCullingAsTheyWere) {
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "depth test and culling on before" : "off before");
        RenderBuffer::BeginFrame(1.0f / 60, false);
        glDisable(GL_BLEND);
        glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_MAX);
        if (before) {
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
        }
        sequence->Update(1.0f / 60);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(GlInteger(GL_BLEND_EQUATION_RGB), GL_FUNC_ADD);
        EXPECT_EQ(GlInteger(GL_BLEND_EQUATION_ALPHA), GL_FUNC_ADD);
        EXPECT_EQ(GlInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
        EXPECT_EQ(GlInteger(GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
        EXPECT_EQ(GlInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(GlInteger(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
        GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), before);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), before);
        EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        EndFrame();
    }
}
