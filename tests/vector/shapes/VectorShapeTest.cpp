/*
 * Checks a single shape, which is a polyline, or a set of triangles once it has indices. Adding
 * points keeps a length and a 2-D box up to date, and these stored lengths drive partial drawing
 * and sampling, also after another shape is appended. Lines go to the display as a strip between
 * two markers, with colour and thickness in the pen, while triangles carry theirs in their
 * vertices. Simplifying stores a list of kept point indices, which appending discards.
 */
#include "nimbar/vector/shapes/VectorShape.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/NonFinite.h"
#include "support/VectorShapeChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// The flag bits of an alpha code.
int32_t AlphaCode(uint32_t code) { return static_cast<int32_t>(code << 16); }

// Uses AddPoint because it maintains the length and the box along with the points; filling the
// vector directly would leave both behind.
VectorShape Polyline(std::initializer_list<glm::vec3> points) {
    VectorShape shape;
    for (const glm::vec3& p : points) shape.AddPoint(p);
    return shape;
}

// An L: 3 along x, then 4 along y (length 7).
VectorShape Ell() { return Polyline({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}); }

VectorShape Triangle(float alpha, float thickness = 0.3f) {
    VectorShape shape = Polyline({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Having indices is what makes this a filled shape: drawing it adds no strip vertices, and
    // simplifying leaves it alone.
    shape.indices = {0, 1, 2};
    shape.color = {0.25f, 0.5f, 0.75f, alpha};
    shape.thickness = thickness;
    return shape;
}

} // namespace

TEST(VectorShape, KeepsItsLengthAndBoxAsPointsAreAppended) {
    VectorShape shape;
    // A new box is empty, which differs from the box of one point: there min equals max and the
    // box counts as filled.
    EXPECT_TRUE(shape.bounds.IsEmpty());
    EXPECT_EQ(shape.length, 0.0f);
    shape.AddPoint({2, -1, 5});
    EXPECT_EQ(shape.bounds.min, glm::vec2(2, -1));
    EXPECT_EQ(shape.bounds.max, glm::vec2(2, -1));
    EXPECT_EQ(shape.length, 0.0f);
    shape.AddPoint({4, 2, 11}); // (2, 3, 6): 7 in 3-D
    EXPECT_FLOAT_EQ(shape.length, 7.0f);
    EXPECT_EQ(shape.bounds.min, glm::vec2(2, -1));
    EXPECT_EQ(shape.bounds.max, glm::vec2(4, 2));
    // There is one running length per point, starting at 0 and ending at the shape's length.
    EXPECT_EQ(shape.GetRunningLengths(), (std::vector<float>{0.0f, shape.length}));
}

TEST(VectorShape, AppendShiftsIndicesAndMergesBoxesLeavingEmptyOnesOut) {
    const VectorShape empty;
    VectorShape ell = Ell();
    // Kept indices describe the points before the append, so they are dropped, even when the
    // appended shape turns out to have no points.
    ell.simplifiedIndices = {0, 2};
    ell.Append(empty);
    EXPECT_EQ(ell.bounds.min, glm::vec2(0, 0));
    EXPECT_EQ(ell.bounds.max, glm::vec2(3, 4));
    EXPECT_TRUE(ell.simplifiedIndices.empty());

    // The opposite direction: an empty box takes over the other one as it is, without its own
    // corners mixing in.
    VectorShape into;
    into.Append(ell);
    EXPECT_EQ(into.bounds.min, ell.bounds.min);
    EXPECT_EQ(into.bounds.max, ell.bounds.max);

    VectorShape triangles = Triangle(1.0f);
    VectorShape far = Polyline({{10, -2, 0}, {11, -1, 0}});
    // The triangle has three points already, so these indices are shifted by 3 and become 4, 3, 4.
    far.indices = {1, 0, 1};
    triangles.Append(far);
    EXPECT_EQ(triangles.indices, (std::vector<int32_t>{0, 1, 2, 4, 3, 4}));
    EXPECT_EQ(triangles.points.size(), 5u);
    // The triangle's two segments give 1 + sqrt(2) and the appended line sqrt(2). The gap between
    // the two shapes is not counted.
    EXPECT_FLOAT_EQ(triangles.length, 1.0f + 2.0f * std::sqrt(2.0f));
    EXPECT_EQ(triangles.bounds.min, glm::vec2(0, -2));
    EXPECT_EQ(triangles.bounds.max, glm::vec2(11, 1));
}

// A line ignores its alpha and replaces a negative thickness by 0.5, while a triangle keeps both
// as given. The alpha code runs opposite to alpha: 0 is opaque, 32768 is half and 0xffff is clear.
// Alpha outside 0 to 1 is clamped, and NaN ends up clear.
TEST(VectorShape, DrawsPolylinesOpaqueAndTrianglesWithTheirAlphaAndThickness) {
    struct Case {
        const char* name;
        VectorShape shape;
        // Counts the markers too: the three points of the L give 5.
        int stripVertices;
        float penAlpha;
        // Triangle rows expect 0.5 here although the shape has 0.3 or -2, because their thickness
        // does not go through the pen. The row with one point expects 0.3: the pen is set even
        // though no vertex follows.
        float penThickness;
        int32_t triangleFlags; // of every corner; 0 when no triangle
        float triangleThickness;
    };
    VectorShape faint = Ell();
    faint.color.a = 0.0f;
    VectorShape thin = Ell();
    thin.thickness = -2.0f;
    for (const Case& c : std::initializer_list<Case>{
             {"alpha 0 lines are opaque", faint, 5, 1.0f, 0.3f, 0, 0.0f},
             {"a negative thickness draws lines 0.5 thick", thin, 5, 1.0f, 0.5f, 0, 0.0f},
             {"a half transparent triangle", Triangle(0.5f), 0, 1.0f, 0.5f, 36 | AlphaCode(32768), 0.3f},
             {"a triangle keeps a negative thickness", Triangle(1.0f, -2.0f), 0, 1.0f, 0.5f, 36, -2.0f},
             {"alpha above 1 is opaque", Triangle(1.2f), 0, 1.0f, 0.5f, 36, 0.3f},
             {"alpha below 0 is clear", Triangle(-0.5f), 0, 1.0f, 0.5f, 36 | AlphaCode(0xffff), 0.3f},
             {"alpha NaN is clear", Triangle(kNaN), 0, 1.0f, 0.5f, 36 | AlphaCode(0xffff), 0.3f},
             {"one point draws nothing", Polyline({{1, 1, 1}}), 0, 1.0f, 0.3f, 0, 0.0f}}) {
        SCOPED_TRACE(c.name);
        VectorDisplay display;
        c.shape.Draw(display, nullptr);
        EXPECT_EQ(display.drawList.strips.count, c.stripVertices);
        EXPECT_EQ(display.params.penColor.a, c.penAlpha);
        EXPECT_EQ(display.params.penThickness, c.penThickness);
        // A drawn triangle has nonzero flags in each of these rows, so 0 can stand for no
        // triangle.
        ASSERT_EQ(display.drawList.triangles.count, c.triangleFlags ? 1 : 0);
        for (const VectorTriangle& t : display.drawList.triangles)
            for (const VectorVertex& v : t.v) {
                EXPECT_EQ(v.flags, c.triangleFlags);
                EXPECT_EQ(v.thickness, c.triangleThickness);
                EXPECT_EQ(v.color, glm::vec3(0.25f, 0.5f, 0.75f));
            }
    }
}

// Five indices hold one full triple, and the last two are ignored. Corners follow the index order:
// index 2 is (0, 1, 0), which the transform moves to (10, 21, 30).
TEST(VectorShape, DrawsEveryCompleteTripleOfIndicesThroughTheTransform) {
    VectorShape shape = Triangle(1.0f);
    shape.indices = {2, 1, 0, 0, 1}; // a trailing incomplete triple
    rvTransform move;
    move.matrix[3] = {10, 20, 30, 1};
    VectorDisplay display;
    shape.Draw(display, &move);
    ASSERT_EQ(display.drawList.triangles.count, 1);
    const VectorTriangle& t = display.drawList.triangles.items[0];
    EXPECT_EQ(t.v[0].position, glm::vec3(10, 21, 30));
    EXPECT_EQ(t.v[1].position, glm::vec3(11, 20, 30));
    EXPECT_EQ(t.v[2].position, glm::vec3(10, 20, 30));
}

// The two ends are always kept, and a point between them stays when its distance from the line
// joining the ends exceeds epsilon; each part is then treated the same way. A point exactly on the
// line has distance 0, so a truly negative epsilon would keep it, which is why such values act as
// 0.
TEST(VectorShape, SimplifyKeepsTheCornersAndTakesAnEpsilonBelowZeroAsZero) {
    VectorShape line;
    for (int i = 0; i < 10; ++i) line.AddPoint({float(i), float(2 * i), 0});
    VectorShape zigzag = Polyline({{0, 0, 0}, {1, 0.1f, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}});
    // A span without interior points, and a span whose ends meet.
    VectorShape repeated = Polyline({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}});
    // The ends meet and give no line to measure from, so distance from the start is used: 1 for
    // the second point and about 1.41 for the third. An epsilon of 1.2 keeps the third and 1.5
    // keeps neither.
    VectorShape loop = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    struct Case {
        const char* name;
        // Rows share and change the same shapes, so each call has to replace the earlier result.
        // The zigzag goes from four kept points back to five.
        VectorShape& shape;
        float epsilon;
        std::vector<int32_t> kept;
    };
    for (const Case& c : std::initializer_list<Case>{{"a straight line at 0", line, 0.0f, {0, 9}},
                                                     {"a straight line below 0", line, -1.0f, {0, 9}},
                                                     {"a straight line at NaN", line, kNaN, {0, 9}},
                                                     {"a small bend within epsilon", zigzag, 0.5f, {0, 2, 3, 4}},
                                                     {"every bend at 0", zigzag, 0.0f, {0, 1, 2, 3, 4}},
                                                     {"one point at 0", repeated, 0.0f, {0, 2}},
                                                     {"repeated points below 0", repeated, -0.5f, {0, 2}},
                                                     {"a loop by the distance from its start", loop, 1.2f, {0, 2, 3}},
                                                     {"a loop within epsilon", loop, 1.5f, {0, 3}}}) {
        SCOPED_TRACE(c.name);
        c.shape.Simplify(c.epsilon);
        EXPECT_EQ(c.shape.simplifiedIndices, c.kept);
    }

    VectorShape triangles = Triangle(1.0f);
    // Not a valid index for three points; it just marks the list, so any rewrite by Simplify would
    // show.
    triangles.simplifiedIndices = {7};
    triangles.Simplify(0.0f);
    EXPECT_EQ(triangles.simplifiedIndices, std::vector<int32_t>{7});
}

TEST(VectorShape, DrawsTheRangeBetweenTwoLengths) {
    struct Case {
        const char* name;
        float from, to;
        std::vector<glm::vec3> strip; // the points between the markers
    };
    const VectorShape ell = Ell();
    // Cut points are interpolated: 5 is 2 into the second segment, which gives (3, 2, 0). A start
    // at exactly 3 is still cut from the first segment, at its end, so that corner appears twice.
    // An end past the last point is clamped, while a start past it, or an empty, reversed or NaN
    // range, draws nothing.
    for (const Case& c : std::initializer_list<Case>{
             {"whole", 0.0f, 7.0f, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}},
             {"up to the middle of the second segment", 0.0f, 5.0f, {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}}},
             {"within one segment", 1.0f, 2.0f, {{1, 0, 0}, {2, 0, 0}}},
             {"from a point onwards", 3.0f, 7.0f, {{3, 0, 0}, {3, 0, 0}, {3, 4, 0}}},
             {"an end beyond the last point", 4.0f, 100.0f, {{3, 1, 0}, {3, 4, 0}}},
             {"a start beyond the last point", 8.0f, 9.0f, {}},
             {"an empty range", 2.0f, 2.0f, {}},
             {"a reversed range", 5.0f, 1.0f, {}},
             {"a NaN range", kNaN, 2.0f, {}}}) {
        SCOPED_TRACE(c.name);
        VectorDisplay display;
        ell.DrawPartial(display, nullptr, c.from, c.to);
        EXPECT_EQ(StripPoints(display), c.strip);
    }

    VectorDisplay whole, part;
    ell.Draw(whole, nullptr);
    ell.DrawPartial(part, nullptr, 0.0f, ell.length);
    EXPECT_EQ(StripPoints(whole), StripPoints(part));
    // Compares the raw vertex count as well, so the markers have to match and not just the points.
    EXPECT_EQ(whole.drawList.strips.count, part.drawList.strips.count);
}

TEST(VectorShape, SamplesThePointAtALengthAndTheFirstPointOutsideTheShape) {
    struct Case {
        float length;
        glm::vec3 position;
    };
    VectorShape ell = Ell();
    ell.color = {0.1f, 0.2f, 0.3f, 0.0f};
    ell.thickness = 2.0f;
    // A length below 0, past the end or NaN gives the first point, still with the shape's colour
    // and thickness.
    for (const Case& c : std::initializer_list<Case>{{0.0f, {0, 0, 0}},
                                                     {1.5f, {1.5f, 0, 0}},
                                                     {3.0f, {3, 0, 0}},
                                                     {5.0f, {3, 2, 0}},
                                                     {7.0f, {3, 4, 0}},
                                                     {7.5f, {0, 0, 0}},
                                                     {-1.0f, {0, 0, 0}},
                                                     {kNaN, {0, 0, 0}}}) {
        SCOPED_TRACE(c.length);
        const VectorVertex v = ell.PointAtLength(nullptr, c.length);
        EXPECT_EQ(v.position, c.position);
        EXPECT_EQ(v.color, glm::vec3(0.1f, 0.2f, 0.3f));
        EXPECT_EQ(v.thickness, 2.0f);
        EXPECT_EQ(v.flags, 0);
    }

    // The end of a segment is met exactly, whatever its length.
    const VectorShape odd = Polyline({{0.1f, 0.7f, 0.3f}, {1.3f, -2.9f, 0.77f}});
    // Compared exactly: interpolating all the way to the end could miss the stored point by a
    // rounding error.
    EXPECT_EQ(odd.PointAtLength(nullptr, odd.length).position, glm::vec3(1.3f, -2.9f, 0.77f));

    rvTransform move;
    move.matrix[3] = {1, 1, 1, 1};
    EXPECT_EQ(ell.PointAtLength(&move, 5.0f).position, glm::vec3(4, 3, 1));
    // A shape without points gives the origin untransformed; the transform would have made it (1,
    // 1, 1).
    EXPECT_EQ(VectorShape().PointAtLength(&move, 0.0f).position, glm::vec3(0, 0, 0));
    const glm::vec4 red{1, 0, 0, 1};
    const float thick = 4.0f;
    // Overrides are read through the pointers at each sample, so both locals must outlive the
    // sampling.
    ell.colorOverride = &red;
    ell.thicknessOverride = &thick;
    EXPECT_EQ(ell.PointAtLength(nullptr, 1.0f).color, glm::vec3(1, 0, 0));
    EXPECT_EQ(ell.PointAtLength(nullptr, 1.0f).thickness, 4.0f);
}

// The segments are 0, 5 and 0 long. A range up to 5 is complete at the end of the middle segment,
// so the repeated last point is not added.
TEST(VectorShape, ASegmentWithoutLengthCutsAndSamplesAtItsFirstPoint) {
    const VectorShape shape = Polyline({{1, 1, 0}, {1, 1, 0}, {4, 5, 0}, {4, 5, 0}});
    VectorDisplay display;
    shape.DrawPartial(display, nullptr, 0.0f, 5.0f);
    EXPECT_EQ(StripPoints(display), (std::vector<glm::vec3>{{1, 1, 0}, {1, 1, 0}, {4, 5, 0}}));
    EXPECT_EQ(shape.PointAtLength(nullptr, 0.0f).position, glm::vec3(1, 1, 0));
    EXPECT_EQ(shape.PointAtLength(nullptr, 5.0f).position, glm::vec3(4, 5, 0));
    // Dividing by the length of an empty segment would give NaN, so the raw strip is searched for
    // it.
    for (const VectorVertex& v : display.drawList.strips) EXPECT_FALSE(std::isnan(v.position.x));
}

TEST(VectorShape, AnAppendedShapeIsWalkedByTheLengthsItWasBuiltWith) {
    // The jump from (3, 4) to (10, 0) between the two adds no length.
    VectorShape joined = Ell();
    // Measured from the points, the jump would add about 8.06 and shift what follows. With the
    // stored lengths, 8 is 1 into the second line.
    joined.Append(Polyline({{10, 0, 0}, {10, 2, 0}}));
    EXPECT_FLOAT_EQ(joined.length, 9.0f);
    EXPECT_EQ(joined.PointAtLength(nullptr, 8.0f).position, glm::vec3(10, 1, 0));
    // Length 7 is both the end of the first line and the start of the second; the earlier point
    // wins.
    EXPECT_EQ(joined.PointAtLength(nullptr, 7.0f).position, glm::vec3(3, 4, 0));
    VectorDisplay display;
    joined.DrawPartial(display, nullptr, 6.0f, 8.0f);
    // The jump takes up no length, yet both of its ends appear in the drawn range.
    EXPECT_EQ(StripPoints(display), (std::vector<glm::vec3>{{3, 3, 0}, {3, 4, 0}, {10, 0, 0}, {10, 1, 0}}));
}

TEST(VectorShape, TheCallsWithoutADisplayDrawNothingWithoutACurrentBuffer) {
    // The overloads without a display draw to the current buffer, so the test means something only
    // while there is none. The null passed below is the transform.
    ASSERT_EQ(RenderBuffer::Current, nullptr);
    const VectorShape ell = Ell();
    ell.Draw(nullptr);
    ell.DrawPartial(nullptr, 0.0f, 1.0f);
    // Sampling needs no display, so it still answers: 4 is 1 into the second segment.
    EXPECT_EQ(ell.PointAtLength(nullptr, 4.0f).position, glm::vec3(3, 1, 0));
}
