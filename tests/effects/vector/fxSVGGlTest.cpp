// The SVG effect in a played timeline on "Default" (64 x 64, the picture
// spanning -1..1 through VectorEffectGl's camera), read back after a display
// effect of the same timeline rendered it (no glow, a fresh history). The
// drawings (svg/effect/) use the same units: a square outline lower left, a
// circle upper right, a line across the middle and a box lower right.
#include "nimbar/effects/vector/fxSVG.h"

#include "effects/vector/VectorEffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

struct Spot {
    const char* what;
    float x, y; // picture coordinates on the drawing
};
constexpr Spot kSquareSpot = {"the square's left side", -0.8f, -0.5f};
constexpr Spot kCircleSpot = {"the circle's right side", 0.8f, 0.5f};
constexpr Spot kLineSpot = {"the line", 0.0f, 0.0f};
constexpr Spot kBoxInsideSpot = {"inside the box", 0.5f, -0.5f};

// Thin outlines in their own colours; layer 0 empty and unplaced.
const std::string kLayers = R"("SVG": "", "Auto Transform": false,
    "child1/SVG": "svg/effect/square.svg", "child1/Thickness": 0.05,
    "child2/SVG": "svg/effect/circle.svg", "child2/Thickness": 0.05,
    "child3/SVG": "svg/effect/line.svg", "child3/Thickness": 0.05, "child3/Persistent": true,
    "child4/SVG": "svg/effect/box.svg", "child4/Render Lines": false, "child4/Render Polys": true,
    "child4/Color Poly.r": 0, "child4/Color Poly.g": 1, "child4/Color Poly.b": 0)";

class fxSVGGl : public VectorEffectGl {
protected:
    // The brightest red, green and blue within a pixel of the spot.
    static std::array<int, 3> Brightest(const Spot& spot) {
        const int cx = static_cast<int>((spot.x + 1.0f) * 32.0f), cy = static_cast<int>((spot.y + 1.0f) * 32.0f);
        std::array<int, 3> most{};
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x) {
                const std::array<uint8_t, 4> p = ReadPixel(DefaultId(), x, y);
                for (int c = 0; c < 3; ++c) most[c] = std::max(most[c], static_cast<int>(p[c]));
            }
        return most;
    }
    static bool Lit(const Spot& spot) {
        const std::array<int, 3> c = Brightest(spot);
        return std::max({c[0], c[1], c[2]}) > 96;
    }
    // Plays the start frame and one more, leaving the second one rendered.
    static std::unique_ptr<Sequence> Shown(int displayId) {
        // The display effect starts a fresh history, so no page of an earlier timeline lingers.
        auto sequence = PlayedSequence(Tracks({Item("fxSVG", kLayers + ", \"DisplayId\": " + std::to_string(displayId)),
                                               Item("fxVectorDisplay", R"("Name": "V", "Color Brightness": 0)")}));
        PlayStartFrame(*sequence);
        PlayFrame(*sequence, 1.0f / 60);
        EndFrame();
        return sequence;
    }
};

} // namespace

TEST_F(fxSVGGl, DisplayIdLightsItsOwnLayersShapeAndThePersistentLayerUnderEach) {
    struct Case {
        int displayId;
        bool square, circle;
    };
    for (const Case& c : std::initializer_list<Case>{{1, true, false}, {2, false, true}, {9, false, false}}) {
        SCOPED_TRACE(c.displayId);
        auto sequence = Shown(c.displayId);
        EXPECT_EQ(Lit(kSquareSpot), c.square) << kSquareSpot.what;
        EXPECT_EQ(Lit(kCircleSpot), c.circle) << kCircleSpot.what;
        EXPECT_TRUE(Lit(kLineSpot)) << "the persistent layer shows under every page";
        EXPECT_FALSE(Lit(kBoxInsideSpot)) << "the box is layer 4's";
    }
}

TEST_F(fxSVGGl, AFilledShapeShowsItsPolygonColourInside) {
    auto sequence = Shown(4);
    const std::array<int, 3> inside = Brightest(kBoxInsideSpot);
    EXPECT_GT(inside[1], 128) << "green inside";
    EXPECT_LT(inside[0], 32);
    EXPECT_LT(inside[2], 32);
    EXPECT_FALSE(Lit(kSquareSpot));
    EXPECT_FALSE(Lit(kCircleSpot));
}
