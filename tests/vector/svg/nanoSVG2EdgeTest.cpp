/*
 * Checks how an SVG image becomes a list of straight edges for a vector display: curves are
 * flattened, long edges are cut, and neighbouring edges are kept apart by small gaps. Most tests
 * pass SVG text to OpenText and then read the resulting points and edges, whose coordinates are
 * relative to the image centre. Limits such as maxEdgeLength and maxFlattenedPoints take effect
 * while the image is opened, so they are set beforehand, whereas imageMatrix is applied later by
 * DrawTo. FlattenCubic and SegmentDistanceSquared are also tested on their own, without an image.
 */
#include "nimbar/vector/svg/nanoSVG2Edge.h"

#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/NearChecks.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "vector/svg/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>

namespace {

// Opens `body` in a document of `size` x `size` units drawn 1:1 on a 1920 x 1080 buffer.
int OpenText(nanoSVG2Edge& svg, const std::string& body, int size = 100) {
    const std::string s = std::to_string(size);
    // release() gives up the smart pointer's ownership, so the image is no longer freed here. The
    // tests take a result of 0 as success.
    return svg.OpenImage(
        ParseSvgText("<svg width=\"" + s + "\" height=\"" + s + "\" viewBox=\"0 0 " + s + " " + s + "\">" + body + "</svg>")
            .release(),
        1920, 1080);
}

// Edges hold their point numbers as floats, hence the cast before indexing.
glm::vec2 Point(const nanoSVG2Edge& svg, float index) {
    const EdgePoint& p = svg.points[static_cast<int>(index)];
    return {p.x, p.y};
}

} // namespace

TEST(nanoSVG2Edge, SquaredDistanceToASegment) {
    struct Case {
        glm::vec2 p, a, b;
        float d2;
    };
    // In turn: beside the middle (3 squared), before the start and past the end (3-4-5 triangles,
    // 25), a segment of zero length, which must count as a point and not divide by zero, and a
    // point lying on an end.
    for (const Case& c : std::initializer_list<Case>{
             {{5, 3}, {0, 0}, {10, 0}, 9},  {{-3, 4}, {0, 0}, {10, 0}, 25}, {{13, 4}, {0, 0}, {10, 0}, 25},
             {{3, 4}, {0, 0}, {0, 0}, 25},  {{1, 1}, {1, 1}, {2, 2}, 0},
         }) {
        EXPECT_FLOAT_EQ(SegmentDistanceSquared(c.p, c.a, c.b), c.d2);
    }
}

TEST(nanoSVG2Edge, FlattensCubicsIntoPiecesWithinTheTolerance) {
    nanoSVG2Edge svg;
    std::vector<glm::vec2> out;
    // The pieces' end points are appended to `out` and the start point is not, so one straight
    // piece yields one point.
    svg.FlattenCubic({0, 0}, {1, 0}, {2, 0}, {3, 0}, 0.1f, 0, out);
    ASSERT_EQ(out.size(), 1u) << "a straight segment is one piece";
    EXPECT_EQ(out[0], glm::vec2(3, 0));

    // A quarter circle of radius 100 (control length 0.5522848).
    const glm::vec2 p0(100, 0), p1(100, 55.22848f), p2(55.22848f, 100), p3(0, 100);
    for (const float tolerance : {10.0f, 1.0f, 0.1f}) {
        out.clear();
        svg.FlattenCubic(p0, p1, p2, p3, tolerance, 0, out);
        SCOPED_TRACE(tolerance);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), p3);
        // The first chord starts at p0, which the output leaves out.
        glm::vec2 previous = p0;
        for (const glm::vec2& q : out) {
            EXPECT_NEAR(glm::length(q), 100.0f, 0.05f) << "points lie on the curve";
            // The chord's middle stays within the tolerance of the arc.
            EXPECT_LE(100.0f - glm::length((previous + q) * 0.5f), tolerance * 1.01f);
            previous = q;
        }
    }
    out.clear();
    svg.FlattenCubic(p0, p1, p2, p3, 0.1f, 0, out);
    // A chord across 90/32 degrees misses the arc by about 0.03, within 0.1. With 16 pieces the
    // miss would be about 0.12, so a fifth halving is needed.
    EXPECT_EQ(out.size(), 32u) << "halving until flat: 2^5 pieces";
    out.clear();
    // No curved piece can meet a tolerance of zero, so the depth limit alone ends the recursion,
    // at 2^12 = 4096 pieces.
    svg.FlattenCubic(p0, p1, p2, p3, 0.0f, 0, out);
    EXPECT_LE(out.size(), 4096u) << "twelve halvings at most";
    out.clear();
    svg.FlattenCubic(p0, p1, p2, p3, 1.0f, 13, out);
    EXPECT_TRUE(out.empty()) << "pieces past depth 12 emit nothing";
}

TEST(nanoSVG2Edge, ChainsAClosedTriangleIntoEdgesThatOwnTheirPoints) {
    nanoSVG2Edge svg;
    ASSERT_EQ(OpenText(svg, "<path d=\"M10 10 L40 10 L40 40 Z\"/>"), 0);
    const glm::vec2 p0(-40, -40), p1(-10, -40), p2(-10, -10); // relative to the centre (50, 50)
    ASSERT_EQ(svg.edgeCount, 4);
    ASSERT_EQ(svg.pointCount, 8);
    // Each next edge starts 0.75 beyond the last one's end, along that edge.
    const glm::vec2 beyond1 = p1 + 0.75f * glm::normalize(p1 - p0);
    // The direction is taken from the shifted start beyond1 = (-9.25, -40), not from p1, so the
    // offsets build on one another and must be computed in this order.
    const glm::vec2 beyond2 = p2 + 0.75f * glm::normalize(p2 - beyond1);
    const glm::vec2 beyond0 = p0 + 0.75f * glm::normalize(p0 - beyond2);
    // Three sides and a fourth, short edge: the last side already reaches p0, and closing the run
    // adds a piece from 0.75 beyond p0 back to it.
    const glm::vec2 expected[4][2] = {{p0, p1}, {beyond1, p2}, {beyond2, p0}, {beyond0, p0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(svg.edges[i].start, 2.0f * i) << "each edge has its own two points";
        EXPECT_EQ(svg.edges[i].end, 2.0f * i + 1);
        EXPECT_EQ(svg.edges[i].third, 0.0f);
        ExpectNear(Point(svg, svg.edges[i].start), expected[i][0]);
        ExpectNear(Point(svg, svg.edges[i].end), expected[i][1]);
    }
    EXPECT_EQ(svg.points[7].breakFlag, 1) << "the closing point ends the run";
    EXPECT_EQ(svg.shapeCount, 1);
}

TEST(nanoSVG2Edge, CutsLongEdgesIntoShortenedPieces) {
    nanoSVG2Edge svg;
    ASSERT_EQ(OpenText(svg, "<line x1=\"0\" y1=\"100\" x2=\"200\" y2=\"100\"/>", 200), 0);
    // The line is 200 long and is cut into ten pieces of 20. It lies at y = 100, the centre of
    // this document, so its points have y = 0.
    ASSERT_EQ(svg.edgeCount, 10);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        const glm::vec2 a = Point(svg, svg.edges[k].start), b = Point(svg, svg.edges[k].end);
        ExpectNear(a, {-100.0f + 20.0f * k, 0.0f});
        // Each piece but the last stops 0.75 short of the next one's start: 20 - 0.75 = 19.25.
        EXPECT_NEAR(glm::distance(a, b), k < 9 ? 19.25f : 20.0f, 1e-4f);
        EXPECT_LE(glm::distance(a, b), svg.maxEdgeLength);
    }
}

TEST(nanoSVG2Edge, CutsEveryEdgeShorterThanTheMaximum) {
    struct Case {
        float length, maxEdgeLength;
        int pieces; // the set ten at least, more where ten would stay too long
    };
    // 1000 / 50 needs 20 pieces and 1000 / 7 = 142.9 rounds up to 143. For 200, four pieces would
    // do but the minimum of ten applies, while a length of 40 is already below 50 and stays whole.
    for (const Case& c : std::initializer_list<Case>{
             {200, 50, 10}, {1000, 50, 20}, {3000, 50, 60}, {1000, 7, 143}, {10, 0.5f, 20}, {40, 50, 1}}) {
        SCOPED_TRACE(testing::Message() << c.length << " cut for " << c.maxEdgeLength);
        nanoSVG2Edge svg;
        // Set before opening, because the edges are cut during OpenImage.
        svg.maxEdgeLength = c.maxEdgeLength;
        const std::string length = std::to_string(c.length);
        ASSERT_EQ(OpenText(svg, "<line x1=\"0\" y1=\"1\" x2=\"" + length + "\" y2=\"1\"/>", 3000), 0);
        ASSERT_EQ(svg.edgeCount, c.pieces);
        // Far left of any point, so the first piece passes the gap check.
        float covered = 0.0f, previousEnd = -1e9f;
        for (int k = 0; k < svg.edgeCount; ++k) {
            const glm::vec2 a = Point(svg, svg.edges[k].start), b = Point(svg, svg.edges[k].end);
            EXPECT_LE(glm::distance(a, b), c.maxEdgeLength * (1.0f + 1e-6f)) << k;
            EXPECT_GT(b.x, a.x) << "a piece runs forwards " << k;
            EXPECT_GT(a.x, previousEnd) << "pieces never share a point " << k;
            previousEnd = b.x;
            covered = b.x;
        }
        EXPECT_NEAR(covered - Point(svg, svg.edges[0].start).x, c.length, 1e-2f) << "the pieces reach the end";
    }
}

TEST(nanoSVG2Edge, OpensEmptyAndMarkerOnlyFilesWithNoEdges) {
    // A path with a lone move has no segment. Such a file must still open with 0, and drawing it
    // must add no strips.
    for (const char* body : {"", "<path id=\"PIVOT\" d=\"M1 1\"/><path id=\"m\" d=\"M2 2\"/>"}) {
        SCOPED_TRACE(body);
        nanoSVG2Edge svg;
        ASSERT_EQ(OpenText(svg, body), 0);
        EXPECT_TRUE(svg.points.empty());
        EXPECT_TRUE(svg.edges.empty());
        EXPECT_EQ(svg.edgeCount, 0);
        VectorDisplay display;
        svg.DrawTo(display);
        EXPECT_EQ(display.drawList.strips.count, 0);
    }
    // Markers count as shapes but bring no edges: a triangle among five keeps all its edges.
    std::string body;
    for (int i = 0; i < 5; ++i) body += "<path id=\"m" + std::to_string(i) + "\" d=\"M1 1\"/>";
    body += "<path d=\"M10 10 L40 10 L40 40 Z\"/>";
    nanoSVG2Edge svg;
    ASSERT_EQ(OpenText(svg, body), 0);
    EXPECT_EQ(svg.shapeCount, 6);
    EXPECT_EQ(svg.edgeCount, 4);
}

TEST(nanoSVG2Edge, DrawsEachEdgeAsAStripThroughTheImageMatrix) {
    nanoSVG2Edge svg;
    ASSERT_EQ(OpenText(svg, "<path d=\"M10 10 L40 10 L40 40 Z\"/>"), 0);
    // The matrix is applied while drawing: the stored points stay as they are and the display
    // receives the moved ones.
    svg.imageMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(1000, 2000, 3));
    VectorDisplay display;
    svg.DrawTo(display);
    // Each strip: its start marker, the two points, its end marker.
    ASSERT_EQ(display.drawList.strips.count, 4 * 4);
    EXPECT_EQ(display.drawList.segmentCount, 4) << "one segment per edge";
    for (int i = 0; i < 8; ++i) {
        // Strip i / 2 starts at item 4 * (i / 2), and the 1 skips its start marker. For i = 3 that
        // is 4 + 1 + 1 = 6, the second point of the second strip.
        const glm::vec3& position = display.drawList.strips.items[4 * (i / 2) + 1 + i % 2].position;
        EXPECT_NEAR(position.x, svg.points[i].x + 1000, 1e-3f);
        EXPECT_NEAR(position.y, svg.points[i].y + 2000, 1e-3f);
        EXPECT_NEAR(position.z, 3.0f, 1e-6f);
    }
}

TEST(nanoSVG2Edge, BudgetsThePointsOfHugeCurves) {
    // Quarter circles of radius 10^4 in a one-unit image, measured in its
    // pixels, flatten into 2048 points each; the budget is lowered here to
    // keep the test small.
    std::string body;
    for (int i = 0; i < 40; ++i) body += "<path d=\"M0 0 A10000 10000 0 0 1 10000 10000\"/>";
    // Emptied so that the count below covers this opening alone. One message is expected, however
    // many curves come after the budget is spent.
    Log::Get().Clear();
    nanoSVG2Edge svg;
    svg.maxFlattenedPoints = 20000;
    ASSERT_EQ(OpenText(svg, body, 1), 0);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[SVG] too many flattened points"), 1);
    // Two points for each edge. The bound allows the budget, an overshoot of two whole curves of
    // 2048, and four more for each of the 40 paths: 2 x 24256 = 48512.
    EXPECT_LE(svg.pointCount, 2 * (20000 + 2 * 2048 + 40 * 4));
    EXPECT_GT(svg.edgeCount, 20000 / 2) << "the curves flattened before the budget ran out";
    // An edge must not refer to a point that was left out when the budget ended.
    for (int i = 0; i < svg.edgeCount; ++i) EXPECT_LE(svg.edges[i].end, static_cast<float>(svg.pointCount - 1));
}

TEST(nanoSVG2Edge, OpensTwoHundredThousandMarkers) {
    std::string body;
    // Shapes form a linked list, so this is a chain of 200000 nodes to parse, open and free. All
    // of them share one id, and each counts as a shape without giving an edge.
    for (int i = 0; i < 200000; ++i) body += "<path id=\"m\" d=\"M1 1\"/>";
    nanoSVG2Edge svg;
    ASSERT_EQ(OpenText(svg, body), 0);
    EXPECT_EQ(svg.shapeCount, 200000);
    EXPECT_EQ(svg.edgeCount, 0);
}
