// The grading pass over known pictures in "Default": the baked table itself,
// the gamma of the defaults and of the other profile, a neutral grade, the
// table baked only on change and anew after a restart, the table shown,
// antialiasing along a 45 degree edge and its edge view, inverse saturation, the ends of the lift
// range, alpha, and a missing dither picture.
#include "nimbar/effects/post/fxPostColorGradingAA.h"

#include "effects/post/PostPassTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace post_test;

namespace grading_gl {

namespace {

// Checks both things the grading pass makes: the picture in "Default" and the colour table it
// bakes, read back from GL as floats. Grade runs one frame on a fresh timeline and returns the
// two, so each call bakes a table of its own. Tests that follow a setting over several frames or a
// restart keep one sequence and write to the effect through Grading. Bakes are counted by their
// line in the log, which adds up over a test, so each expected count includes the bakes before it.
constexpr const char* kClass = "fxPostColorGradingAA";
// Has to match the logged text to the letter, newline included, or the counts come out as 0.
constexpr const char* kBakeLine = "[shColorGradingLUTGen] recalculating LUT\n";
// The tests below write 31 for the last index and 32 for the slice width, so they hold for a side
// of 32 alone.
constexpr int kLutSide = shColorGradingLUTGen::kSide;

class fxPostColorGradingAAGl : public PostPassGl {};

fxPostColorGradingAA& Grading(Sequence& sequence, size_t track = 0) {
    return static_cast<fxPostColorGradingAA&>(*sequence.tracks[track]->items[0].effect);
}

// The table's texels, RGBA floats, red fastest, then green, then blue.
std::vector<float> ReadTable(GLuint table) {
    std::vector<float> texels(static_cast<size_t>(kLutSide * kLutSide * kLutSide * 4));
    // GL is told the size of the vector in bytes and refuses to write more than that.
    glGetTextureImage(table, 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
    return texels;
}

const float* Texel(const std::vector<float>& table, int r, int g, int b) {
    // Texel (1, 2, 3) starts at ((3 * 32 + 2) * 32 + 1) * 4 = 12548. The pointer goes into the
    // vector and is good while that lives; the indices are not checked.
    return &table[static_cast<size_t>(((b * kLutSide + g) * kLutSide + r) * 4)];
}

// One frame of a timeline of the grading pass over `in`; the table read back too.
struct Graded {
    RgbaPicture picture;
    std::vector<float> table;
};

Graded Grade(const std::string& properties, const RgbaPicture& in) {
    auto sequence = PostTimeline(kClass, properties);
    DrawOver(*sequence, in, 0.5f);
    // Both are copied out before EndFrame and before the sequence, which owns the effect and its
    // table, goes away.
    Graded graded{ReadDefault(), ReadTable(Grading(*sequence).GetTable())};
    EndFrame();
    return graded;
}

int LargestChannelDifference(const RgbaPicture& a, const RgbaPicture& b) {
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return largest;
}

// Red, green and blue of `in` each raised to `power`, within a byte.
void ExpectPowerOf(const RgbaPicture& got, const RgbaPicture& in, double power) {
    int worst = 0;
    for (size_t i = 0; i < in.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        const double expected = std::pow(in.rgba[i] / 255.0, power) * 255.0;
        // The expected value is not rounded, so half a step is taken off first: a difference up to
        // 0.5 counts as 0 and one up to 1.5 as 1.
        worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got.rgba[i] - expected) - 0.5)));
    }
    EXPECT_LE(worst, 1) << "power " << power;
}

// White below the diagonal from the bottom-left to the top-right, black above it.
RgbaPicture DiagonalEdge(int size) {
    return MakePicture(size, size, [](int x, int y) -> std::array<uint8_t, 4> {
        // The edge follows y = 2x / 3, two pixels up for three across, so its steps are uneven and
        // it leaves a 64 pixel picture on the right near y = 42.
        const uint8_t v = 2 * x > 3 * y ? 255 : 0;
        return {v, v, v, 255};
    });
}

} // namespace

TEST_F(fxPostColorGradingAAGl, NeutralSettingsBakeTheIdentityTable) {
    // Grading is not switched on here, yet the table is baked all the same, which lets it be read
    // with the defaults alone.
    const Graded graded = Grade("", GradientPicture(64, 64));
    int off = 0;
    for (int b = 0; b < kLutSide; ++b)
        for (int g = 0; g < kLutSide; ++g)
            for (int r = 0; r < kLutSide; ++r) {
                const float* t = Texel(graded.table, r, g, b);
                const float expected[4] = {r / 31.0f, g / 31.0f, b / 31.0f, 1.0f};
                for (int c = 0; c < 4; ++c) off += std::abs(t[c] - expected[c]) > 1e-6f ? 1 : 0;
            }
    EXPECT_EQ(off, 0);
}

TEST_F(fxPostColorGradingAAGl, TheDefaultsApplyTheGammaOfTheLumaProfile) {
    const RgbaPicture in = GradientPicture(64, 64);
    ExpectPowerOf(Grade("", in).picture, in, 0.416666);

    auto sequence = PostTimeline(kClass, "");
    DrawOver(*sequence, in, 0.5f);
    EndFrame();
    // The profile is changed on the live effect, so the next frame has to bring both the other
    // gamma and another bake.
    Grading(*sequence).lumaProfile = LumaProfile_Rec601;
    DrawOver(*sequence, in, 0.6f);
    const RgbaPicture rec601 = ReadDefault();
    EndFrame();
    ExpectPowerOf(rec601, in, 0.454545);
    EXPECT_EQ(CountOf(Log::Get().GetText(), kBakeLine), 2 + 1) << "the first frames of two timelines, then the profile";
}

TEST_F(fxPostColorGradingAAGl, ANeutralGradeChangesThePictureByAtMostOneStep) {
    const RgbaPicture in = GradientPicture(64, 64);
    const RgbaPicture off = Grade(R"("Apply Gamma": false)", in).picture;
    const RgbaPicture on = Grade(R"("Apply Gamma": false, "Apply Color Grading": true)", in).picture;
    // With gamma and grading both off the pass has to copy the picture exactly, so the step
    // allowed below comes from the table lookup alone.
    EXPECT_EQ(off.rgba, in.rgba);
    EXPECT_LE(LargestChannelDifference(on, off), 1);
}

TEST_F(fxPostColorGradingAAGl, AHeldSettingBakesOnceAChangeOnceMoreAndARestartUnloadsAndBakesAnew) {
    const RgbaPicture in = GradientPicture(64, 64);
    auto sequence = PostTimeline(kClass, R"("Apply Color Grading": true)");
    fxPostColorGradingAA& grading = Grading(*sequence);
    auto frames = [&](int count, float lift) {
        for (int frame = 0; frame < count; ++frame) {
            // Writing the same value again must not count as a change: ten frames at 0.25 bake
            // once, and the step to 0.5 bakes once more.
            grading.tableProgram.lift.uniform.value = lift; // as a driver writes it every frame
            DrawOver(*sequence, in, 0.5f + 0.01f * static_cast<float>(frame));
            EndFrame();
        }
    };
    frames(10, 0.25f);
    EXPECT_EQ(CountOf(Log::Get().GetText(), kBakeLine), 1);
    frames(10, 0.5f);
    EXPECT_EQ(CountOf(Log::Get().GetText(), kBakeLine), 2);

    const GLuint before = grading.GetTable();
    grading.OnKillDemo();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[fxPostColorGradingAA] unload LUT\n"), 1);
    EXPECT_EQ(grading.GetTable(), 0u);
    // Has to be asked before the restart, since GL may give the freed name to the new table.
    EXPECT_FALSE(glIsTexture(before));
    grading.OnStartDemo();
    ASSERT_NE(grading.GetTable(), 0u);
    // The lift stays at 0.5, so nothing but the new table can call for this bake.
    frames(1, 0.5f);
    EXPECT_EQ(CountOf(Log::Get().GetText(), kBakeLine), 3) << "a new table is baked though the lift held";
    const std::vector<float> table = ReadTable(grading.GetTable());
    // A neutral table would hold 8 / 31 = 0.258 here; the lift has to bring it above 0.358.
    EXPECT_GT(Texel(table, 8, 8, 8)[0], 8 / 31.0f + 0.1f) << "the new table holds the lift, which raises the darks";
}

TEST_F(fxPostColorGradingAAGl, ShowLUTDrawsTheSlicesSideBySideAtTheBottomLeftAndSetsTheDebugBit) {
    // The whole strip is 32 * 32 = 1024 pixels wide, so 256 pixels show its first 8 slices.
    UseDefault(256, 64, FramebufferFlag_Byte);
    const RgbaPicture in = FlatPicture(256, 64, {10, 20, 30, 255});
    auto sequence = PostTimeline(kClass, R"("ColorGrading/Show LUT": true)");
    DrawOver(*sequence, in, 0.5f);
    const RgbaPicture got = ReadDefault();
    EndFrame();
    EXPECT_TRUE(Grading(*sequence).flags & fxBaseFlags_DebugView);
    // Red runs across a slice, green up it, and blue is the slice's number. (37, 5) is slice 1 at
    // red 5, green 5; (255, 17) is slice 7 at red 31, green 17.
    for (const glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(31, 31), glm::ivec2(37, 5), glm::ivec2(255, 17)}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_PIXEL_NEAR(got.At(p.x, p.y), Byte((p.x % 32) / 31.0f), Byte((p.y % 32) / 31.0f),
                          Byte((p.x / 32) / 31.0f), 255);
    }
    auto gamma = [](int v) { return Byte(std::pow(static_cast<float>(v) / 255.0f, 0.416666f)); };
    EXPECT_PIXEL_NEAR(got.At(100, 40), gamma(10), gamma(20), gamma(30), 255) << "above the strip, the graded picture";
}

TEST_F(fxPostColorGradingAAGl, AntialiasingSoftensADiagonalEdgeAndShowEdgesPaintsOnlyItsPixelsGreen) {
    const RgbaPicture in = DiagonalEdge(64);
    // With gamma off and a source of pure black and white, any grey comes from the antialiasing.
    const RgbaPicture soft = Grade(R"("Apply Gamma": false, "Apply Anti-aliasing": true)", in).picture;
    int softened = 0;
    for (size_t i = 0; i < soft.rgba.size(); i += 4) softened += soft.rgba[i] > 16 && soft.rgba[i] < 240 ? 1 : 0;
    EXPECT_GT(softened, 32) << "greys along the edge";

    const RgbaPicture edges =
        Grade(R"("Apply Gamma": false, "Apply Anti-aliasing": true, "Antialiasing/Show Edges": true)", in).picture;
    int green = 0, flatChanged = 0;
    for (int y = 1; y < 63; ++y)
        for (int x = 1; x < 63; ++x) {
            // A band of 3 pixels across and 2 up on either side of the edge; beyond it the picture
            // has to stay as it was.
            const bool nearEdge = std::abs(2 * x - 3 * y) <= 6;
            // White has red at 255 and black has green at 0, so neither passes for a painted
            // pixel.
            if (edges.At(x, y)[1] == 255 && edges.At(x, y)[0] < 255) ++green;
            if (!nearEdge && edges.At(x, y) != in.At(x, y)) ++flatChanged;
        }
    EXPECT_GT(green, 32);
    EXPECT_EQ(flatChanged, 0);
}

TEST_F(fxPostColorGradingAAGl, AntialiasingBlendsAlongA45DegreeEdgeOnBothOfItsSides) {
    // White where x > y. On the edge, the black pixels (x = y) see one white
    // diagonal neighbour and the white ones (x = y + 1) one black: both blend
    // along (1, 1), by 1 / (1 + reduce) pixels on each axis, reduce being
    // 1/32 and 3/32 there. The bilinear samples at 1/6 and 1/2 of that, d and
    // D, give d(1 - d) / 2 + D(1 - D) / 2 of the other colour: 49 on the
    // black side, 255 - 48 on the white one. Across the edge both would differ.
    const RgbaPicture in = MakePicture(32, 32, [](int x, int y) -> std::array<uint8_t, 4> {
        const uint8_t v = x > y ? 255 : 0;
        return {v, v, v, 255};
    });
    const RgbaPicture got = Grade(R"("Apply Gamma": false, "Apply Anti-aliasing": true)", in).picture;
    struct Case {
        int dx;           // the edge pixel at (y + dx, y)
        uint8_t expected; // its grey
    };
    for (const Case& c : {Case{0, 49}, Case{1, 207}}) {
        SCOPED_TRACE(c.dx);
        for (int y = 2; y < 28; ++y) EXPECT_PIXEL_NEAR(got.At(y + c.dx, y), c.expected, c.expected, c.expected, 255) << y;
    }
}

TEST_F(fxPostColorGradingAAGl, InverseSaturationAtZeroMirrorsTheColourThroughItsLuma) {
    const RgbaPicture in = FlatPicture(64, 64, {204, 102, 51, 255});
    const RgbaPicture got =
        Grade(R"("Apply Gamma": false, "Apply Color Grading": true, "ColorGrading/Inverse Sat": true)", in).picture;
    // The flat colour is (0.8, 0.4, 0.2), which gives a luma of 0.4706. Mirrored through it, the
    // channels become 0.141, 0.541 and 0.741, or 36, 138 and 189 as bytes.
    const float luma = 0.2126f * 0.8f + 0.7152f * 0.4f + 0.0722f * 0.2f;
    EXPECT_PIXEL_NEAR(got.At(32, 32), Byte(2 * luma - 0.8f), Byte(2 * luma - 0.4f), Byte(2 * luma - 0.2f), 255);
}

TEST_F(fxPostColorGradingAAGl, TheEndsOfTheLiftRangeGiveTheirLimitsNotNaN) {
    const RgbaPicture in = GradientPicture(64, 64);
    struct Case {
        const char* properties;
        glm::ivec3 texel;
        float value;
    };
    // At lift -1 just the white end stays at 1 and the texel below it is already 0; at gain 1 just
    // the black end stays at 0. The last case adds a gamma, where a value the lift took below 0
    // would give NaN if it were raised to a power unclamped.
    for (const Case& c : {Case{R"("ColorGrading/Lift": -1)", {31, 31, 31}, 1.0f},
                          Case{R"("ColorGrading/Lift": -1)", {30, 30, 30}, 0.0f},
                          Case{R"("ColorGrading/Gain": 1)", {0, 0, 0}, 0.0f},
                          Case{R"("ColorGrading/Gain": 1)", {1, 1, 1}, 1.0f},
                          Case{R"("ColorGrading/Lift": -0.5)", {4, 4, 4}, 0.0f},
                          Case{R"("ColorGrading/Lift": -0.5, "ColorGrading/Gamma": 0.7)", {0, 0, 0}, 0.0f}}) {
        SCOPED_TRACE(c.properties);
        const std::vector<float> table = Grade(c.properties, in).table;
        // Goes through the whole table, though a single texel has its value compared.
        int notFinite = 0;
        for (float v : table) notFinite += std::isfinite(v) ? 0 : 1;
        EXPECT_EQ(notFinite, 0);
        const float* t = Texel(table, c.texel.x, c.texel.y, c.texel.z);
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(t[channel], c.value, 1e-4f);
    }
}

TEST_F(fxPostColorGradingAAGl, EveryTreatmentLeavesTheBuffersAlpha) {
    const RgbaPicture in = GradientPicture(64, 64);
    const RgbaPicture got = Grade(R"("Apply Color Grading": true, "Apply Anti-aliasing": true, "Apply Vignetting": true,
        "Apply Dither": true, "Tonemap Profile": 2, "ColorGrading/Saturation": 0.5)",
                              in)
                            .picture;
    EXPECT_TRUE(SameAlpha(got, in));
    // Without a visible change, keeping alpha would prove nothing; more than half of the 4096
    // pixels have to differ.
    EXPECT_GT(ChangedPixels(got, in), 64 * 64 / 2);
}

TEST_F(fxPostColorGradingAAGl, AMissingBlueNoisePictureIsTriedOnceAndThePassStillDraws) {
    // Get() hands every pass the same object, so the name is set before the sequence is built.
    PostBlueNoise::Get().file = "img/no-such-blue-noise.png";
    const RgbaPicture in = GradientPicture(64, 64);
    const std::string grade = Track(Item(kClass, R"("Apply Dither": true)"));
    // Two passes over five frames make ten draws, any of which could try the file again; the log
    // may name it once.
    auto sequence = PlayedSequence(TimelineOfTracks(grade + ", " + grade));
    RgbaPicture got;
    for (int frame = 0; frame < 5; ++frame) {
        DrawOver(*sequence, in, 0.5f + 0.1f * static_cast<float>(frame));
        got = ReadDefault();
        EndFrame();
    }
    EXPECT_EQ(CountOf(Log::Get().GetText(), "img/no-such-blue-noise.png"), 1) << Log::Get().GetText();
    EXPECT_GT(ChangedPixels(got, in), 64 * 64 / 2) << "the gamma of two passes";
}

} // namespace grading_gl
