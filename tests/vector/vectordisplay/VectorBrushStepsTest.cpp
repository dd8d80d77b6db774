// When lines and dots may leave gamma and fog out of their brush.
#include "nimbar/vector/vectordisplay/VectorBrushSteps.h"

#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The other vertex fields keep their defaults, so the points below differ only in position and
// flags.
VectorVertex PointAt(float x, float y, float z, int32_t flags = 0) {
    VectorVertex v;
    v.position = {x, y, z};
    v.flags = flags;
    return v;
}

} // namespace

TEST(VectorBrushSteps, PointsAreMeasuredUnlessOneLeavesItsDepthOrIsNotANumber) {
    // Flag 8 on the third point is outside the mask passed in, so the box stays bounded. That
    // point also widens nothing: x runs -1 to 3, y -4 to 2 and z -0.25 to 0.5 from the first two
    // alone.
    const std::vector<VectorVertex> points = {PointAt(-1, 2, 0.5f), PointAt(3, -4, -0.25f), PointAt(0, 0, 0, 8)};
    const VectorPointBounds box = MeasureVectorPoints(points, PTF_PROJECTED_ON_PLAN);
    EXPECT_TRUE(box.bounded);
    EXPECT_EQ(box.low, glm::vec3(-1, -4, -0.25f));
    EXPECT_EQ(box.high, glm::vec3(3, 2, 0.5f));
    // With fog on, CanFogReach takes an unbounded box as reached, so an empty list errs towards
    // keeping fog.
    EXPECT_FALSE(MeasureVectorPoints({}, 0).bounded);
    EXPECT_FALSE(
        MeasureVectorPoints(std::vector<VectorVertex>{PointAt(0, 0, 0), PointAt(0, 0, 1, PTF_PROJECTED_ON_PLAN)},
                            PTF_PROJECTED_ON_PLAN)
            .bounded);
    // The mask is 0, so the coordinate alone unbounds the box. NaN fails every ordered comparison,
    // so a plain minimum and maximum could pass over it unnoticed.
    EXPECT_FALSE(MeasureVectorPoints(std::vector<VectorVertex>{PointAt(0, 0, 0), PointAt(0, kNaN, 0)}, 0).bounded);
    EXPECT_FALSE(MeasureVectorPoints(std::vector<VectorVertex>{PointAt(kInf, 0, 0)}, 0).bounded);
}

// Identity camera: a point's fog distance is 0.5 x (z + 1); the box's z
// runs -1 .. 0, so the farthest is 0.5.
TEST(VectorBrushSteps, FogReachesOnlyPastZminOrWhenNothingBoundsIt) {
    VectorPointBounds box;
    box.low = {-1, -1, -1};
    box.high = {1, 1, 0};
    box.bounded = true;
    VectorPointBounds unbounded = box;
    unbounded.bounded = false;
    struct Case {
        const char* name;
        int mask;
        glm::vec2 range;
        float power;
        // Held by reference, so both boxes must outlive the table.
        const VectorPointBounds& bounds;
        bool reaches;
    };
    // Zmin 0.6 lies past the farthest distance 0.5, 0.4 does not, and equality counts as reached.
    // The unbounded, infinite Zmax and NaN power rows keep Zmin at 0.6, which gives false with
    // ordinary values, so their true comes from the one odd input.
    for (const Case& c : std::initializer_list<Case>{
             {"off", FogMask_None, {0.0f, 1.0f}, 3.0f, box, false},
             {"Zmin beyond the box", FogMask_RGBA, {0.6f, 1.0f}, 3.0f, box, false},
             {"Zmin inside the box", FogMask_RGBA, {0.4f, 1.0f}, 3.0f, box, true},
             {"Zmin at the farthest point", FogMask_A, {0.5f, 1.0f}, 3.0f, box, true},
             {"unbounded", FogMask_RGB, {0.6f, 1.0f}, 3.0f, unbounded, true},
             {"Zmin not a number", FogMask_RGB, {kNaN, 1.0f}, 3.0f, box, true},
             {"Zmax infinite", FogMask_RGB, {0.6f, kInf}, 3.0f, box, true},
             {"power not a number", FogMask_RGB, {0.6f, 1.0f}, kNaN, box, true}}) {
        SCOPED_TRACE(c.name);
        VectorDisplayParams params;
        params.fogMask = c.mask;
        params.fogZMinMax = c.range;
        params.fogPower = c.power;
        EXPECT_EQ(CanFogReach(c.bounds, glm::mat4(1.0f), params), c.reaches);
    }
}

TEST(VectorBrushSteps, StepsKeepGammaUnlessItIsOneAndFogWhereItReaches) {
    VectorDisplayParams params;
    params.colorGamma = 1.0f;
    EXPECT_EQ(GetBrushSteps(params, false), 0);
    EXPECT_EQ(GetBrushSteps(params, true), VectorBrushStep_Fog);
    params.colorGamma = 2.2f;
    EXPECT_EQ(GetBrushSteps(params, false), VectorBrushStep_Gamma);
    // NaN does not count as 1, so gamma stays in.
    params.colorGamma = kNaN;
    EXPECT_EQ(GetBrushSteps(params, true), VectorBrushStep_All);
    // The defines name the steps left out, so the full set gives an empty string. Gamma's line
    // comes before fog's, and the text must match exactly.
    EXPECT_EQ(GetBrushStepDefines(VectorBrushStep_All), "");
    EXPECT_EQ(GetBrushStepDefines(VectorBrushStep_Fog), "#define VECTOR_BRUSH_NO_GAMMA\n");
    EXPECT_EQ(GetBrushStepDefines(0), "#define VECTOR_BRUSH_NO_GAMMA\n#define VECTOR_BRUSH_NO_FOG\n");
}
