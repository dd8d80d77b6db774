/*
 * Checks the arithmetic behind decay trails without drawing anything. A frame's age picks both its
 * ring slot, counted back from the current one, and its alpha, which depends on the clamped number
 * of steps. Separately, the marker flags of a strip list decide which windows of vertices are
 * drawn. Each test builds its own data, so their order does not matter.
 */
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

TEST(VectorDecayHistory, AlphaFallsFromInitialToFinalAlongTheRamp) {
    struct Case {
        int age;
        float steps, initial, final, ramp, alpha;
    };
    // Position along the ramp is (age - 1) / (steps - 2), raised to the ramp power. Age 5 of 10
    // gives 4 / 8 = 0.5, so 0.8 - 0.7 x 0.5 = 0.45; with ramp 2 and final 0 it is 0.8 - 0.8 x 0.25
    // = 0.6. Two steps would divide by zero, hence the fixed position 0.
    for (const Case& c : std::initializer_list<Case>{
             {0, 10, 0.8f, 0.1f, 1, 1.0f},    // this frame
             {1, 10, 0.8f, 0.1f, 1, 0.8f},
             {5, 10, 0.8f, 0.1f, 1, 0.45f},
             {9, 10, 0.8f, 0.1f, 1, 0.1f},
             {1, 2, 0.8f, 0.1f, 1, 0.8f},     // two steps: position 0 for the one older slot
             {1, 2, 0.8f, 0.1f, 0, 0.1f},     // pow(0, 0) = 1
             {5, 10, 0.8f, 0.1f, 0, 0.1f},
             {5, 10, 0.2f, 0.2f, 1, 0.2f},    // the defaults: every older slot at 0.2
             {5, 10, 0.8f, 0.0f, 2, 0.6f}}) {
        SCOPED_TRACE(c.age);
        EXPECT_NEAR(DecayAlpha(c.age, c.steps, c.initial, c.final, c.ramp), c.alpha, 1e-6f);
    }
}

TEST(VectorDecayHistory, DecayStepsAreClampedAndNaNBecomesOne) {
    struct Case {
        float in, out;
    };
    // Fractions within 1 to 32 pass through unrounded.
    for (const Case& c : std::initializer_list<Case>{{10, 10}, {40, 32}, {0, 1}, {-5, 1}, {std::nanf(""), 1}, {32, 32}, {1.5f, 1.5f}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ClampDecaySteps(c.in), c.out);
    }
}

TEST(VectorDecayHistory, SlotsCountBackwardsAroundTheRing) {
    EXPECT_EQ(HistorySlot(5, 0), 5);
    EXPECT_EQ(HistorySlot(5, 5), 0);
    // 5 - 6 is -1, and C++ % keeps the sign, so the wrap to 31 needs more than a bare remainder.
    EXPECT_EQ(HistorySlot(5, 6), 31);
    EXPECT_EQ(HistorySlot(0, 31), 1);
}

TEST(VectorDecayHistory, StartsNotReadyWithIdentityCameras) {
    const VectorDecayHistory history;
    EXPECT_FALSE(history.ready);
    EXPECT_EQ(history.generation, -1);
    EXPECT_EQ(history.cameras[31], glm::mat4(1.0f));
}

TEST(VectorDecayHistory, StripPiecesAreTheWindowsTheLineProgramDrawsWithTheirExtras) {
    constexpr uint32_t X = kStripExtraPiece;
    struct Case {
        const char* name;
        std::vector<int32_t> flags;
        std::vector<uint32_t> pieces; // a window's first vertex, its extra piece before it
    };
    const int32_t mapped = 8 | 16 | (0x7f << 24); // mapping bits and coordinates do not mark
    // A window is four consecutive vertices. In the two-segment row, starts 1, 2 and 3 would each
    // span the end marker at 3 and the start marker at 4, leaving 0 and 4.
    for (const Case& c : std::initializer_list<Case>{
             {"one segment: no neighbours, no extra", {1, 0, 0, 2}, {0}},
             {"a strip of three points: each window has a neighbour", {1, 0, 0, 0, 2}, {0 | X, 0, 1 | X, 1}},
             {"two segments: no window across the markers", {1, 0, 0, 2, 1, 0, 0, 2}, {0, 4}},
             {"a lone point between its end markers", {1, 0, 2, 2}, {0}},
             {"mapped flags count as plain", {1, mapped, mapped, mapped, 2}, {0 | X, 0, 1 | X, 1}},
             {"too short", {1, 0, 2}, {}},
             {"empty", {}, {}}}) {
        SCOPED_TRACE(c.name);
        std::vector<VectorVertex> strips(c.flags.size());
        for (size_t i = 0; i < strips.size(); ++i) strips[i].flags = c.flags[i];
        // The stale 99 proves that old contents are dropped, even when no window is found.
        std::vector<uint32_t> pieces = {99};
        CollectStripPieces(strips, pieces);
        EXPECT_EQ(pieces, c.pieces);
    }
}
