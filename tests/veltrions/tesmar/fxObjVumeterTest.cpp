// The level-meter grid's layout and levels without GL: the bars laid out by
// OnStartDemo, the waves' sum, and the drawn height of each level.
#include "veltrions/tesmar/fxObjVumeter/fxObjVumeter.h"

#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Makes a level-meter effect through its class record's factory and checks the numbers behind the
// drawing. The grid tests set their attributes first and then call SetState(1), because the bars
// are laid out at the start from the values held then. WaveLevel and BarHeight are asked of an
// effect that was never started, since they work from the attributes alone.
struct Meters {
    std::unique_ptr<fxBase> effect;
    // The cast is unchecked, so the effect has to come from fxObjVumeter's own record, as it does
    // in Made().
    fxObjVumeter& meters() { return static_cast<fxObjVumeter&>(*effect); }
};

Meters Made() {
    FxClassInfo* info = fxObjVumeter::DeclareAttributes();
    return Meters{info->factory(info)};
}

} // namespace

TEST(fxObjVumeter, DefaultsLayOutSixteenBarsAtTheLowEndOfTheirCellsAndSumTheHeights) {
    Meters m = Made();
    m.effect->SetState(1);
    const fxObjVumeter& meters = m.meters();
    ASSERT_EQ(meters.bars.size(), 16u);
    // Four cells of 0.25 span -0.5 to 0.5. A bar 0.225 wide begins at its cell's low edge, so the
    // first centre is -0.5 + 0.1125 = -0.3875 and each next one lies 0.25 further.
    const float centres[] = {-0.3875f, -0.1375f, 0.1125f, 0.3625f};
    for (size_t k = 0; k < meters.bars.size(); ++k) {
        const VumeterBar& bar = meters.bars[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(bar.i, static_cast<int32_t>(k / 4)) << "columns in the outer loop";
        EXPECT_EQ(bar.j, static_cast<int32_t>(k % 4));
        EXPECT_NEAR(bar.halfWidth * 2.0f, 0.225f, 1e-6f);
        EXPECT_NEAR(bar.halfDepth * 2.0f, 0.225f, 1e-6f);
        EXPECT_NEAR(bar.centre.x, centres[bar.i], 1e-6f);
        EXPECT_EQ(bar.centre.y, 0.0f);
        EXPECT_NEAR(bar.centre.z, centres[bar.j], 1e-6f);
    }
    EXPECT_FLOAT_EQ(meters.heightSum, 3.5f);
    EXPECT_EQ(meters.clock, 0.0f);
}

TEST(fxObjVumeter, ClampsItsBarCountsWhenLayingOutAndKeepsThemStored) {
    struct Case {
        int32_t x, z;
        size_t bars;
    };
    // The totals show each count held to 4 to 32 on its own: 3 x 8 becomes 4 x 8 = 32, and 1000000
    // x 4 becomes 32 x 4 = 128. INT32_MIN checks that the lower bound holds at the type's limit.
    for (const Case& c : {Case{0, -5, 16}, Case{3, 8, 32}, Case{1000000, 4, 128}, Case{INT32_MIN, 1000000, 128}}) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.z);
        Meters m = Made();
        m.meters().NbVumeterX = c.x;
        m.meters().NbVumeterZ = c.z;
        m.effect->SetState(1);
        EXPECT_EQ(m.meters().bars.size(), c.bars);
        EXPECT_EQ(m.meters().NbVumeterX, c.x);
        EXPECT_EQ(m.meters().NbVumeterZ, c.z);
    }
}

TEST(fxObjVumeter, SpaceBetweenOneLeavesNoBars) {
    // A space of 1 leaves a bar no width and 1.5 would make the width negative; both must give an
    // empty list.
    for (float space : {1.0f, 1.5f}) {
        Meters m = Made();
        m.meters().SpaceBetween = space;
        m.effect->SetState(1);
        EXPECT_TRUE(m.meters().bars.empty()) << space;
    }
}

TEST(fxObjVumeter, SumsRectifiedCosinesAlongRowsAndColumns) {
    Meters m = Made();
    const fxObjVumeter& meters = m.meters();
    EXPECT_FLOAT_EQ(meters.WaveLevel(0.0f, 0.0f), 3.5f) << "every wave at a maximum";
    EXPECT_NEAR(meters.WaveLevel(0.1f, 0.0f), 2.9158f, 1e-4f);
    EXPECT_NEAR(meters.WaveLevel(0.0f, 0.1f), 2.9158f, 1e-4f) << "rows and columns alike";
    // A zero period or a zero height adds nothing.
    m.meters().PeriodsX = {0.0f, 0.5f, 0.25f};
    m.meters().HeightsZ = {1.0f, 0.0f, 0.25f};
    // The z waves left give 1 + 0.25 = 1.25 and the two x waves left give 0.75. A division by the
    // zero period would spoil the whole sum.
    EXPECT_FLOAT_EQ(meters.WaveLevel(0.0f, 0.0f), 2.0f);
}

TEST(fxObjVumeter, DrawsALevelThatIsNoNumberOrAnUndefinedPowerAsAFlatTile) {
    struct Case {
        const char* what;
        float level, power, height;
    };
    // The height is the level raised to HeightPow, so 0.5 squared is 0.25. A result that is not
    // finite becomes 0, whether the level brings it in or the power makes it, as -0.5 to the power
    // 0.5 does.
    for (const Case& c : {Case{"level 1", 1.0f, 1.0f, 1.0f}, Case{"squared", 0.5f, 2.0f, 0.25f},
                          Case{"0 / 0 when the heights sum to 0", kNaN, 1.0f, 0.0f},
                          Case{"x / 0", kInf, 1.0f, 0.0f}, Case{"-x / 0", -kInf, 1.0f, 0.0f},
                          Case{"a negative level under a fractional power", -0.5f, 0.5f, 0.0f},
                          Case{"0 under a negative power", 0.0f, -1.0f, 0.0f},
                          Case{"a power that is no number", 0.5f, kNaN, 0.0f}}) {
        SCOPED_TRACE(c.what);
        Meters m = Made();
        m.meters().HeightPow = c.power;
        EXPECT_FLOAT_EQ(m.meters().BarHeight(c.level), c.height);
    }
}
