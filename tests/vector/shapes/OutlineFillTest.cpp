#include "nimbar/vector/shapes/SceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

const glm::vec4 kFront{1, 0, 0, 1};
const glm::vec4 kDepth{0, 0, 1, 1};

// A closed square outline from (x, y), `size` wide, counter-clockwise or
// clockwise, ending on its first point as glyph contours do.
void AddSquare(SceneNode& node, float x, float y, float size, bool counterClockwise, float z = 0.0f) {
    VectorShape* shape = node.AddShape();
    const glm::vec3 ccw[] = {{x, y, z}, {x + size, y, z}, {x + size, y + size, z}, {x, y + size, z}};
    for (int k = 0; k <= 4; ++k) shape->AddPoint(ccw[counterClockwise ? k % 4 : (4 - k) % 4]);
}

// Triangle areas in the xy plane, counter-clockwise ones positive.
std::vector<double> TriangleAreas(const VectorShape& shape) {
    std::vector<double> areas;
    for (size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
        const glm::dvec3 a = shape.points[size_t(shape.indices[i])];
        const glm::dvec3 b = shape.points[size_t(shape.indices[i + 1])];
        const glm::dvec3 c = shape.points[size_t(shape.indices[i + 2])];
        areas.push_back(0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)));
    }
    return areas;
}

double TotalArea(const VectorShape& shape) {
    double total = 0.0;
    for (double area : TriangleAreas(shape)) total += area;
    return total;
}

bool EveryZ(const VectorShape& shape, float z) {
    for (const glm::vec3& p : shape.points)
        if (p.z != z) return false;
    return true;
}

} // namespace

TEST(OutlineFill, FillsRingsAndSideBySideOutlinesCounterClockwiseInOneFront) {
    struct Case {
        const char* name;
        bool outerCounterClockwise;
        bool holeCounterClockwise;
    };
    for (const Case& c : std::initializer_list<Case>{{"as fonts turn them", false, true},
                                                     {"the other way round", true, false},
                                                     {"both the same way", true, true}}) {
        SCOPED_TRACE(c.name);
        SceneNode o; // a square 4 wide with a hole 2 wide
        AddSquare(o, 1, 1, 2, c.holeCounterClockwise);
        AddSquare(o, 0, 0, 4, c.outerCounterClockwise);
        const float outlines = o.TotalLength();
        o.BuildFill(kFront, 0.0f, kDepth);
        ASSERT_EQ(o.shapes.size(), 1u);
        EXPECT_TRUE(o.children.empty());
        const VectorShape& front = *o.shapes[0];
        EXPECT_EQ(front.points.size(), 10u);
        EXPECT_EQ(front.points[0], glm::vec3(0, 0, 0)); // the outer outline first
        EXPECT_NEAR(TotalArea(front), 16.0 - 4.0, 1e-9);
        for (double area : TriangleAreas(front)) EXPECT_GT(area, 0.0);
        EXPECT_EQ(front.mask, kShapeMaskFront);
        EXPECT_EQ(front.GetColor(), kFront);
        EXPECT_EQ(o.TotalLength(), outlines);
    }

    SceneNode colon; // two dots, each its own region
    AddSquare(colon, 0, 0, 1, false);
    AddSquare(colon, 0, 3, 1, false);
    colon.BuildFill(kFront, 0.0f, kDepth);
    const VectorShape& front = *colon.shapes[0];
    ASSERT_EQ(front.indices.size(), 12u);
    EXPECT_EQ(front.points[0], glm::vec3(0, 3, 0)); // the later of equal boxes first
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(front.indices[i] >= 5, i >= 6) << i;
    EXPECT_NEAR(TotalArea(front), 2.0, 1e-9);
}

TEST(OutlineFill, ExtrudesWallsAndABackFaceByTheDepth) {
    struct Case {
        float depth;
        size_t children;
        double frontArea; // negative: the front's winding reversed
    };
    for (const Case& c : std::initializer_list<Case>{{0.0f, 0, 12.0},
                                                     {0.5f, 2, 12.0},
                                                     {-0.5f, 2, -12.0},
                                                     {std::numeric_limits<float>::quiet_NaN(), 0, 12.0}}) {
        SCOPED_TRACE(c.depth);
        SceneNode o;
        AddSquare(o, 0, 0, 4, false, 2.0f);
        AddSquare(o, 1, 1, 2, true, 2.0f);
        const float outlines = o.TotalLength();
        o.BuildFill(kFront, c.depth, kDepth);
        ASSERT_EQ(o.shapes.size(), 1u);
        ASSERT_EQ(o.children.size(), c.children);
        const VectorShape& front = *o.shapes[0];
        EXPECT_TRUE(EveryZ(front, 2.0f));
        EXPECT_NEAR(TotalArea(front), c.frontArea, 1e-9);
        if (c.children == 0) {
            EXPECT_EQ(o.TotalLength(), outlines);
            continue;
        }
        EXPECT_FLOAT_EQ(o.TotalLength(), 3.0f * outlines);
        ASSERT_EQ(o.children[0]->shapes.size(), 1u);
        ASSERT_EQ(o.children[1]->shapes.size(), 1u);
        const VectorShape& walls = *o.children[0]->shapes[0];
        const VectorShape& back = *o.children[1]->shapes[0];
        EXPECT_EQ(walls.mask, kShapeMaskWalls);
        EXPECT_EQ(back.mask, kShapeMaskBack);
        EXPECT_EQ(walls.GetColor(), kDepth);
        EXPECT_EQ(back.GetColor(), kDepth);
        EXPECT_EQ(walls.indices.size(), 2u * 3u * 10u); // two closed outlines of 5 points
        EXPECT_TRUE(EveryZ(back, 2.0f - c.depth));
        EXPECT_NEAR(TotalArea(back), -c.frontArea, 1e-9);
        ASSERT_EQ(walls.points.size(), 20u); // each outline, then its moved copy
        for (size_t k = 0; k < 20; ++k) EXPECT_EQ(walls.points[k].z, k % 10 < 5 ? 2.0f : 2.0f - c.depth) << k;
    }
}

TEST(OutlineFill, AppendExtrusionWallsAClosedLoopAfterWhatTheShapeHeld) {
    VectorShape outline;
    for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(3, 0, 0), glm::vec3(3, 4, 0)}) outline.AddPoint(p);
    VectorShape walls;
    walls.AddPoint({9, 9, 9});
    walls.simplifiedIndices = {0};
    walls.AppendExtrusion(outline, {0, 0, -1});
    EXPECT_EQ(walls.indices, (std::vector<int32_t>{1, 2, 4, 4, 2, 5, 2, 3, 5, 5, 3, 6, 3, 1, 6, 6, 1, 4}));
    ASSERT_EQ(walls.points.size(), 7u);
    EXPECT_EQ(walls.points[6], glm::vec3(3, 4, -1));
    EXPECT_FLOAT_EQ(walls.length, 7.0f);
    EXPECT_TRUE(walls.simplifiedIndices.empty());
    EXPECT_EQ(walls.bounds.min, glm::vec2(0, 0));
    EXPECT_EQ(walls.bounds.max, glm::vec2(9, 9));
    // Walked by the outline's lengths; the moved copy adds none.
    EXPECT_EQ(walls.GetRunningLengths(), (std::vector<float>{0, 0, 3, 7, 7, 7, 7}));
    EXPECT_EQ(walls.PointAtLength(nullptr, 5.0f).position, glm::vec3(3, 2, 0));

    const VectorShape before = walls;
    walls.AppendExtrusion(VectorShape(), {0, 0, -1});
    EXPECT_EQ(walls.points, before.points);
    EXPECT_EQ(walls.indices, before.indices);
    EXPECT_EQ(walls.length, before.length);
}

TEST(OutlineFill, UnusableOutlinesEnterTheFrontWithoutTriangles) {
    SceneNode node;
    VectorShape* line = node.AddShape(); // an outer of two points
    line->AddPoint({0, 0, 0});
    line->AddPoint({5, 5, 0});
    node.BuildFill(kFront, 1.0f, kDepth);
    EXPECT_EQ(node.shapes[0]->points.size(), 2u);
    EXPECT_TRUE(node.shapes[0]->indices.empty());

    SceneNode broken; // a ring with a point that is not a number, beside a good one
    AddSquare(broken, 10, 0, 1, true);
    AddSquare(broken, 0, 0, 2, true);
    broken.shapes[1]->points[2].x = std::numeric_limits<float>::quiet_NaN();
    broken.BuildFill(kFront, 0.0f, kDepth);
    const VectorShape& front = *broken.shapes[0];
    EXPECT_EQ(front.points.size(), 10u);
    EXPECT_NEAR(TotalArea(front), 1.0, 1e-9);

    SceneNode empty;
    empty.BuildFill(kFront, 1.0f, kDepth);
    EXPECT_TRUE(empty.shapes.empty());
    EXPECT_TRUE(empty.children.empty());
}
