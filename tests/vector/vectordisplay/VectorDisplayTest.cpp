/*
 * Checks the part of a display that works without GL: the append calls that fill its draw list,
 * the growth of that list, and the helpers for points and vertex alpha. Strips, triangles,
 * textured triangles and dots are kept in separate arrays, and the tests read these directly after
 * appending. Strip markers, hidden edges and vertex alpha share the flags of a vertex, so most
 * expectations are lists of flag values. Besides its vertices the list keeps a segment count and
 * the length of the strip still open, which EndStrip sets back to 0.
 */
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using TriangleFlags = std::array<int32_t, 3>;

// Colour and thickness keep their defaults; tests that look at flags or positions do not need
// them.
VectorVertex Vertex(float x, float y, int32_t flags = 0) {
    VectorVertex v;
    v.position = {x, y, 0.0f};
    v.flags = flags;
    return v;
}

// Markers are included: in a strip, flag 1 is the start marker, 2 the end marker and 0 a plain
// point.
std::vector<int32_t> StripFlags(const VectorDisplay& display) {
    std::vector<int32_t> flags;
    for (const VectorVertex& v : display.drawList.strips) flags.push_back(v.flags);
    return flags;
}

std::vector<TriangleFlags> Flags(const VectorArray<VectorTriangle>& triangles) {
    std::vector<TriangleFlags> flags;
    for (const VectorTriangle& t : triangles) flags.push_back({t.v[0].flags, t.v[1].flags, t.v[2].flags});
    return flags;
}

// Alpha sits in the upper 16 bits of the flags, which leaves the low bits free: kHalf | 1 is a
// start marker at half alpha.
const int32_t kHalf = VectorAlphaFlags(0.5f);

} // namespace

// MoveTo appends two vertices, a start marker and the point itself; LineTo appends one, and
// EndStrip a copy of the last vertex as end marker. Two lines thus give 1, 0, 0, 0, 2. A lone
// point gets a second end marker and counts as one segment. In triangles, flag 4 on a corner hides
// the edge from that corner to the next, the third corner's edge leading back to the first.
TEST(VectorDisplay, AppendersFillTheListsWithTheirMarkersFlagsAndCounts) {
    const std::array<VectorVertex, 5> fan = {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1), Vertex(-1, 1)};
    std::array<VectorVertex, 8> corners{};
    struct Case {
        const char* name;
        std::function<void(VectorDisplay&)> append;
        std::vector<int32_t> strips;
        std::vector<TriangleFlags> triangles;
        int segments;
        // Vertices in the strip not yet ended, its start marker included: MoveTo and one LineTo
        // give 3.
        int openStrip;
        // Defaults to empty, so that rows without textured triangles can leave it out.
        std::vector<TriangleFlags> textured = {};
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a lone point: marker, point, two end markers",
              [](VectorDisplay& d) { d.MoveTo(0, 0, 0), d.EndStrip(); }, {1, 0, 2, 2}, {}, 1, 0},
             {"two lines", [](VectorDisplay& d) { d.MoveTo(0, 0, 0), d.LineTo(1, 0, 0), d.LineTo(1, 1, 0), d.EndStrip(); },
              {1, 0, 0, 0, 2}, {}, 2, 0},
             {"a strip still open", [](VectorDisplay& d) { d.MoveTo(0, 0, 0), d.LineTo(1, 0, 0); }, {1, 0, 0}, {}, 1, 3},
             {"EndStrip with no strip open repeats the last vertex as an end marker",
              [](VectorDisplay& d) { d.MoveTo(0, 0, 0), d.LineTo(1, 0, 0), d.EndStrip(), d.EndStrip(); },
              {1, 0, 0, 2, 2}, {}, 1, 0},
             {"EndStrip on an empty array appends nothing", [](VectorDisplay& d) { d.EndStrip(); }, {}, {}, 0, 0},
             {"a segment adds its markers and keeps the alpha",
              [](VectorDisplay& d) { d.AddSegment(Vertex(0, 0, kHalf), Vertex(1, 0, kHalf)); },
              {kHalf | 1, kHalf, kHalf, kHalf | 2}, {}, 1, 0},
             {"EndStrip drops the alpha of the copy",
              [](VectorDisplay& d) { d.AddSegment(Vertex(0, 0, kHalf), Vertex(1, 0, kHalf)), d.EndStrip(); },
              {kHalf | 1, kHalf, kHalf, kHalf | 2, 2}, {}, 1, 0},
             {"a quad hides its diagonal, other bits kept",
              [](VectorDisplay& d) {
                  // The halves are (a, b, c) and (c, d, a), so the diagonal is the edge from the
                  // third corner back to the first in both. Flag 4 is added there to the caller's
                  // 32, which makes 36.
                  d.AddQuad(Vertex(0, 0, 32), Vertex(1, 0, 32), Vertex(1, 1, 32), Vertex(0, 1, 32));
              },
              {}, {{32, 32, 36}, {32, 32, 36}}, 0, 0},
             {"a fan of 2 indices", [&](VectorDisplay& d) { d.AddPolygonFan(fan, std::array{0, 1}); }, {}, {}, 0, 0},
             {"a fan of 3 indices", [&](VectorDisplay& d) { d.AddPolygonFan(fan, std::array{0, 1, 2}); }, {},
              {{0, 0, 0}}, 0, 0},
             {"a fan of 5 indices wires only its outline",
              [&](VectorDisplay& d) { d.AddPolygonFan(fan, std::array{0, 1, 2, 3, 4}); }, {},
              {{0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, 0, 0},
             {"a fan with an index outside the vertices",
              [&](VectorDisplay& d) { d.AddPolygonFan(fan, std::array{0, 1, 5}); }, {}, {}, 0, 0},
             {"a pen triangle", [](VectorDisplay& d) { d.AddPenTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}); }, {},
              {{0, 0, 0}}, 0, 0},
             {"a cube: six quads", [&](VectorDisplay& d) { d.AddCube(corners); }, {},
              std::vector<TriangleFlags>(12, {0, 0, 0}), 0, 0},
             {"a wire box: one strip of ten points and three of two",
              [](VectorDisplay& d) { d.AddWireBox({0, 0, 0}, {1, 1, 1}); },
              {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2}, {}, 12, 0},
             {"a textured quad",
              [](VectorDisplay& d) { d.AddTexturedQuad(Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1), {}); },
              {}, {}, 0, 0, {{0, 0, 4}, {0, 0, 4}}},
         }) {
        SCOPED_TRACE(c.name);
        VectorDisplay display;
        display.drawList.Allocate(VectorDisplay::kInitialListCapacity);
        c.append(display);
        EXPECT_EQ(StripFlags(display), c.strips);
        // Copied because the cases are const and the cube's row needs a change: it is the one row
        // with twelve triangles, and its table entry leaves out the hidden diagonals.
        std::vector<TriangleFlags> triangles = c.triangles;
        // The cube's quads: each second corner of a half hides the diagonal.
        if (triangles.size() == 12)
            for (TriangleFlags& t : triangles) t[2] = 4;
        EXPECT_EQ(Flags(display.drawList.triangles), triangles);
        // Textured quads go to an array of their own; the plain triangles above must stay empty
        // for them.
        EXPECT_EQ(Flags(display.drawList.texturedTriangles), c.textured);
        EXPECT_EQ(display.drawList.segmentCount, c.segments);
        EXPECT_EQ(display.drawList.openStripCount, c.openStrip);
        EXPECT_EQ(display.drawList.dots.count, 0);
    }
}

TEST(VectorDisplay, PenPrimitivesTakeThePenColourAndThickness) {
    // Nothing is allocated or created here, so the first append has to make room by itself.
    VectorDisplay display;
    display.params.penColor = {0.25f, 0.5f, 0.75f, 0.1f};
    display.params.penThickness = 3.0f;
    display.MoveTo(1, 2, 3);
    display.AddPenTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Item 0 of the strips is the start marker, so the point given to MoveTo is item 1.
    for (const VectorVertex* v : {&display.drawList.strips.items[1], &display.drawList.triangles.items[0].v[2]}) {
        EXPECT_EQ(v->color, glm::vec3(0.25f, 0.5f, 0.75f));
        EXPECT_EQ(v->thickness, 3.0f);
        EXPECT_EQ(v->flags, 0); // the pen's alpha is not used
    }
    EXPECT_EQ(display.drawList.strips.items[1].position, glm::vec3(1, 2, 3));
}

TEST(VectorDisplay, CornersAndWireBoxPointsLieWhereTheyShould) {
    VectorDisplay display;
    std::array<VectorVertex, 8> corners{};
    // Each corner carries its own index as x, so the x of a stored vertex tells which corner it
    // came from.
    for (int i = 0; i < 8; ++i) corners[static_cast<size_t>(i)].position.x = static_cast<float>(i);
    display.AddCube(corners);
    const int faces[6][4] = {{0, 1, 2, 3}, {0, 4, 5, 1}, {3, 7, 4, 0}, {2, 6, 7, 3}, {1, 5, 6, 2}, {7, 6, 5, 4}};
    for (int f = 0; f < 6; ++f) {
        // Face f fills triangles 2f and 2f + 1. Face 1 with corners 0, 4, 5, 1 becomes (0, 4, 5)
        // and (5, 1, 0) in triangles 2 and 3; swapping corners would turn the face around and
        // affect culling.
        const VectorTriangle* t = &display.drawList.triangles.items[static_cast<size_t>(2 * f)];
        const int* q = faces[f];
        EXPECT_EQ(t[0].v[0].position.x, q[0]);
        EXPECT_EQ(t[0].v[1].position.x, q[1]);
        EXPECT_EQ(t[0].v[2].position.x, q[2]);
        EXPECT_EQ(t[1].v[0].position.x, q[2]);
        EXPECT_EQ(t[1].v[1].position.x, q[3]);
        EXPECT_EQ(t[1].v[2].position.x, q[0]);
    }

    VectorDisplay box;
    box.AddWireBox({10, 20, 30}, {1, 2, 3});
    // The second argument is half the size: centre 10, 20, 30 with 1, 2, 3 spans x 9 to 11, y 18
    // to 22 and z 27 to 33. The long strip goes round the z = 27 face, crosses to z = 33 and goes
    // round again, which draws 9 of the 12 edges; three short strips add the others. Each marker
    // repeats the position of the point beside it.
    const std::vector<glm::vec3> want = {
        {9, 18, 27},  {9, 18, 27},  {11, 18, 27}, {11, 22, 27}, {9, 22, 27}, {9, 18, 27},
        {9, 18, 33},  {11, 18, 33}, {11, 22, 33}, {9, 22, 33},  {9, 18, 33}, {9, 18, 33},
        {11, 18, 27}, {11, 18, 27}, {11, 18, 33}, {11, 18, 33}, {11, 22, 27}, {11, 22, 27},
        {11, 22, 33}, {11, 22, 33}, {9, 22, 27},  {9, 22, 27},  {9, 22, 33},  {9, 22, 33}};
    std::vector<glm::vec3> got;
    for (const VectorVertex& v : box.drawList.strips) got.push_back(v.position);
    EXPECT_EQ(got, want);
}

TEST(VectorDisplay, QuadsLeaveTheCallersVerticesAlone) {
    VectorDisplay display;
    // The corners a and c each end one half of the quad, so these are the vertices whose stored
    // copies get the extra flag.
    const VectorVertex a = Vertex(0, 0, 32), b = Vertex(1, 0), c = Vertex(1, 1, 32), d = Vertex(0, 1);
    display.AddQuad(a, b, c, d);
    display.AddTexturedQuad(a, b, c, d, {});
    EXPECT_EQ(a.flags, 32);
    EXPECT_EQ(c.flags, 32);
    EXPECT_EQ(display.drawList.triangles.items[0].v[2].flags, 36);
}

TEST(VectorDisplay, DotsReturnTheirByteOffsets) {
    VectorDisplay display;
    EXPECT_EQ(display.AddDot(Vertex(0, 0)), 0);
    // A dot takes 32 bytes: 12 each for position and colour, 4 each for thickness and flags. The
    // result is the offset of the new dot, not its index.
    EXPECT_EQ(display.AddDot(Vertex(1, 0)), 32);
    EXPECT_EQ(display.AddDot(Vertex(2, 0)), 64);
    EXPECT_EQ(display.drawList.dots.count, 3);
}

TEST(VectorDisplay, ListsGrowToTheLargerOfTheNeedAndTwiceTheCapacity) {
    VectorDisplay display;
    display.drawList.Allocate(VectorDisplay::kInitialListCapacity);
    for (int i = 0; i < 61; ++i) display.AddDot(Vertex(static_cast<float>(i), 0));
    // The 61st dot no longer fits in 60 places. Twice the capacity, 120, is more than the 61
    // needed, so the array doubles.
    EXPECT_EQ(display.drawList.dots.capacity, 120);
    EXPECT_EQ(display.drawList.dots.items[60].position.x, 60.0f);
    EXPECT_EQ(display.drawList.dots.items[0].position.x, 0.0f);

    // A fan reserves one triangle per index.
    std::vector<VectorVertex> ring(200);
    std::vector<int> indices(200);
    for (int i = 0; i < 200; ++i) indices[static_cast<size_t>(i)] = i;
    display.AddPolygonFan(ring, indices);
    // Here the need wins: 200 is more than twice the old capacity. A fan of n indices makes n - 2
    // triangles, so two of the reserved places stay unused.
    EXPECT_EQ(display.drawList.triangles.capacity, 200);
    EXPECT_EQ(display.drawList.triangles.count, 198);

    // The setups grow with the textured triangles and keep their entries.
    for (int i = 0; i < 40; ++i) {
        VectorTextureSetup setup;
        setup.batchKey = TexturedQuadCounter++;
        display.AddTexturedQuad(Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1), setup);
    }
    EXPECT_EQ(display.drawList.texturedTriangles.count, 80);
    EXPECT_EQ(display.drawList.texturedTriangles.capacity, 120);
    const VectorTextureSetup* setups = display.drawList.textureSetups.get();
    // There is one setup per triangle, so both halves of a quad carry the same key. The counter
    // goes up once per quad: triangle 79 belongs to the 40th quad, whose key is 39 above the
    // first.
    EXPECT_EQ(setups[0].batchKey, setups[1].batchKey);
    EXPECT_EQ(setups[2].batchKey, setups[0].batchKey + 1);
    EXPECT_EQ(setups[79].batchKey, setups[0].batchKey + 39);

    display.drawList.ClearCounts();
    EXPECT_TRUE(display.drawList.IsEmpty());
    EXPECT_EQ(display.drawList.dots.capacity, 120); // never shrinks
}

TEST(VectorDisplay, TransformPointAppliesTheMatrixWithoutDividing) {
    glm::mat4 m(2.0f); // w becomes 2: not divided
    m[3] = glm::vec4(1, 2, 3, 2);
    // Each coordinate is 2 x 1 plus the translation: 3, 4, 5. Dividing by the w of 2 would give
    // 1.5, 2, 2.5 instead. A null matrix leaves the point unchanged.
    EXPECT_EQ(TransformPoint(&m, {1, 1, 1}), glm::vec3(3, 4, 5));
    EXPECT_EQ(TransformPoint(nullptr, {1, 1, 1}), glm::vec3(1, 1, 1));

    VectorDisplay display;
    display.MoveToTransformed({1, 1, 1}, &m);
    EXPECT_EQ(display.drawList.strips.items[1].position, glm::vec3(3, 4, 5));
}

// The code is inverted, so flags of 0 mean fully opaque and a vertex that never sets alpha is
// visible. Values outside 0 to 1 are clamped, and NaN becomes fully transparent.
TEST(VectorDisplay, VertexAlphaCodesRoundTrip) {
    struct Case {
        float alpha;
        int32_t flags;
    };
    for (const Case& c : std::initializer_list<Case>{{1.0f, 0},
                                                     {0.0f, static_cast<int32_t>(0xffff0000u)},
                                                     {2.0f, 0},
                                                     {-1.0f, static_cast<int32_t>(0xffff0000u)},
                                                     {std::nanf(""), static_cast<int32_t>(0xffff0000u)}}) {
        SCOPED_TRACE(c.alpha);
        EXPECT_EQ(VectorAlphaFlags(c.alpha), c.flags);
    }
    EXPECT_EQ(VectorVertexAlpha(0), 1.0f);
    // The low bits hold markers and other flags and must not leak into the alpha.
    EXPECT_EQ(VectorVertexAlpha(static_cast<int32_t>(0xffff0000u) | 7), 0.0f);
    // Half has no exact 16-bit code, so the way back may be off by up to one step of 1 / 65535.
    EXPECT_NEAR(VectorVertexAlpha(VectorAlphaFlags(0.5f)), 0.5f, 1.0f / 65535.0f);
}

TEST(VectorDisplay, NewDisplaysFailOnInvalidSizesBehindAnEmptyName) {
    Log::Get().Clear();
    VectorDisplay display;
    EXPECT_FALSE(display.Create("Default", 0, 100, nullptr));
    // The brackets are empty because a failed first Create does not take over the name it was
    // given.
    EXPECT_EQ(display.GetErrorText(), "[] Invalid size creation 0x100\n");
    EXPECT_FALSE(display.Create("Default", 0, 0, nullptr));
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[] Invalid size creation 0x0"), 1);
    EXPECT_EQ(display.GetWidth(), 0);
    EXPECT_EQ(display.GetKind(), DisplayKind_Vector);
}

TEST(VectorDisplay, DisplayEffectsStartANewGeneration) {
    VectorDisplay display;
    EXPECT_EQ(display.generation, -1);
    // The strip is left open on purpose: a new generation has to empty the lists and reset the
    // segment count without waiting for EndStrip.
    display.MoveTo(0, 0, 0);
    display.LineTo(1, 0, 0);
    display.AddDot(Vertex(0, 0));
    display.NextGeneration();
    EXPECT_EQ(display.generation, 0);
    EXPECT_TRUE(display.drawList.IsEmpty());
    EXPECT_EQ(display.drawList.segmentCount, 0);
}
