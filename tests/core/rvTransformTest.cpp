/*
 * Checks angle wrapping and the matrix path of the transform with exact values. WrapToRange folds
 * by range length, WrapNear folds around a previous angle, and SetMatrix followed by Compose must
 * give back the same matrix.
 */
#include "nimbar/core/rvTransform.h"

#include <glm/ext/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

TEST(rvTransform, WrapToRangeMovesByWholePeriodsIntoTheRange) {
    struct Case {
        float v, lo, hi, out;
    };
    // The upper end is exclusive, so 180 in [-180, 180) becomes -180, and -175 in [-10, 350)
    // becomes -175 + 360 = 185. An empty range such as [3, 3) gives its lower end.
    for (const Case& c : std::initializer_list<Case>{{190, -180, 180, -170},
                                                     {5, 3, 3, 3},
                                                     {-180, -180, 180, -180},
                                                     {180, -180, 180, -180},
                                                     {-175, -10, 350, 185},
                                                     {725, 0, 360, 5},
                                                     {-725, 0, 360, 355},
                                                     {0.5f, 0, 1, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.v << " in [" << c.lo << ", " << c.hi << ")");
        EXPECT_FLOAT_EQ(WrapToRange(c.v, c.lo, c.hi), c.out);
    }
}

TEST(rvTransform, WrapNearStaysWithinHalfATurnOfAFinitePreviousAngle) {
    EXPECT_FLOAT_EQ(WrapNear(-175, 170), 185);
    EXPECT_FLOAT_EQ(WrapNear(10, 710), 730);
    EXPECT_FLOAT_EQ(WrapNear(-175, NAN), -175);
    EXPECT_FLOAT_EQ(WrapNear(-175, INFINITY), -175);
}

TEST(rvTransform, ABareMatrixIsSetAsItIsAndComposesToItself) {
    rvTransform t;
    EXPECT_EQ(t.matrix, glm::mat4(1.0f));
    // The zero x scale makes the matrix singular, so it could not be rebuilt from a decomposition
    // that needs its inverse.
    const glm::mat4 m = glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(0, 2, 3)), glm::vec3(1, 2, 3));
    t.SetMatrix(m, true);
    t.Compose();
    EXPECT_EQ(t.matrix, m);
}
