// The sprite field played on "Default": where its dots land, in which order,
// with which colours, shadows and counts, seen by the test camera.
#include "veltrions/tesmar/fxObjSprites/fxObjSprites.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {


// A sine of period 2 s on "Driver1 X": sin(pi t).
constexpr const char* kSineOnX = R"("_apAttribDrivers": [{"_eType": 2, "_attribName": "Driver1 X", "_fMin": -1,
    "_fMax": 1}])";

// The up vector is joined with its comma only when given, so the property list never ends in a
// stray comma.
std::string Camera(const std::string& eye, const std::string& up = "") {
    return Item("fxViewCamera", eye + (up.empty() ? "" : ", " + up));
}

std::string Sprites(const std::string& properties) { return Item("fxObjSprites", properties); }

class fxObjSpritesGl : public VectorObjectGl {
protected:
    // This frame's dots on "Default"'s display, before it renders them.
    static std::vector<VectorVertex> Dots() {
        // The result is a copy, so a test can keep one frame's dots beyond EndFrame() and compare
        // them with a later frame's.
        const VectorArray<VectorVertex>& dots = DefaultDisplay().drawList.dots;
        return {dots.begin(), dots.end()};
    }
};

} // namespace

TEST_F(fxObjSpritesGl, DotsTrailTheirDriverByTheStepPerSprite) {
    auto sequence = PlayOneFrame(
        Tracks({Camera(R"("Eye.z": 10)"), Sprites(std::string(R"("NbSprites": 5, "Driver1 Step": 0.1, )") + kSineOnX)}),
        0.5f);
    // The expected positions are worked out from the effect's own clock, not from the 0.5 s asked
    // for, so they hold whatever time the frame really landed on.
    const float t0 = FirstOf<fxObjSprites>(*sequence).localTime;
    const std::vector<VectorVertex> dots = Dots();
    ASSERT_EQ(dots.size(), 5u);
    // Sprite n samples the sine 0.1 n seconds before t0. At t0 = 0.5 sprite 0 would be at 0.5 *
    // sin(pi / 2) = 0.5 and sprite 4, sampled at 0.1 s, at 0.5 * sin(0.1 pi) = 0.155.
    for (size_t n = 0; n < dots.size(); ++n) {
        SCOPED_TRACE(n);
        // Size 1: the unit offset fills half a unit.
        EXPECT_NEAR(dots[n].position.x,
                    0.5f * std::sin(std::numbers::pi_v<float> * (t0 - 0.1f * static_cast<float>(n))), 1e-5f);
        EXPECT_EQ(dots[n].position.y, 0.0f);
        EXPECT_EQ(dots[n].color, glm::vec3(1.0f));
        EXPECT_FLOAT_EQ(dots[n].thickness, 0.5f);
        EXPECT_EQ(dots[n].flags, 0) << "opaque, no flag bits";
    }
    EndFrame();
}

TEST_F(fxObjSpritesGl, CircularSpritesSampleTheirDriversAtTheCosineOfTheirWaves) {
    struct Case {
        float step;
        float waves; // trunc(10 x step)
    };
    // The step sets how many waves go round the circle, cut to a whole number: 10 * 0.3 gives 3,
    // while 10 * 0.05 = 0.5 gives 0. With no waves every sprite samples the driver at the same
    // time, cos(t0), and the circle stays round.
    for (const Case& c : {Case{0.3f, 3.0f}, Case{0.05f, 0.0f}}) {
        SCOPED_TRACE(c.step);
        auto sequence = PlayOneFrame(Tracks({Camera(R"("Eye.z": 10)"),
                                             Sprites(R"("NbSprites": 8, "Form": 3, "Size.x": 2, "Size.y": 2,
                                                 "Size.z": 2, "Driver1 Step": )" +
                                                     std::to_string(c.step) + ", " + kSineOnX)}),
                                     0.25f);
        const float t0 = FirstOf<fxObjSprites>(*sequence).localTime;
        const std::vector<VectorVertex> dots = Dots();
        ASSERT_EQ(dots.size(), 8u);
        for (size_t n = 0; n < 8; ++n) {
            SCOPED_TRACE(n);
            const float angle = static_cast<float>(n) * std::numbers::pi_v<float> / 4;
            // Size 2 gives a base radius of 1, and the driver's value is added to it. That value
            // is the sine taken at the cosine of the wave, so the sampling time stays between -1
            // and 1.
            const float radius = 1.0f + std::sin(std::numbers::pi_v<float> * std::cos(c.waves * angle + t0));
            EXPECT_NEAR(dots[n].position.x, radius * std::cos(angle), 1e-5f);
            // The circle runs from +x towards -z, hence the minus sign: sprite 2, at 90 degrees,
            // lies on the -z side.
            EXPECT_NEAR(dots[n].position.z, -radius * std::sin(angle), 1e-5f);
        }
        EndFrame();
    }
}

// "Circular" with two sprites: sprite 0 at x = +1, sprite 1 at x = -1.
TEST_F(fxObjSpritesGl, SortingPutsTheNearerOrTheFartherSpriteFirst) {
    struct Case {
        const char* eye;
        int sort;
        float firstX;
    };
    // Each sort mode is tried from both sides, so an order that ignores the eye cannot pass for a
    // sorted one. Mode 0 keeps sprite 0 first from either side. From x = 10 the sprites are 9 and
    // 11 away: mode 1 starts with the nearer, at +1, and mode 2 with the farther, at -1.
    for (const Case& c : {Case{R"("Eye.x": 10, "Eye.z": 0)", 0, 1}, Case{R"("Eye.x": -10, "Eye.z": 0)", 0, 1},
                          Case{R"("Eye.x": -10, "Eye.z": 0)", 1, -1}, Case{R"("Eye.x": 10, "Eye.z": 0)", 1, 1},
                          Case{R"("Eye.x": -10, "Eye.z": 0)", 2, 1}, Case{R"("Eye.x": 10, "Eye.z": 0)", 2, -1}}) {
        SCOPED_TRACE(testing::Message() << c.eye << " sort " << c.sort);
        auto sequence = PlayOneFrame(Tracks({Camera(c.eye), Sprites(R"("NbSprites": 2, "Form": 3, "Size.x": 2,
            "Size.y": 2, "Size.z": 2, "SortBack": )" + std::to_string(c.sort))}));
        const std::vector<VectorVertex> dots = Dots();
        ASSERT_EQ(dots.size(), 2u);
        EXPECT_NEAR(dots[0].position.x, c.firstX, 1e-5f);
        EXPECT_NEAR(dots[1].position.x, -c.firstX, 1e-5f);
        EndFrame();
    }
}

// Ties in depth must not reorder the sprites, in either sorting direction; otherwise overlapping
// dots could swap from frame to frame.
TEST_F(fxObjSpritesGl, AFieldOfEqualDepthsKeepsItsOrderFrameAfterFrame) {
    for (int sort : {1, 2}) {
        SCOPED_TRACE(sort);
        // Seen straight down, every sprite of the circle lies at the centre's depth.
        auto sequence = PlayedSequence(Tracks({Camera(R"("Eye.y": 10, "Eye.z": 0)", R"("Up.y": 0, "Up.z": -1)"),
                                               Sprites(R"("NbSprites": 64, "Form": 3, "SortBack": )" +
                                                       std::to_string(sort))}));
        std::vector<glm::vec3> first;
        for (int frame = 0; frame < 10; ++frame) {
            PlayFrame(*sequence, 1.0f / 60);
            const std::vector<VectorVertex> dots = Dots();
            ASSERT_EQ(dots.size(), 64u);
            for (size_t n = 0; n < 64; ++n) {
                // The first frame sets the reference and the nine later ones must match it
                // exactly, without a tolerance, because nothing moves the sprites.
                if (frame == 0) first.push_back(dots[n].position);
                else EXPECT_EQ(dots[n].position, first[n]) << "frame " << frame << " sprite " << n;
            }
            EndFrame();
        }
        // Matching frames alone would also accept an order shuffled the same way each time.
        // Comparing with the angles 2 pi n / 64 shows that it is the order of generation.
        for (size_t n = 0; n < 64; ++n) {
            const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(n) / 64;
            EXPECT_NEAR(first[n].x, 0.5f * std::cos(angle), 1e-5f) << "the generation's order: " << n;
            EXPECT_NEAR(first[n].z, -0.5f * std::sin(angle), 1e-5f) << n;
        }
    }
}

// Seen from +x: sprite 0 (x = +1) one unit nearer than the centre, sprite 1 one unit beyond.
TEST_F(fxObjSpritesGl, DistBackShadesASpriteOneUnitBeyondTheCentreInTheBackColourAndThickness) {
    auto sequence = PlayOneFrame(Tracks({Camera(R"("Eye.x": 10, "Eye.z": 0)"),
                                         Sprites(R"("NbSprites": 2, "Form": 3, "Size.x": 2, "Size.y": 2,
        "Size.z": 2, "DistBack": 1, "Color.g": 0, "Color.b": 0, "ColorBack.r": 0, "ColorBack.g": 0,
        "ColorBack.b": 1, "ColorBack.a": 0.5, "Thickness": 0.5, "ThicknessBack": 0.5)")}));
    const fxObjSprites& field = FirstOf<fxObjSprites>(*sequence);
    // Depth is measured from the field's centre along the view and grows away from the eye, so the
    // nearer sprite is negative.
    EXPECT_NEAR(field.sprites[0].depth, -1.0f, 1e-5f);
    EXPECT_NEAR(field.sprites[1].depth, 1.0f, 1e-5f);
    const std::vector<VectorVertex> dots = Dots();
    ASSERT_EQ(dots.size(), 2u);
    // A sprite in front of the centre keeps the pure front colour and thickness; the negative
    // depth does not push the blend past them.
    EXPECT_EQ(dots[0].color, glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(dots[0].thickness, 0.5f);
    EXPECT_EQ(AlphaCode(dots[0]), 0u);
    EXPECT_EQ(dots[1].color, glm::vec3(0, 0, 1));
    // "ThicknessBack" scales "Thickness" and does not replace it: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(dots[1].thickness, 0.25f);
    EXPECT_EQ(AlphaCode(dots[1]), 0x8000u) << "alpha 0.5";
    EndFrame();
}

TEST_F(fxObjSpritesGl, ShadowDotsComeFirstProjectedInTheSpritesOrder) {
    auto sequence = PlayOneFrame(Tracks({Camera(R"("Eye.z": 10)"),
                                         Sprites(R"("NbSprites": 6, "Form": 1, "Seed": 3, "Shadow": true)")}));
    const std::vector<VectorVertex> dots = Dots();
    // Six shadows and then six sprites: shadow n belongs to the dot at n + 6.
    ASSERT_EQ(dots.size(), 12u);
    for (size_t n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        // The shadow is stored at the sprite's own, unprojected position; only the flag marks it
        // for projection onto the plane.
        EXPECT_EQ(dots[n].position, dots[n + 6].position);
        // The mask leaves out the upper bits, so the flag is checked apart from the alpha, which
        // the next line covers.
        EXPECT_EQ(dots[n].flags & 0xffff, PTF_PROJECTED_ON_PLAN);
        EXPECT_EQ(AlphaCode(dots[n]), 0x8000u) << "\"ColorShadow\" alpha 0.5";
        EXPECT_EQ(dots[n].color, glm::vec3(0.0f));
        EXPECT_EQ(dots[n + 6].flags, 0);
    }
    EndFrame();
}

TEST_F(fxObjSpritesGl, CountsOutsideTheRangeAreClampedAndLoggedOnce) {
    struct Case {
        int count;
        size_t drawn;
        int logged;
    };
    // Zero is a valid count that draws nothing and logs nothing. -5 also draws nothing, but it is
    // logged as clamped.
    for (const Case& c : {Case{0, 0, 0}, Case{-5, 0, 1}, Case{5000, 1024, 1}}) {
        SCOPED_TRACE(c.count);
        // The log is shared by all cases, so only the text added after this point is counted.
        // Nothing may clear the log in between, as substr() throws when the start lies beyond the
        // end.
        const size_t before = Log::Get().GetText().size();
        auto sequence = PlayedSequence(
            Tracks({Camera(R"("Eye.z": 10)"), Sprites(R"("Form": 1, "NbSprites": )" + std::to_string(c.count))}));
        for (int frame = 0; frame < 3; ++frame) {
            PlayFrame(*sequence, 1.0f / 60);
            EXPECT_EQ(Dots().size(), c.drawn);
            EndFrame();
        }
        const fxObjSprites& field = FirstOf<fxObjSprites>(*sequence);
        EXPECT_EQ(field.builtWith[0], static_cast<int32_t>(c.drawn));
        // Three frames ran with the same count, so a message per frame would give 3 here.
        EXPECT_EQ(CountOf(Log::Get().GetText().substr(before), "[fxObjSprites] NbSprites"), c.logged);
    }
}

TEST_F(fxObjSpritesGl, TheDebugBoxSpansHalfTheSizeWhateverTheAmplitude) {
    auto sequence = PlayOneFrame(Tracks({Camera(R"("Eye.z": 10)"),
                                         Sprites(R"("NbSprites": 0, "Debug": true, "AmplitudeScale": 0.5,
        "Size.x": 2, "Size.y": 4, "Size.z": 6, "Transform.Pos.x": 1)")}));
    EXPECT_TRUE(FirstOf<fxObjSprites>(*sequence).flags & fxBaseFlags_DebugView);
    EXPECT_TRUE(Dots().empty());
    const Extent box = ExtentOfStrips(DefaultDisplay());
    // Half the size, (1, 2, 3), around the position (1, 0, 0). If the amplitude of 0.5 counted, x
    // would run from 0.5 to 1.5.
    EXPECT_EQ(box.low, glm::vec3(0, -2, -3));
    EXPECT_EQ(box.high, glm::vec3(2, 2, 3));
    EndFrame();
}

TEST_F(fxObjSpritesGl, ANewSeedLaysTheFieldOutAnewAtTheNextFrame) {
    auto sequence = PlayedSequence(
        Tracks({Camera(R"("Eye.z": 10)"), Sprites(R"("NbSprites": 16, "Form": 2, "Seed": 1)")}));
    PlayFrame(*sequence, 1.0f / 60);
    const std::vector<VectorVertex> before = Dots();
    EndFrame();
    fxObjSprites& field = FirstOf<fxObjSprites>(*sequence);
    // The seed changes between two frames of a running sequence, with no restart, so the effect
    // has to notice it during its next frame.
    field.Seed = 2;
    PlayFrame(*sequence, 1.0f / 60);
    const std::vector<VectorVertex> after = Dots();
    ASSERT_EQ(after.size(), 16u);
    EXPECT_NE(before[0].position, after[0].position);
    // builtWith holds the count, form and seed of the last layout. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((field.builtWith), (std::array<int32_t, 3>{16, fxObjSprites::Form_Cylinder, 2}));
    EndFrame();
}
