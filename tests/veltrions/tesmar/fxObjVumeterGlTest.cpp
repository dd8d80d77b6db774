// The level-meter grid played on "Default": its bars on the draw list and,
// looked at straight down, their tops read back.
#include "veltrions/tesmar/fxObjVumeter/fxObjVumeter.h"

#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {

// A bar is a box of six quads, each split into two triangles.
constexpr size_t kTrianglesPerBar = 12;

// The highest corner of each bar, in drawing order.
std::vector<float> BarTops(const std::vector<VectorTriangle>& drawn) {
    std::vector<float> tops;
    // Triangles of a bar follow one another, so the list is cut into runs of twelve. An empty list
    // gives no tops, and an incomplete run at the end is left out.
    for (size_t first = 0; first + kTrianglesPerBar <= drawn.size(); first += kTrianglesPerBar) {
        // Starting from a real corner instead of 0 keeps the result right for bars that stand
        // below the origin.
        float top = drawn[first].v[0].position.y;
        for (size_t k = first; k < first + kTrianglesPerBar; ++k)
            for (const VectorVertex& v : drawn[k].v) top = std::max(top, v.position.y);
        tops.push_back(top);
    }
    return tops;
}

class fxObjVumeterGl : public VectorObjectGl {};

} // namespace

// Red at the bottom, blue at full height; the clock held at 0.
TEST_F(fxObjVumeterGl, SeenFromAboveEachBarTopShowsItsLevelBetweenTheTwoColours) {
    // The same 128 turns clip coordinates into pixels in pixelOf, so the two have to change
    // together.
    ResizeDefault(128, 128);
    constexpr const char* kMeters = R"("Color0.r": 1, "Color0.g": 0, "Color0.b": 0, "Color1.r": 0, "Color1.g": 0,
        "Color1.b": 1, "TimeScale": 0)";
    constexpr const char* kReadable = R"("Color Brightness": 0, "Ambient Col.r": 0, "Ambient Col.g": 0,
        "Ambient Col.b": 0, "Decay Steps": 1)";
    // Looking down -y with -z up the picture, the grid's half size across.
    const glm::mat4 mvp = glm::ortho(-0.5f, 0.5f, -0.5f, 0.5f, 0.01f, 100.0f) *
                          glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0.0f), glm::vec3(0, 0, -1));
    // Clip coordinates from -1 to 1 become pixels 0 to 128, so the grid's centre falls on pixel
    // 64. The matrix repeats the camera item below: its eye, its up vector and its half size. Up
    // cannot be y here, since the view runs along y.
    auto pixelOf = [&](const glm::vec3& p) {
        const glm::vec4 clip = mvp * glm::vec4(p, 1.0f);
        return glm::ivec2((glm::vec2(clip) / clip.w + 1.0f) * 0.5f * 128.0f);
    };
    struct Case {
        const char* what;
        bool colorBlack;
        std::array<int, 3> first, second; // bars (0, 0) and (1, 0)
    };
    // Bar (0, 0) stands at full height and is pure blue. Bar (1, 0) has level 2.9158 / 3.5 =
    // 0.833, which leaves 0.167 of red: 43 and 212 out of 255. With ColorBlack on, both tops are
    // black whatever their level.
    for (const Case& c : {Case{"filled with the bar colours", false, {0, 0, 255}, {43, 0, 212}},
                          Case{"filled with the display's back colour", true, {0, 0, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.what);
        auto sequence = PlayedSequence(Tracks(
            {Item("fxViewCamera", R"("Eye.y": 10, "Eye.z": 0, "Up.y": 0, "Up.z": -1, "HalfSize": 0.5)"),
             Item("fxObjVumeter", std::string(kMeters) + ", \"ColorBlack\": " + (c.colorBlack ? "true" : "false")),
             Item("fxVectorDisplay", kReadable)}));
        PlayStartFrame(*sequence);
        PlayFrame(*sequence, 1.0f / 60);
        const fxObjVumeter& meters = FirstOf<fxObjVumeter>(*sequence);
        ASSERT_EQ(meters.bars.size(), 16u);
        EXPECT_FLOAT_EQ(meters.bars[0].level, 1.0f);
        // Bars are stored column by column with four rows each, so index 4 opens column 1.
        EXPECT_NEAR(meters.bars[4].level, 2.9158f / 3.5f, 1e-4f) << "column 1, row 0";
        for (const auto& [bar, want] : {std::pair{0, c.first}, std::pair{4, c.second}}) {
            const VumeterBar& b = meters.bars[static_cast<size_t>(bar)];
            // The point in the middle of the bar's top face, away from its edges. The view is
            // parallel and vertical, so the height does not shift the pixel.
            const glm::ivec2 at = pixelOf(b.centre + glm::vec3(0.0f, b.level, 0.0f));
            const std::array<uint8_t, 4> got = ReadPixel(DefaultId(), at.x, at.y);
            EXPECT_TRUE(PixelNear(got, want[0], want[1], want[2], 255, 3))
                << "bar " << bar << ": " << int{got[0]} << ", " << int{got[1]} << ", " << int{got[2]};
        }
        EndFrame();
    }
}

TEST_F(fxObjVumeterGl, AppendsSixQuadsPerBarStandingOnThePlaneColouredUpwardsByItsLevel) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjVumeter", R"("ColorBlack": false, "Color0.a": 0.5,
        "Transform.Pos.y": 2, "Size.y": 3)")}));
    const fxObjVumeter& meters = FirstOf<fxObjVumeter>(*sequence);
    const std::vector<VectorTriangle> drawn = DrawnTriangles();
    ASSERT_EQ(drawn.size(), meters.bars.size() * kTrianglesPerBar);
    const std::vector<float> tops = BarTops(drawn);
    for (size_t b = 0; b < meters.bars.size(); ++b) {
        SCOPED_TRACE(b);
        const float level = meters.bars[b].level;
        // The position lifts the bar's foot to 2 and Size.y stretches its level by 3, so a level
        // of 0.5 would end at 3.5.
        EXPECT_NEAR(tops[b], 2.0f + 3.0f * level, 1e-5f);
        for (size_t k = b * kTrianglesPerBar; k < (b + 1) * kTrianglesPerBar; ++k)
            for (const VectorVertex& v : drawn[k].v) {
                // Undoing position and size leaves 0 at the foot and the bar's level at its top.
                // The colour follows this height and not the share of the bar's own height, so a
                // low bar never reaches Color1.
                const float up = (v.position.y - 2.0f) / 3.0f; // corner y x level
                EXPECT_GE(up, -1e-6f);
                EXPECT_NEAR(v.color.g, up, 1e-5f) << "from Color0 towards Color1";
                // The code counts transparency, so it is turned round to give alpha. Alpha runs
                // from 0.5 at the foot to 1 at full height: a corner at 0.5 has 0.75.
                EXPECT_NEAR(static_cast<float>(0xffff - AlphaCode(v)) / 65535.0f, 0.5f + 0.5f * up, 1e-4f);
                // With ColorBlack off, the triangles are filled with their own colour and not with
                // the display's back colour.
                EXPECT_TRUE(v.flags & PTF_COLOR_BACK);
            }
    }
    EndFrame();
}

TEST_F(fxObjVumeterGl, WithoutATimeStepEveryBarStandsAsHighAsTheOthers) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjVumeter", R"("TimeStep": 0, "NbVumeterX": 5)")}));
    const std::vector<float> tops = BarTops(DrawnTriangles());
    // Five columns of the default four rows.
    ASSERT_EQ(tops.size(), 20u);
    for (float top : tops) EXPECT_FLOAT_EQ(top, tops[0]);
    // Equal heights alone would also hold for a grid lying flat.
    EXPECT_GT(tops[0], 0.0f);
    EndFrame();
}

TEST_F(fxObjVumeterGl, SpaceBetweenOneDrawsNoBarButTheDebugBoxAroundTheGridsVolume) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjVumeter", R"("SpaceBetween": 1, "Debug": true, "Size.x": 2,
        "Size.y": 0.5, "Transform.Pos.z": 1, "Transform.Rot.y": 30, "Transform.Scale.x": 2)")}));
    EXPECT_TRUE(DrawnTriangles().empty());
    EXPECT_TRUE(FirstOf<fxObjVumeter>(*sequence).flags & fxBaseFlags_DebugView);
    const Extent box = ExtentOfStrips(DefaultDisplay());
    // The box has the size (2, 0.5, 1), is centred on the position in x and z, and stands on it in
    // y. This gives x from -1 to 1, y from 0 to 0.5 and z from 0.5 to 1.5. The turn by 30 degrees
    // and the scale of 2 must leave no trace.
    EXPECT_NEAR(glm::distance(box.low, glm::vec3(-1.0f, 0.0f, 0.5f)), 0.0f, 1e-5f) << "unturned, unscaled";
    EXPECT_NEAR(glm::distance(box.high, glm::vec3(1.0f, 0.5f, 1.5f)), 0.0f, 1e-5f);
    EndFrame();
}

TEST_F(fxObjVumeterGl, HeightsSummingToZeroLeaveFlatTilesInTheBottomColour) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjVumeter", R"("HeightsX.x": 0, "HeightsX.y": 0, "HeightsX.z": 0,
        "HeightsZ.x": 0, "HeightsZ.y": 0, "HeightsZ.z": 0, "ColorBlack": false)")}));
    const std::vector<VectorTriangle> drawn = DrawnTriangles();
    // Flat bars still append their twelve triangles.
    ASSERT_EQ(drawn.size(), 16 * kTrianglesPerBar);
    for (const VectorTriangle& t : drawn)
        for (const VectorVertex& v : t.v) {
            ASSERT_EQ(v.position.y, 0.0f);
            // The asserts stop at the first bad corner instead of reporting up to 576 of them. The
            // finite check and the zero levels below would catch a division by the heights' sum.
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.z));
            ASSERT_EQ(v.color, glm::vec3(1, 0, 0));
            ASSERT_EQ(AlphaCode(v), 0u);
        }
    for (const VumeterBar& bar : FirstOf<fxObjVumeter>(*sequence).bars) EXPECT_EQ(bar.level, 0.0f);
    EndFrame();
}

TEST_F(fxObjVumeterGl, ItsClockRunsByTheTimeScaleAndIsNeverReset) {
    auto sequence = PlayOneFrame(Tracks({Item("fxObjVumeter", R"("TimeScale": 2)")}), 0.25f);
    EndFrame();
    auto& meters = FirstOf<fxObjVumeter>(*sequence);
    // One frame of 0.25 at time scale 2.
    EXPECT_FLOAT_EQ(meters.clock, 0.5f);
    meters.SetState(0);
    PlayFrame(*sequence, 0.25f); // started again: initialised and played
    EndFrame();
    // Without a positive step, the comparison below could not tell a running clock from one
    // standing still.
    EXPECT_GT(meters.step, 0.0f);
    // A clock reset at the new start would hold only twice the step, without the 0.5 from before.
    EXPECT_FLOAT_EQ(meters.clock, 0.5f + 2.0f * meters.step) << "on from where it was";
}
