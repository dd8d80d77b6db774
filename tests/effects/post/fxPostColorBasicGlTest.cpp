// The basic colour pass over a known picture in "Default": its formula pixel
// by pixel for a table of settings, the alpha modes, rebuilds, the colour
// mask it leaves, negative offsets in a float buffer, and the true alpha
// after a pass that left alpha writes off.
#include "nimbar/effects/post/fxPostColorBasic.h"

#include "effects/post/PostPassTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace post_test;

namespace color_basic_gl {

namespace {

// Works the colour pass out on the CPU and holds the drawn pixels against that. One Settings value
// feeds both sides: Properties writes it as the JSON for the timeline, and Expected applies the
// same numbers to the source picture. ExpectFormula then compares the two, so a change to the
// pass's formula has to be made in Expected as well. Where several passes run, the colour pass is
// the last track, since the buffer is read after all of them.
struct Settings {
    glm::vec3 mul{1.0f};
    glm::vec3 add{0.0f};
    float gamma = 0.4545f;
    float vignette = 0.25f;
    int process = PostAlphaProcess_All;
    int clear = PostAlphaClear_Keep;
};

// Starts with a comma, so the result has to follow another property. For Color_Mul it gives the
// keys Color_Mul.x, Color_Mul.y and Color_Mul.z, each with six decimals.
std::string Vec3Properties(const char* name, const glm::vec3& v) {
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += std::string(", \"") + name + "." + "xyz"[i] + "\": " + std::to_string(v[i]);
    return text;
}

std::string Properties(const Settings& s) {
    return "\"Gamma\": " + std::to_string(s.gamma) + ", \"Vignette\": " + std::to_string(s.vignette) +
           ", \"Alpha_Process\": " + std::to_string(s.process) + ", \"Alpha_Clear\": " + std::to_string(s.clear) +
           Vec3Properties("Color_Mul", s.mul) + Vec3Properties("Color_Add", s.add);
}

// What the pass gives the pixel (x, y) of `in`, each channel 0..1.
std::array<float, 4> Expected(const Settings& s, const RgbaPicture& in, int x, int y) {
    const glm::vec4 src(in.Value(x, y, 0), in.Value(x, y, 1), in.Value(x, y, 2), in.Value(x, y, 3));
    // Clear acts on alpha alone: 1 gives 0, 2 gives 1, 3 inverts, and any other value keeps the
    // source's.
    const float alpha = s.clear == 1 ? 0.0f : s.clear == 2 ? 1.0f : s.clear == 3 ? 1.0f - src.a : src.a;
    // Process 1 leaves opaque pixels as they are and process 2 leaves fully transparent ones.
    // Their colour skips even the vignette, yet alpha still follows the clear mode.
    if ((s.process == 1 && src.a >= 1.0f) || (s.process == 2 && src.a <= 0.0f)) return {src.r, src.g, src.b, alpha};
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(in.width);
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(in.height);
    // The product is 1 at the centre, 16 * 0.5^4, and nears 0 at the edges, so the factor runs
    // from 1 down to about 0.5. An exponent of 0 makes it 1 everywhere.
    const float vignette = 0.5f + 0.5f * std::pow(16.0f * u * v * (1.0f - u) * (1.0f - v), s.vignette);
    std::array<float, 4> out{0, 0, 0, alpha};
    for (int c = 0; c < 3; ++c) {
        // The clamp has to come before the power: a negative base with a fractional exponent gives
        // NaN.
        float value = std::pow(std::fmax(src[c] * s.mul[c] + s.add[c], 0.0f), s.gamma) * vignette;
        // The two modes mix in opposite directions. At alpha 0.25, process 1 takes 0.75 of the
        // processed colour and process 2 takes 0.25.
        if (s.process == 1) value = value * (1.0f - src.a) + src[c] * src.a;
        if (s.process == 2) value = src[c] * (1.0f - src.a) + value * src.a;
        out[static_cast<size_t>(c)] = value;
    }
    return out;
}

// Every pixel within one level of the formula (llvmpipe's rounding).
void ExpectFormula(const Settings& s, const RgbaPicture& in, const RgbaPicture& got) {
    int wrong = 0;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const std::array<float, 4> want = Expected(s, in, x, y);
            const std::array<uint8_t, 4> pixel = got.At(x, y);
            // Each channel that is off counts in the total, but the first five alone are printed,
            // which keeps a wholly wrong picture from flooding the output.
            for (size_t c = 0; c < 4; ++c)
                if (std::abs(static_cast<int>(pixel[c]) - static_cast<int>(Byte(want[c]))) > 1 && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c << ": got " << int(pixel[c])
                                  << ", want " << want[c] * 255.0f;
        }
    EXPECT_EQ(wrong, 0);
}

// Adds no set-up: tests that do not call UseDefault draw a 64 x 64 picture into the buffer the
// base fixture gives them.
class fxPostColorBasicGl : public PostPassGl {};

} // namespace

TEST_F(fxPostColorBasicGl, EveryPixelFollowsTheFormulaForEachRowOfSettings) {
    // 65 pixels: the centre pixel's centre lies at u = v = 0.5, where the vignette is 1.
    UseDefault(65, 65, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(65, 65);
    Settings brighter;
    brighter.mul = {0.5f, 1.0f, 2.0f};
    // The negative green offset takes source greens below 0.2 under zero, where the clamp acts.
    brighter.add = {0.1f, -0.2f, 0.05f};
    brighter.gamma = 1.3f;
    brighter.vignette = 0.8f;
    Settings plain;
    plain.gamma = 1.0f;
    plain.vignette = 1.0f;
    for (const Settings& s : {Settings{}, brighter, plain}) {
        SCOPED_TRACE(Properties(s));
        ExpectFormula(s, in, DrawPass("fxPostColorBasic", Properties(s), in, 1.0f));
        // The centre: (s x mul + add)^gamma, the vignette's factor 1 there.
        const std::array<float, 4> centre = Expected(s, in, 32, 32);
        // Tests Expected itself, against the formula written without a vignette. Pixel 32 of 65
        // has its centre at 32.5 / 65 = 0.5.
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(centre[c], std::pow(std::fmax(in.Value(32, 32, static_cast<int>(c)) * s.mul[c] + s.add[c], 0.0f), s.gamma),
                        1e-4f);
    }
}

TEST_F(fxPostColorBasicGl, AlphaModesProcessAndClearAsTheirTableSays) {
    // 65 pixels wide: column 32 holds alpha 128, one half.
    UseDefault(65, 65, FramebufferFlag_Byte);
    const RgbaPicture in = GradientPicture(65, 65);
    // The test of the average below rests on this half alpha, so a different gradient stops the
    // test here.
    ASSERT_EQ(in.At(32, 10)[3], 128);
    for (int process = 0; process < 3; ++process)
        for (int clear = 0; clear < 4; ++clear) {
            Settings s;
            // With a gamma and a vignette factor of 1, the processed colour is simply half the
            // source, easy to check by hand.
            s.mul = glm::vec3(0.5f);
            s.gamma = 1.0f;
            s.vignette = 0.0f; // a factor of 1
            s.process = process;
            s.clear = clear;
            SCOPED_TRACE(Properties(s));
            const RgbaPicture got = DrawPass("fxPostColorBasic", Properties(s), in, 1.0f);
            ExpectFormula(s, in, got);
            const std::array<uint8_t, 4> half = got.At(32, 10);
            const float source = in.Value(32, 10, 0);
            if (process == PostAlphaProcess_Alpha0) {
                // A source of 200 is processed to 100 and averages to 150. Alpha 128 is 0.502 and
                // not quite one half, which the tolerance of 1 takes up.
                EXPECT_NEAR(half[0], Byte((0.5f * source + source) / 2.0f), 1) << "the average of processed and source";
            }
            if (clear == PostAlphaClear_Invert) {
                for (int x : {0, 10, 32, 64}) EXPECT_EQ(got.At(x, 10)[3], 255 - in.At(x, 10)[3]);
            }
        }
}

TEST_F(fxPostColorBasicGl, ChangingAnAlphaModeRebuildsOnceAndKeepsTheUniformValues) {
    const RgbaPicture in = GradientPicture(64, 64);
    Settings s;
    s.mul = {0.5f, 0.75f, 1.0f};
    s.gamma = 1.0f;
    auto sequence = PostTimeline("fxPostColorBasic", Properties(s));
    auto& effect = static_cast<fxPostColorBasic&>(*sequence->tracks[0]->items[0].effect);
    EXPECT_EQ(CompileCount("shPostColorBasic_frag_glsl"), 1) << "built at the start";
    DrawOver(*sequence, in, 0.5f);
    EndFrame();
    EXPECT_EQ(CompileCount("shPostColorBasic_frag_glsl"), 1);

    // Set on the live effect, with s.clear changed alongside so that Expected follows the new
    // mode.
    effect.program.alphaClear = PostAlphaClear_Invert;
    s.clear = PostAlphaClear_Invert;
    // Three frames, so that a pass that rebuilt on every frame would reach 4 compiles and not the
    // 2 expected below.
    for (int frame = 0; frame < 3; ++frame) {
        DrawOver(*sequence, in, 0.6f + 0.1f * static_cast<float>(frame));
        const RgbaPicture got = ReadDefault();
        EndFrame();
        // A newly linked GL program starts with its uniforms at 0, so this passes only if the
        // multiplier, gamma and the rest were given to the new one too.
        ExpectFormula(s, in, got);
    }
    EXPECT_EQ(CompileCount("shPostColorBasic_frag_glsl"), 2);
}

TEST_F(fxPostColorBasicGl, LeavesAllFourColourChannelsWritable) {
    const RgbaPicture in = GradientPicture(64, 64);
    const std::string vhs = Item("fxPostVHS", "");
    const std::string colour = Item("fxPostColorBasic", "");
    struct Case {
        std::string tracks;
        GLboolean alpha;
    };
    // The tape alone comes first to show that it does leave alpha writes off; without that, the
    // second case would prove nothing.
    for (const Case& c : {Case{Track(vhs), GL_FALSE}, Case{Track(vhs) + ", " + Track(colour), GL_TRUE}}) {
        SCOPED_TRACE(c.tracks);
        auto sequence = PlayedSequence(TimelineOfTracks(c.tracks));
        DrawOver(*sequence, in, 0.5f);
        const std::array<GLboolean, 4> mask = ColorWriteMask();
        EndFrame();
        EXPECT_TRUE(mask[0] && mask[1] && mask[2]);
        EXPECT_EQ(mask[3], c.alpha);
    }
}

TEST_F(fxPostColorBasicGl, ANegativeOffsetGivesBlackNotNaNInAFloatBuffer) {
    // A byte buffer can hold neither NaN nor a negative number, so the test needs floats.
    UseDefault(64, 64, FramebufferFlag_HalfFloat);
    const RgbaPicture in = GradientPicture(64, 64);
    Settings s;
    s.add = glm::vec3(-0.5f);
    auto sequence = PostTimeline("fxPostColorBasic", Properties(s));
    DrawOver(*sequence, in, 0.5f);
    const std::vector<float> values = ReadDefaultFloats();
    EndFrame();
    int notFinite = 0, negative = 0;
    for (float v : values) {
        notFinite += std::isfinite(v) ? 0 : 1;
        negative += v < 0.0f ? 1 : 0;
    }
    EXPECT_EQ(notFinite, 0);
    EXPECT_EQ(negative, 0);
    // The lower left corner: every channel but blue below 0.5 in the picture, 0 after.
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(values[1], 0.0f);
}

// The VHS leaves alpha writes off; a clear of the alpha channel (which puts
// the masks back as they were) then changes the buffer's alpha. The colour
// pass must read the alpha the buffer holds now.
TEST_F(fxPostColorBasicGl, AfterAPassThatLeftAlphaWritesOffTheColourPassReadsTheTrueAlpha) {
    const RgbaPicture in = GradientPicture(64, 64);
    // With every treatment listed here at 0, the tape is expected to hand the picture on
    // unchanged, which is why the first case compares with `in`. What remains of it is the colour
    // mask it leaves.
    const std::string tapeWithoutTreatments =
        Track(Item("fxPostVHS", R"(">>ScreenDistortion": 0, ">>Vignette": 0, ">>Noise": 0, ">>HblLines": 0,
        ">>JumpsH": 0, ">>WhiteLines": 0, ">>NoiseLines": 0, ">>Wobble": 0)"));
    const std::string alphaHalf = Track(Item("fxBufferClear", R"("Alpha": true, "Color.a": 0.5)"));
    Settings keep;
    Settings average;
    average.mul = glm::vec3(0.5f);
    average.gamma = 1.0f;
    average.vignette = 0.0f;
    // Makes the colours depend on the alpha that was read, so a stale alpha shows in red, green
    // and blue and not just in the alpha channel.
    average.process = PostAlphaProcess_Alpha0;
    const RgbaPicture halfAlpha = MakePicture(64, 64, [&](int x, int y) {
        std::array<uint8_t, 4> p = in.At(x, y);
        // What the clear to 0.5 leaves in a byte: 127.5 rounded up.
        p[3] = 128;
        return p;
    });
    struct Case {
        const char* what;
        std::string tracks;
        Settings settings;
        // A reference to one of the pictures above, which outlive the loop.
        const RgbaPicture& source; // what the colour pass reads
    };
    for (const Case& c : {Case{"tape, keep", tapeWithoutTreatments, keep, in},
                          Case{"tape, alpha cleared, keep", tapeWithoutTreatments + ", " + alphaHalf, keep, halfAlpha},
                          Case{"tape, alpha cleared, process alpha 0", tapeWithoutTreatments + ", " + alphaHalf,
                               average, halfAlpha}}) {
        SCOPED_TRACE(c.what);
        auto sequence = PlayedSequence(TimelineOfTracks(c.tracks + ", " + Track(Item("fxPostColorBasic", Properties(c.settings)))));
        DrawOver(*sequence, in, 0.5f);
        const RgbaPicture got = ReadDefault();
        EndFrame();
        ExpectFormula(c.settings, c.source, got);
        // ExpectFormula lets alpha be one level off; where the pass keeps it, it has to match
        // exactly.
        if (c.settings.process == PostAlphaProcess_All) {
            EXPECT_TRUE(SameAlpha(got, c.source)) << "byte for byte";
        }
    }
}

} // namespace color_basic_gl
