// The tape pass over a known picture in "Default": every treatment off gives
// the picture back, the defaults change colour but never alpha, the white
// lines' brightness from the squared noise, the tint towards the global
// monochrome colour, a black one in a float buffer,
// rebuilds when an amount crosses its threshold, the shared noise picture,
// and a region.
#include "nimbar/effects/post/fxPostVHS.h"

#include "effects/post/PostPassTestSupport.h"
#include "nimbar/render/texture/TextureImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace post_test;

namespace vhs_gl {

namespace {

// Draws the tape pass into "Default" and compares the pixels read back with the input or with
// computed values. A test joins JSON properties into a timeline, draws it over a picture at a
// chosen time, reads the buffer and only then ends the frame. The noise picture's file name lives
// in the shared PostVHSNoise::Get(), so tests that depend on a certain picture set it before they
// draw. The region test at the end uses the shader program directly, without a timeline.
class fxPostVHSGl : public PostPassGl {};

// Every treatment's amount at `amount` (the monochrome one too).
std::string AllAmounts(const std::string& amount) {
    // Gives the inside of a JSON object without braces, so callers can append further properties
    // after a comma. The amount goes in unquoted and must read as a JSON number.
    std::string text;
    for (const char* name : {">>ScreenDistortion", ">>Vignette", ">>Noise", ">>HblLines", ">>JumpsV", ">>JumpsH",
                             ">>WhiteLines", ">>NoiseLines", ">>Wobble", ">>Monochrome"})
        text += std::string(text.empty() ? "" : ", ") + "\"" + name + "\": " + amount;
    return text;
}

// Returns a whole track, not a property list; the tests place it ahead of the tape's track.
std::string Globals(float r, float g, float b) {
    return Track(Item("fxDemoGlobalParams", "\"Name\": \"Globals\", \"MonochromeColor.r\": " + std::to_string(r) +
                                                ", \"MonochromeColor.g\": " + std::to_string(g) +
                                                ", \"MonochromeColor.b\": " + std::to_string(b)));
}

constexpr const char* kFullMonochrome = R"(">>Monochrome": 1)";

} // namespace

TEST_F(fxPostVHSGl, EveryAmountAtOrBelowItsThresholdGivesThePictureBackByteForByte) {
    for (const char* amount : {"0", "0.0001", "-1"}) ExpectGradientBackByteForByte("fxPostVHS", AllAmounts(amount), 1.25f);
}

TEST_F(fxPostVHSGl, TheDefaultsChangeThePictureAndLeaveItsAlpha) {
    UseDefault(128, 72, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(128, 72);
    auto sequence = PostTimeline("fxPostVHS", "");
    for (const float time : {0.5f, 3.75f}) {
        SCOPED_TRACE(time);
        DrawOver(*sequence, in, time);
        const RgbaPicture got = ReadDefault();
        EndFrame();
        EXPECT_GT(ChangedPixels(got, in), 128 * 72 / 2);
        EXPECT_TRUE(SameAlpha(got, in));
    }
}

TEST_F(fxPostVHSGl, WhiteLinesAddTheSquareOfTheNoise) {
    // A flat noise picture of 128 / 255 and a line ramp that stays within a
    // thousandth of 1: every pixel of black gains (128 / 255)^2 = 0.252, not 0.502.
    PostVHSNoise::Get().file = "img/gray512.png";
    // ">>WhiteLines" now stands twice in the object, first as 0 and then as 1. The test needs the
    // later one to win, so the override has to follow AllAmounts.
    const std::string lines = AllAmounts("0") + R"(, ">>WhiteLines": 1, "  WhiteLinesStart": 0,
        "  WhiteLinesEnd": 1000, "  WhiteLinesHeight": 1)";
    const RgbaPicture got = DrawPass("fxPostVHS", lines, FlatPicture(64, 64, {0, 0, 0, 255}), 0.75f);
    // 128 x 128 / 255 is about 64.25, so a byte of 64; noise added without squaring would give
    // 128, far outside the tolerance of 1.
    const uint8_t squared = Byte(std::pow(128.0f / 255.0f, 2.0f));
    int wrong = 0;
    for (size_t i = 0; i < got.rgba.size(); ++i)
        if (i % 4 != 3) wrong += std::abs(got.rgba[i] - squared) > 1 ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "first pixel " << int(got.rgba[0]) << ", expected " << int(squared);
}

TEST_F(fxPostVHSGl, FullMonochromeTakesTheHueOfTheGlobalColourOrGreyWithoutOne) {
    UseDefault(96, 64, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(96, 64);
    for (const bool withGlobals : {true, false}) {
        SCOPED_TRACE(withGlobals);
        const std::string tape = Track(Item("fxPostVHS", kFullMonochrome));
        auto sequence = PlayedSequence(TimelineOfTracks(withGlobals ? Globals(1.0f, 0.5f, 0.0f) + ", " + tape : tape));
        DrawOver(*sequence, in, 0.75f);
        const RgbaPicture got = ReadDefault();
        EndFrame();
        int checked = 0, wrong = 0;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x) {
                const float r = got.Value(x, y, 0), g = got.Value(x, y, 1), b = got.Value(x, y, 2);
                if (!withGlobals) {
                    // Grey means equal channels; one and a half byte steps leave room for each
                    // channel's own rounding.
                    wrong += std::abs(r - g) > 1.5f / 255.0f || std::abs(g - b) > 1.5f / 255.0f ? 1 : 0;
                    continue;
                }
                // The ratio below divides by r - b, so near grey the byte rounding would swamp it.
                // At the limit of 0.1 the allowed error is already about 0.08. A pixel of 255,
                // 128, 0 gives 0.502, well within its 0.008.
                if (r - b < 0.1f) continue;
                ++checked;
                // (1, 0.5, 0) darkened or mixed towards white: green halfway between blue and red.
                wrong += std::abs((g - b) / (r - b) - 0.5f) > (2.0f / 255.0f) / (r - b) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
        if (withGlobals) {
            // Without this, a picture whose pixels were all skipped as too grey would pass with no
            // wrong ones.
            EXPECT_GT(checked, 96 * 64 / 4);
        }
    }
}

TEST_F(fxPostVHSGl, ABlackMonochromeColourGivesBlackNotNaNInAFloatBuffer) {
    // A byte buffer cannot hold a NaN, so only a float one can show it.
    UseDefault(64, 64, FramebufferFlag_HalfFloat);
    // Black on the left, where the luminance is 0 as well.
    const RgbaPicture in = MakePicture(64, 64, [](int x, int y) -> std::array<uint8_t, 4> {
        if (x < 32) return {0, 0, 0, 255};
        return {Byte(static_cast<float>(x) / 63.0f), Byte(static_cast<float>(y) / 63.0f), 100, 255};
    });
    // As with the white lines, the monochrome amount of 1 must come after the 0 from AllAmounts.
    auto sequence = PlayedSequence(
        TimelineOfTracks(Globals(0.0f, 0.0f, 0.0f) + ", " + Track(Item("fxPostVHS", AllAmounts("0") + ", " + kFullMonochrome))));
    DrawOver(*sequence, in, 0.5f);
    const std::vector<float> values = ReadDefaultFloats();
    EndFrame();
    int notBlack = 0;
    for (size_t i = 0; i < values.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) notBlack += values[i + c] == 0.0f ? 0 : 1; // NaN counts too
    EXPECT_EQ(notBlack, 0);
}

TEST_F(fxPostVHSGl, AnAmountDrivenAcrossItsThresholdRebuildsOnceInThatFrame) {
    const RgbaPicture in = GradientPicture(64, 64);
    // ">>Noise" held at 0, then at 0.5 from half a second on.
    auto sequence = PostTimeline("fxPostVHS", R"("_apAttribDrivers": [{"_attribName": ">>Noise", "_eType": 1,
        "_eInterpolation": 0, "_aKeys": [{"f": 0, "v": 0, "i": 1}, {"f": 30, "v": 0.5, "i": 2}]}])");
    auto& effect = static_cast<fxPostVHS&>(*sequence->tracks[0]->items[0].effect);
    EXPECT_EQ(CompileCount("shPostVHS_frag_glsl"), 0) << "built by its first frame";
    // Key 30 lies at half a second, which is frame 5 here (5 x 0.1). Frames 0 to 4 run on the
    // first build, frame 5 makes the second, and the count must stay at 2 up to frame 10.
    for (int frame = 0; frame <= 10; ++frame) {
        DrawOver(*sequence, in, 0.1f * static_cast<float>(frame));
        EndFrame();
        EXPECT_EQ(effect.program.GetSwitches()[PostVHSSwitch_Noise], frame < 5 ? 0 : 1) << frame;
        EXPECT_EQ(CompileCount("shPostVHS_frag_glsl"), frame < 5 ? 1 : 2) << frame;
    }
}

TEST_F(fxPostVHSGl, TwoPassesShareOneNoisePictureLoadedOnce) {
    TextureImage::FreeAll(); // no earlier test's copy of the picture to share
    PostVHSNoise::Get().file = "img/noise.png";
    const RgbaPicture in = GradientPicture(64, 64);
    const std::string tape = Track(Item("fxPostVHS", ""));
    auto sequence = PlayedSequence(TimelineOfTracks(tape + ", " + tape));
    // Two passes over three frames make six draws, yet the log may name the allocation once.
    for (int frame = 0; frame < 3; ++frame) {
        DrawOver(*sequence, in, 0.5f + 0.1f * static_cast<float>(frame));
        EndFrame();
    }
    EXPECT_EQ(CountOf(Log::Get().GetText(), "alloc image img/noise.png"), 1) << Log::Get().GetText();
    const TextureImage* image = PostVHSNoise::Get().texture.GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(PostVHSNoise::Get().texture.params.wrapU, 2) << "repeating";
}

TEST_F(fxPostVHSGl, AMissingNoisePictureIsTriedOnceAndTheTapeStillDraws) {
    PostVHSNoise::Get().file = "img/no-such-noise.png";
    const RgbaPicture in = GradientPicture(64, 64);
    auto sequence = PostTimeline("fxPostVHS", "");
    RgbaPicture got;
    for (int frame = 0; frame < 100; ++frame) {
        DrawOver(*sequence, in, 0.02f * static_cast<float>(frame));
        // Only the last picture matters, and it has to be read before its frame ends.
        if (frame == 99) got = ReadDefault();
        EndFrame();
    }
    // Exactly one mention in the log shows both that the load was tried and that the other 99
    // frames did not repeat it.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "img/no-such-noise.png"), 1) << Log::Get().GetText();
    EXPECT_GT(ChangedPixels(got, in), 64 * 64 / 2);
}

TEST_F(fxPostVHSGl, OutsideADrawRectRegionThePicturePassesUnchanged) {
    UseDefault(128, 96, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(128, 96);
    shPostVHS program;
    program.timeOffset = 0.7f;
    // The anchor is the lower left corner: x runs from 0.5 to 1, and y from 1 - 0.25 = 0.75 to 1.
    DrawRegionPass(program, in, DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorBottom, 0.5f, 1.0f, 0.5f, 0.25f);
    const RgbaPicture got = ReadDefault();
    EndFrame();
    EXPECT_EQ(ChangedOutside(got, in, 0.5f, 0.75f, 1.0f, 1.0f), 0);
    // The region holds 64 x 24 = 1536 pixels, and more than 768, half of them, must change.
    EXPECT_GT(ChangedPixels(got, in), 128 * 96 / 16);
}

} // namespace vhs_gl
