/*
 * Checks how BuildFill turns a node's closed outlines into one triangulated front shape and, with
 * a depth, into walls and a back face as child nodes. Most tests add outlines, build the fill and
 * compare the signed triangle areas with areas worked out by hand. The harder cases also sample
 * points over the outlines' box and compare the triangles around each point with a winding count
 * made independently from the rings. BuildFill replaces the node's outlines, so whatever a test
 * needs of them, such as their lengths or rings, has to be taken before the call.
 */
#include "nimbar/vector/shapes/SceneNode.h"

#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"
#include "platform/TrueTypeFont.h"
#include "support/FontBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// The two colours differ so that a wall or back face painted with the front's colour is noticed.
const glm::vec4 kFront{1, 0, 0, 1};
const glm::vec4 kDepth{0, 0, 1, 1};

// A closed square outline from (x, y), `size` wide, counter-clockwise or
// clockwise, ending on its first point as glyph contours do.
void AddSquare(SceneNode& node, float x, float y, float size, bool counterClockwise, float z = 0.0f) {
    VectorShape* shape = node.AddShape();
    const glm::vec3 ccw[] = {{x, y, z}, {x + size, y, z}, {x + size, y + size, z}, {x, y + size, z}};
    // Counter-clockwise the corners run 0, 1, 2, 3, 0 and clockwise 0, 3, 2, 1, 0. Both ways start
    // and end at (x, y) and give five points.
    for (int k = 0; k <= 4; ++k) shape->AddPoint(ccw[counterClockwise ? k % 4 : (4 - k) % 4]);
}

// Triangle areas in the xy plane, counter-clockwise ones positive.
std::vector<double> TriangleAreas(const VectorShape& shape) {
    std::vector<double> areas;
    // Testing i + 2 against the size avoids subtracting from an unsigned size, which would wrap
    // around for a shape without indices.
    for (size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
        const glm::dvec3 a = shape.points[size_t(shape.indices[i])];
        const glm::dvec3 b = shape.points[size_t(shape.indices[i + 1])];
        const glm::dvec3 c = shape.points[size_t(shape.indices[i + 2])];
        // Half the cross product of two edges, worked out in double so that the sums can be held
        // to a tolerance of 1e-9.
        areas.push_back(0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)));
    }
    return areas;
}

// The sum is signed: a triangle turned the wrong way takes away from it, and overlapping triangles
// count twice.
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

using Ring = std::vector<glm::dvec2>;

// The ring leaves out the closing point, which AddRings adds. Reversing makes it clockwise and
// moves its start to (x0, y1).
Ring Rect(double x0, double y0, double x1, double y1, bool counterClockwise = true) {
    Ring ring{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!counterClockwise) std::reverse(ring.begin(), ring.end());
    return ring;
}

// Each ring as an outline that ends on its first point, as glyph contours do.
void AddRings(SceneNode& node, const std::vector<Ring>& rings) {
    for (const Ring& ring : rings) {
        VectorShape* shape = node.AddShape();
        for (size_t k = 0; k <= ring.size(); ++k) {
            const glm::dvec2& p = ring[k % ring.size()];
            shape->AddPoint({p.x, p.y, 0.0});
        }
    }
}

// Call this before BuildFill. Unlike the rings from Rect, these keep the repeated closing point,
// so their last edge has length 0, which the helpers below have to bear.
std::vector<Ring> RingsOf(const SceneNode& node) {
    std::vector<Ring> rings;
    for (const auto& shape : node.shapes) {
        Ring& ring = rings.emplace_back();
        for (const glm::vec3& p : shape->points) ring.emplace_back(p.x, p.y);
    }
    return rings;
}

// The winding number of the rings around p, and how many of them p crosses
// into (for even-odd).
void WindAround(const std::vector<Ring>& rings, const glm::dvec2& p, int& winding, int& crossings) {
    winding = crossings = 0;
    for (const Ring& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const glm::dvec2& a = ring[i];
            const glm::dvec2& b = ring[(i + 1) % ring.size()];
            // Counts edges crossed by a ray from p towards larger x. Because one end is tested
            // with "less or equal" on both sides, a corner exactly on the ray counts for only one
            // of two edges that pass through it. Level edges and edges of length 0 are skipped
            // here, so the division below never has a divisor of 0.
            if ((a.y <= p.y) == (b.y <= p.y)) continue;
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x <= p.x) continue;
            // An edge going up counts +1, one going down -1. For p = (2, 2) in a counter-clockwise
            // square from 0 to 4, only the right edge lies beyond p and goes up, so the winding is
            // 1.
            winding += b.y > a.y ? 1 : -1;
            ++crossings;
        }
    }
}

bool NearAnEdge(const std::vector<Ring>& rings, const glm::dvec2& p, double distance) {
    for (const Ring& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const glm::dvec2 a = ring[i], d = ring[(i + 1) % ring.size()] - a;
            // The projection of p is held within the edge, so past its ends the distance is to a
            // corner. An edge of length 0 is treated as the point a.
            const double t = glm::dot(d, d) > 0.0 ? glm::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0, 1.0) : 0.0;
            if (glm::length(a + t * d - p) < distance) return true;
        }
    }
    return false;
}

// How many of the shape's triangles hold p.
int TrianglesAround(const VectorShape& shape, const glm::dvec2& p) {
    int count = 0;
    for (size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
        const glm::dvec2 a = glm::dvec2(shape.points[size_t(shape.indices[i])]);
        const glm::dvec2 b = glm::dvec2(shape.points[size_t(shape.indices[i + 1])]);
        const glm::dvec2 c = glm::dvec2(shape.points[size_t(shape.indices[i + 2])]);
        const auto side = [&](glm::dvec2 u, glm::dvec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        const double s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        // Either turning direction is accepted, because direction is checked through the areas.
        // Points on an edge count as inside, so a point on an edge shared by two triangles would
        // be counted twice.
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) ++count;
    }
    return count;
}

// On a grid of sample points over the rings' box (those near an edge left
// out): exactly one triangle of the front holds each point the rule fills,
// none holds any other point.
void ExpectFillFollowsTheRule(const std::vector<Ring>& rings, const VectorShape& front, OutlineFillRule rule,
                              int steps = 64) {
    glm::dvec2 lo(INFINITY), hi(-INFINITY);
    for (const Ring& ring : rings)
        for (const glm::dvec2& p : ring) lo = glm::min(lo, p), hi = glm::max(hi, p);
    const glm::dvec2 step = (hi - lo) / double(steps);
    int wrong = 0;
    for (int j = 0; j <= steps; ++j) {
        for (int i = 0; i <= steps; ++i) {
            // The uneven offsets keep samples off corners and edges that lie on round coordinates.
            // At the last index the sample falls just beyond the box, so points outside are tested
            // as well.
            const glm::dvec2 p = lo + glm::dvec2(i + 0.37, j + 0.61) * step;
            // The margin is a thousandth of the box's width plus height, 0.016 for a box of 10 x
            // 6. So close to an edge, rounding could decide the answer.
            if (NearAnEdge(rings, p, 1e-3 * (hi.x - lo.x + hi.y - lo.y))) continue;
            int winding = 0, crossings = 0;
            WindAround(rings, p, winding, crossings);
            const bool filled = rule == OutlineFillRule_EvenOdd ? crossings % 2 == 1 : winding != 0;
            const int held = TrianglesAround(front, p);
            // Every wrong point is counted, but only the first five are described, to keep the
            // output of a broken fill readable.
            if (held != (filled ? 1 : 0) && ++wrong <= 5)
                ADD_FAILURE() << "at (" << p.x << ", " << p.y << "): " << held << " triangles, filled " << filled;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(OutlineFill, FillsWhatTheRuleFillsHoweverTheOutlinesNest) {
    // A battery: a case, its hollow and two bars standing in the hollow.
    const std::vector<Ring> battery{Rect(0, 0, 10, 6), Rect(1, 1, 9, 5, false), Rect(2, 2, 4, 4), Rect(5, 2, 7, 4)};
    // A C whose box holds a square that sits in its opening, outside it.
    const std::vector<Ring> cAndSquare{
        {{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 7}, {10, 7}, {10, 10}, {0, 10}}, Rect(5, 4, 8, 6)};
    struct Case {
        const char* what;
        std::vector<Ring> rings;
        OutlineFillRule rule;
        double area;
    };
    // The areas are sums by hand: the battery is 60 for the case, less 32 for the hollow, plus 4
    // for each bar. The C covers 100 less its opening of 7 x 4, which is 72, and the square in the
    // opening adds 6. The last case lists its rings out of order, so nesting cannot be taken from
    // the order in which they were added.
    for (const Case& c : std::initializer_list<Case>{
             {"islands in a hole, even-odd", battery, OutlineFillRule_EvenOdd, 60.0 - 32.0 + 8.0},
             {"islands in a hole, nonzero", battery, OutlineFillRule_NonZero, 60.0 - 32.0 + 8.0},
             {"islands in a hole all turning one way, even-odd",
              {Rect(0, 0, 10, 6), Rect(1, 1, 9, 5), Rect(2, 2, 4, 4), Rect(5, 2, 7, 4)},
              OutlineFillRule_EvenOdd,
              36.0},
             {"a box inside the box but outside the outline", cAndSquare, OutlineFillRule_NonZero, 72.0 + 6.0},
             {"a box inside the box but outside the outline, even-odd", cAndSquare, OutlineFillRule_EvenOdd, 78.0},
             {"an inner ring turning the same way, nonzero", {Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)},
              OutlineFillRule_NonZero, 16.0},
             {"an inner ring turning the same way, even-odd", {Rect(0, 0, 4, 4), Rect(1, 1, 3, 3)},
              OutlineFillRule_EvenOdd, 12.0},
             {"an inner ring turning the other way, nonzero", {Rect(0, 0, 4, 4), Rect(1, 1, 3, 3, false)},
              OutlineFillRule_NonZero, 12.0},
             {"rings touching at a corner", {Rect(0, 0, 4, 4), Rect(0, 0, 2, 2, false)}, OutlineFillRule_NonZero,
              12.0},
             {"three rings inside each other, even-odd",
              {Rect(4, 4, 6, 6), Rect(0, 0, 10, 10), Rect(2, 2, 8, 8)},
              OutlineFillRule_EvenOdd,
              100.0 - 36.0 + 4.0}}) {
        SCOPED_TRACE(c.what);
        SceneNode node;
        AddRings(node, c.rings);
        size_t points = 0;
        for (const auto& shape : node.shapes) points += shape->points.size();
        const float outlines = node.TotalLength();
        node.BuildFill(kFront, 0.0f, kDepth, c.rule);
        ASSERT_EQ(node.shapes.size(), 1u);
        const VectorShape& front = *node.shapes[0];
        EXPECT_EQ(front.points.size(), points); // each outline once
        EXPECT_FLOAT_EQ(node.TotalLength(), outlines);
        EXPECT_NEAR(TotalArea(front), c.area, 1e-9);
        for (double area : TriangleAreas(front)) EXPECT_GE(area, 0.0);
        // The area alone is not enough: a gap and an overlap of equal size would cancel out.
        ExpectFillFollowsTheRule(c.rings, front, c.rule);
    }
}

TEST(OutlineFill, NestsManySmallOutlinesAgainstALongOne) {
    // A disc of 256 points with 36 square holes, and squares in the corners
    // of its box but outside it: the disc is asked about so often that its
    // edges are sorted into bands for the tests.
    Ring disc;
    for (int k = 0; k < 256; ++k) {
        const double angle = k * 2.0 * std::numbers::pi / 256.0;
        disc.emplace_back(10.0 * std::cos(angle), 10.0 * std::sin(angle));
    }
    std::vector<Ring> rings{disc};
    // The holes are 1 wide and reach to 5.5 on each axis, so their farthest corner is about 7.8
    // from the centre and well within the radius of 10.
    for (int y = -3; y < 3; ++y)
        for (int x = -3; x < 3; ++x) rings.push_back(Rect(x * 2.0 + 0.5, y * 2.0 + 0.5, x * 2.0 + 1.5, y * 2.0 + 1.5, false));
    // The corner of each square nearest the centre is at 8.8 on both axes, about 12.4 away. The
    // squares are therefore outside the disc, though within its box.
    for (const double corner : {-9.8, 8.8}) rings.push_back(Rect(corner, corner, corner + 1.0, corner + 1.0));
    for (const OutlineFillRule rule : {OutlineFillRule_NonZero, OutlineFillRule_EvenOdd}) {
        SCOPED_TRACE(rule);
        SceneNode node;
        AddRings(node, rings);
        node.BuildFill(kFront, 0.0f, kDepth, rule);
        // A coarser grid than the default, since each sample is compared with more than 400 edges
        // and with all triangles.
        ExpectFillFollowsTheRule(rings, *node.shapes[0], rule, 40);
    }
}

TEST(OutlineFill, KeepsTheDotOfTheDottedZero) {
    VectorFont font("mono", platform::TrueTypeFont::Load(ScreenFontBytes()));
    ASSERT_FALSE(font.IsStrokeFont());
    VectorTextStyle style;
    style.text = "0";
    style.size = 100.0f;
    SceneNode text;
    VectorFont::BuildOutlineText(&font, style, text, glm::vec4(1.0f));
    ASSERT_EQ(text.children.size(), 1u);
    SceneNode& glyph = *text.children[0];
    // Copied now, because the fill replaces the glyph's outlines with the front.
    const std::vector<Ring> rings = RingsOf(glyph);
    ASSERT_GE(rings.size(), 3u); // the outer edge, the hollow and the dot
    glyph.BuildFill(kFront, 0.0f, kDepth);
    // No rule was passed to BuildFill, so this also fixes that its default fills as nonzero does.
    ExpectFillFollowsTheRule(rings, *glyph.shapes[0], OutlineFillRule_NonZero);
}

TEST(OutlineFill, FillsRingsAndSideBySideOutlinesCounterClockwiseInOneFront) {
    struct Case {
        const char* name;
        bool outerCounterClockwise;
        bool holeCounterClockwise;
    };
    for (const Case& c : std::initializer_list<Case>{{"as fonts turn them", false, true},
                                                     {"the other way round", true, false}}) {
        SCOPED_TRACE(c.name);
        SceneNode o; // a square 4 wide with a hole 2 wide
        // The hole is added before the outer outline, so the front can begin with the outer one
        // only if the outlines are sorted.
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
    // Each closed outline has five points, so the first region's six indices stay below 5 and the
    // second region's six start from 5.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(front.indices[i] >= 5, i >= 6) << i;
    EXPECT_NEAR(TotalArea(front), 2.0, 1e-9);
}

TEST(OutlineFill, ExtrudesWallsAndABackFaceByTheDepth) {
    struct Case {
        float depth;
        size_t children;
        double frontArea; // negative: the front's winding reversed
    };
    // A depth of NaN acts like 0 and adds no children. A negative depth puts the back face on the
    // other side of the front, so both faces turn round and their areas change sign.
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
        // The front, the walls and the back each count the outlines once. The moved copy within
        // the walls adds no length.
        EXPECT_FLOAT_EQ(o.TotalLength(), 3.0f * outlines);
        ASSERT_EQ(o.children[0]->shapes.size(), 1u);
        ASSERT_EQ(o.children[1]->shapes.size(), 1u);
        const VectorShape& walls = *o.children[0]->shapes[0];
        const VectorShape& back = *o.children[1]->shapes[0];
        EXPECT_EQ(walls.mask, kShapeMaskWalls);
        EXPECT_EQ(back.mask, kShapeMaskBack);
        EXPECT_EQ(walls.GetColor(), kDepth);
        EXPECT_EQ(back.GetColor(), kDepth);
        // Each of the ten points starts a quad of two triangles to the next point of its outline,
        // including one from the last point back to the first.
        EXPECT_EQ(walls.indices.size(), 2u * 3u * 10u); // two closed outlines of 5 points
        EXPECT_TRUE(EveryZ(back, 2.0f - c.depth));
        // The back looks away from the front, so its triangles turn the opposite way and the two
        // areas cancel.
        EXPECT_NEAR(TotalArea(back), -c.frontArea, 1e-9);
        ASSERT_EQ(walls.points.size(), 20u); // each outline, then its moved copy
        for (size_t k = 0; k < 20; ++k) EXPECT_EQ(walls.points[k].z, k % 10 < 5 ? 2.0f : 2.0f - c.depth) << k;
    }
}

TEST(OutlineFill, AppendExtrusionWallsAClosedLoopAfterWhatTheShapeHeld) {
    VectorShape outline;
    for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(3, 0, 0), glm::vec3(3, 4, 0)}) outline.AddPoint(p);
    VectorShape walls;
    // A point already in the shape shifts the new indices by one, which shows whether they are
    // counted from the right start.
    walls.AddPoint({9, 9, 9});
    // This has to be cleared by the call, since it no longer describes the shape once points are
    // added.
    walls.simplifiedIndices = {0};
    walls.AppendExtrusion(outline, {0, 0, -1});
    // Points 1 to 3 are the outline and 4 to 6 its moved copy. The side from 1 to 2 gives the
    // triangles 1, 2, 4 and 4, 2, 5. The last six indices close the loop from 3 back to 1,
    // although the outline does not repeat its first point.
    EXPECT_EQ(walls.indices, (std::vector<int32_t>{1, 2, 4, 4, 2, 5, 2, 3, 5, 5, 3, 6, 3, 1, 6, 6, 1, 4}));
    ASSERT_EQ(walls.points.size(), 7u);
    EXPECT_EQ(walls.points[6], glm::vec3(3, 4, -1));
    // The sides 3 and 4 count. The closing side of 5 and the jump from the earlier point at (9, 9,
    // 9) do not.
    EXPECT_FLOAT_EQ(walls.length, 7.0f);
    EXPECT_TRUE(walls.simplifiedIndices.empty());
    EXPECT_EQ(walls.bounds.min, glm::vec2(0, 0));
    EXPECT_EQ(walls.bounds.max, glm::vec2(9, 9));
    // Walked by the outline's lengths; the moved copy adds none.
    EXPECT_EQ(walls.GetRunningLengths(), (std::vector<float>{0, 0, 3, 7, 7, 7, 7}));
    // A length of 5 is 2 beyond the corner (3, 0, 0), which lies at 3, and so lands at y = 2 on
    // the side going up.
    EXPECT_EQ(walls.PointAtLength(nullptr, 5.0f).position, glm::vec3(3, 2, 0));

    const VectorShape before = walls;
    // An outline without points must leave the shape as it was.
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
    // The third corner is spoiled, not the shared first and last point, so the ring still closes
    // on itself.
    broken.shapes[1]->points[2].x = std::numeric_limits<float>::quiet_NaN();
    broken.BuildFill(kFront, 0.0f, kDepth);
    const VectorShape& front = *broken.shapes[0];
    EXPECT_EQ(front.points.size(), 10u);
    // Only the good square of side 1 is filled. A triangle using the spoiled point would make the
    // sum NaN, which fails this check too.
    EXPECT_NEAR(TotalArea(front), 1.0, 1e-9);

    SceneNode empty;
    // Even with a depth, a node without outlines gets neither a front nor children.
    empty.BuildFill(kFront, 1.0f, kDepth);
    EXPECT_TRUE(empty.shapes.empty());
    EXPECT_TRUE(empty.children.empty());
}
