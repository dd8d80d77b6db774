// The distortion ring over a known picture in "Default": nothing before its
// start, changes only behind its front after it, a marker moved outwards by a
// magnifying bump and inwards by a shrinking one, the debug disc, the colour
// scaling, and a pass limited to a region.
#include "nimbar/effects/post/fxPostDistortion.h"

#include "effects/post/PostPassTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace post_test;

namespace distortion_gl {

namespace {

class fxPostDistortionGl : public PostPassGl {};

fxPostDistortion& Effect(Sequence& sequence) {
    return static_cast<fxPostDistortion&>(*sequence.tracks[0]->items[0].effect);
}

// Pixels at least `margin` nearer the centre than `front` that changed, and
// pixels at least `margin` beyond it that changed.
struct FrontCount {
    int changedBehind = 0, behind = 0, changedBeyond = 0;
};

FrontCount CountAroundFront(const RgbaPicture& got, const RgbaPicture& in, glm::vec2 centre, float front,
                            float margin) {
    FrontCount count;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float d = DeviceDistance(in, x, y, centre);
            const bool changed = got.At(x, y) != in.At(x, y);
            if (d < front - margin) {
                ++count.behind;
                count.changedBehind += changed ? 1 : 0;
            } else if (d > front + margin) {
                count.changedBeyond += changed ? 1 : 0;
            }
        }
    return count;
}

// The red-weighted centre of a picture, in pixels from the picture's centre.
glm::vec2 RedCentre(const RgbaPicture& picture) {
    glm::vec2 sum(0.0f);
    float weight = 0.0f;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float red = picture.Value(x, y, 0);
            sum += red * glm::vec2(static_cast<float>(x) + 0.5f - 0.5f * static_cast<float>(picture.width),
                                   static_cast<float>(y) + 0.5f - 0.5f * static_cast<float>(picture.height));
            weight += red;
        }
    return weight > 0.0f ? sum / weight : glm::vec2(0.0f);
}

} // namespace

TEST_F(fxPostDistortionGl, BeforeItsStartThePictureComesBackByteForByte) {
    ExpectGradientBackByteForByte("fxPostDistortion", R"("  BumpStart": 1.0, "  BumpAttenuation": 1)", 0.75f);
}

TEST_F(fxPostDistortionGl, AfterItsStartTheRingChangesPixelsBehindItsFrontAndNoneBeyond) {
    UseDefault(128, 128, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(128, 128);
    struct Case {
        glm::vec2 position;
        float sinceStart; // seconds: the front lies at sinceStart x speed / period
    };
    for (const Case& c : {Case{{0.0f, 0.0f}, 0.1f}, Case{{0.5f, -0.25f}, 0.12f}}) {
        SCOPED_TRACE(c.sinceStart);
        const RgbaPicture got = DrawPass("fxPostDistortion",
                                     R"("  BumpStart": 2.0, "  BumpAttenuation": 1, "  BumpSpeed": 20, "  BumpPeriod": 3,
                                     "Position.x": )" + std::to_string(c.position.x) +
                                         ", \"Position.y\": " + std::to_string(c.position.y),
                                     in, 2.0f + c.sinceStart);
        const FrontCount count = CountAroundFront(got, in, c.position, c.sinceStart * 20.0f / 3.0f, 0.03f);
        EXPECT_EQ(count.changedBeyond, 0);
        EXPECT_GT(count.changedBehind, count.behind / 4);
    }
}

TEST_F(fxPostDistortionGl, AMarkerMovesOutwardsUnderAMagnifyingBumpAndInwardsUnderAShrinkingOne) {
    // Behind the front everywhere (no period), at full height (t far past the
    // smoothstep), undamped and unlimited: the factor is 1 + height on the
    // whole picture, and a point at p shows what lay at p / factor.
    UseDefault(64, 64, FramebufferFlag_Byte);
    const RgbaPicture marker = MakePicture(64, 64, [](int x, int y) -> std::array<uint8_t, 4> {
        const uint8_t v = x >= 40 && x < 44 && y >= 20 && y < 24 ? 255 : 0;
        return {v, v, v, 255};
    });
    const glm::vec2 at = RedCentre(marker);
    ASSERT_EQ(at, glm::vec2(10.0f, -10.0f));
    struct Case {
        float height, factor;
    };
    for (const Case& c : {Case{1.0f, 2.0f}, Case{-0.5f, 0.5f}}) {
        SCOPED_TRACE(c.factor);
        const std::string height = std::to_string(c.height);
        const RgbaPicture got = DrawPass("fxPostDistortion",
                                     R"("  BumpPeriod": 0, "  BumpSpeed": 20, "  BumpAttenuation": 0, "  BumpColor": 0,
                                     ">.BumpHeights.x": )" + height + R"(, ">.BumpHeights.y": )" + height,
                                     marker, 1.0f);
        const glm::vec2 moved = RedCentre(got);
        EXPECT_NEAR(moved.x, at.x * c.factor, 0.5f);
        EXPECT_NEAR(moved.y, at.y * c.factor, 0.5f);
    }
}

TEST_F(fxPostDistortionGl, TheDebugSwitchPaintsTheRangeDiscRedAndSetsTheDebugBit) {
    UseDefault(128, 128, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(128, 128);
    auto sequence = PostTimeline("fxPostDistortion", R"("  BumpDebug": true, "  BumpRangeRadius": 0.5)");
    DrawOver(*sequence, in, 0.5f); // the front is far beyond the viewport
    const RgbaPicture got = ReadDefault();
    EndFrame();
    EXPECT_TRUE(Effect(*sequence).flags & fxBaseFlags_DebugView);
    int notRedInside = 0, changedOutside = 0;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const float d = DeviceDistance(in, x, y, {0.0f, 0.0f});
            if (d < 0.48f && got.At(x, y)[0] != 255) ++notRedInside;
            if (d > 0.52f && got.At(x, y) != in.At(x, y)) ++changedOutside; // no distortion beyond the range
        }
    EXPECT_EQ(notRedInside, 0);
    EXPECT_EQ(changedOutside, 0);

    Effect(*sequence).program.bumpDebug.value = false;
    DrawOver(*sequence, in, 0.6f);
    EndFrame();
    EXPECT_FALSE(Effect(*sequence).flags & fxBaseFlags_DebugView);
}

TEST_F(fxPostDistortionGl, TheColourScalesWithTheFactorOnlyAsMuchAsBumpColorSays) {
    const RgbaPicture grey = FlatPicture(96, 96, {128, 128, 128, 255});
    for (const float scaling : {0.0f, 1.0f}) {
        SCOPED_TRACE(scaling);
        UseDefault(96, 96, FramebufferFlag_Byte);
        const RgbaPicture got =
            DrawPass("fxPostDistortion", R"("  BumpAttenuation": 1, "  BumpColor": )" + std::to_string(scaling), grey, 0.1f);
        // A flat picture bent stays flat; only a scaled colour shows the ring.
        if (scaling == 0.0f) {
            EXPECT_EQ(got.rgba, grey.rgba);
        } else {
            EXPECT_GT(ChangedPixels(got, grey), 96 * 96 / 10);
            const FrontCount count = CountAroundFront(got, grey, {0.0f, 0.0f}, 0.1f * 20.0f / 3.0f, 0.03f);
            EXPECT_EQ(count.changedBeyond, 0);
        }
    }
}

TEST_F(fxPostDistortionGl, AFactorOfExactlyZeroSamplesNoUndefinedPlace) {
    // Heights of -1 without attenuation: the factor is 1 - 1 = 0 behind the
    // front's first swing. The centre pixel (65 pixels: p = 0 exactly) then
    // samples itself instead of 0 / 0 (which reads the far corner).
    UseDefault(65, 65, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(65, 65);
    const RgbaPicture got = DrawPass("fxPostDistortion", R"(">.BumpHeights.x": -1, ">.BumpHeights.y": -1,
        "  BumpAttenuation": 0, "  BumpColor": 0)", in, 2.0f);
    EXPECT_EQ(got.At(32, 32), in.At(32, 32));
}

TEST_F(fxPostDistortionGl, OutsideADrawRectRegionThePicturePassesUnchanged) {
    UseDefault(128, 96, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(128, 96);
    shPostDistortion program;
    program.bumpAttenuation.value = 1.0f;
    program.timeOffset = 0.2f; // the clock of no effect reads 0
    struct Case {
        int flags;
        float x, y;
        glm::vec4 region; // x0, y0, x1, y1
    };
    for (const Case& c : {Case{DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0.25f, 0.25f, {0.25f, 0.25f, 0.75f, 0.75f}},
                          Case{DrawRectFlags_AnchorRight | DrawRectFlags_AnchorBottom, 0.5f, 0.75f, {0.0f, 0.25f, 0.5f, 0.75f}},
                          Case{DrawRectFlags_None, 0.75f, 0.5f, {0.5f, 0.25f, 1.0f, 0.75f}}}) {
        SCOPED_TRACE(c.flags);
        DrawRegionPass(program, in, c.flags, c.x, c.y, 0.5f, 0.5f);
        const RgbaPicture got = ReadDefault();
        EndFrame();
        EXPECT_EQ(ChangedOutside(got, in, c.region.x, c.region.y, c.region.z, c.region.w), 0);
        EXPECT_GT(ChangedPixels(got, in), 128 * 96 / 16);
        EXPECT_EQ(program.region.uv.value, glm::vec4(c.region.x, c.region.y, 0.5f, 0.5f));
    }
}

} // namespace distortion_gl
