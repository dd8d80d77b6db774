// What the vector display's programs draw: read back from a 64 x 64 target
// under an orthographic camera (one pixel = 1/32 of the picture's -1..1).
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using VectorDisplayDrawGl = VectorGlFixture;

} // namespace

// A solid line brush shows the geometry: thickness t gives T = 2 x 64 x t
// screen units, a band of T / 2 pixels each side of the line.
TEST_F(VectorDisplayDrawGl, StripsAreAsThickAsTheirVertices) {
    SolidTexture brush(kWhiteBrush);
    for (const float thickness : {0.05f, 0.1f}) {
        SCOPED_TRACE(thickness);
        VectorDisplay& d = MakeDisplay();
        d.params.lineTexture = brush.name;
        d.params.penThickness = thickness;
        Fill({0, 0, 0, 0});
        d.MoveTo(-0.5f, 0.0f, 0.0f);
        d.LineTo(0.5f, 0.0f, 0.0f);
        d.EndStrip();
        Render();
        const int band = static_cast<int>(2.0f * 64.0f * thickness); // T / 2 each side
        EXPECT_NEAR(LitRows(32), band, 1);
        // Open ends carry round caps of T / 2 beyond the points.
        EXPECT_GT(Read(Pixel(0.5f) + band / 2 - 1, 32)[0], 128);
        EXPECT_EQ(Read(Pixel(0.5f) + band / 2 + 2, 32)[0], 0);
    }
}

TEST_F(VectorDisplayDrawGl, TheBrushFadesAcrossTheLine) {
    VectorDisplay& d = MakeDisplay();
    d.params.penThickness = 0.1f;
    d.params.penColor = {1, 0.5f, 0, 1};
    d.MoveTo(-0.5f, At(32), 0.0f);
    d.LineTo(0.5f, At(32), 0.0f);
    d.EndStrip();
    Render();
    // The brush's centre texels, filtered: nearly full, green at half the red.
    const auto centre = Read(32, 32);
    EXPECT_GT(centre[0], 200);
    EXPECT_NEAR(centre[1], centre[0] / 2, 2);
    EXPECT_LT(Read(32, 34)[0], 100);
    EXPECT_GT(Read(32, 34)[0], 0);
    EXPECT_EQ(Read(32, 42)[0], 0);
}

TEST_F(VectorDisplayDrawGl, ALonePointIsADotOfThePenThickness) {
    SolidTexture brush(kWhiteBrush);
    VectorDisplay& d = MakeDisplay();
    d.params.lineTexture = brush.name;
    d.params.penThickness = 0.05f; // T = 6.4: a square of half side T pixels
    d.MoveTo(0.0f, 0.0f, 0.0f);
    d.EndStrip();
    Render();
    EXPECT_EQ(LitRows(32), 12);
    EXPECT_EQ(Read(32 + 5, 32 + 5)[0], 255);
    EXPECT_EQ(Read(32 + 8, 32)[0], 0);
}

TEST_F(VectorDisplayDrawGl, ASharpReversalClosesItsCornerWithoutASpike) {
    SolidTexture brush(kWhiteBrush);
    VectorDisplay& d = MakeDisplay();
    d.params.lineTexture = brush.name;
    d.params.penThickness = 0.05f;
    d.MoveTo(-0.5f, 0.0f, 0.0f);
    d.LineTo(0.5f, 0.0f, 0.0f);
    d.LineTo(-0.5f, 0.2f, 0.0f);
    d.EndStrip();
    Render();
    EXPECT_EQ(Read(Pixel(0.5f) - 1, 33)[0], 255); // the corner itself
    // A miter would reach far beyond the corner; the gap triangle stays within T / 2.
    for (int x = Pixel(0.5f) + 5; x < kSize; ++x) EXPECT_EQ(Read(x, 33)[0], 0) << x;
}

TEST_F(VectorDisplayDrawGl, RepeatedPointsAndZeroSegmentsKeepTheirNeighbours) {
    SolidTexture brush(kWhiteBrush);
    struct Case {
        const char* name;
        std::initializer_list<float> xs;
        std::initializer_list<int> lit;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a repeated middle point", {-0.5f, 0.0f, 0.0f, 0.5f}, {Pixel(-0.25f), Pixel(0.25f), 32}},
             {"a repeated end point", {-0.5f, 0.5f, 0.5f}, {Pixel(-0.25f), Pixel(0.25f)}},
             {"a segment of zero length", {0.0f, 0.0f}, {32}}}) {
        SCOPED_TRACE(c.name);
        VectorDisplay& d = MakeDisplay();
        d.params.lineTexture = brush.name;
        d.params.penThickness = 0.05f;
        Fill({0, 0, 0, 0});
        bool first = true;
        for (float x : c.xs) {
            if (first) d.MoveTo(x, 0.0f, 0.0f);
            else d.LineTo(x, 0.0f, 0.0f);
            first = false;
        }
        d.EndStrip();
        Render();
        for (int x : c.lit) EXPECT_EQ(Read(x, 32)[0], 255) << x;
    }
}

// Every third segment reaches far beyond the picture: some quads of one draw
// need clipping, their neighbours do not, and all of them show.
TEST_F(VectorDisplayDrawGl, SegmentsReachingBeyondThePictureDrawBesideTheOthers) {
    SolidTexture brush(kWhiteBrush);
    VectorDisplay& d = MakeDisplay();
    d.params.lineTexture = brush.name;
    constexpr int kSegments = 15;
    const auto column = [](int i) { return 2 + 4 * i; };
    const auto reachesFar = [](int i) { return i % 3 == 0; };
    for (int i = 0; i < kSegments; ++i) {
        const float x = At(column(i)), reach = reachesFar(i) ? 3.0f : 0.5f;
        d.AddSegment(Point(x, -reach, 0.0f, {1, 1, 1}, 0.02f), Point(x, reach, 0.0f, {1, 1, 1}, 0.02f));
    }
    Render();
    for (int i = 0; i < kSegments; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Read(column(i), 32)[0], 255);
        EXPECT_EQ(Read(column(i), 1)[0] > 0, reachesFar(i));
        EXPECT_EQ(Read(column(i) + 2, 32)[0], 0); // a band of 2.56 pixels
    }
}

namespace {

// A triangle over most of the picture, counter-clockwise (front facing).
void AddBigTriangle(VectorDisplay& d, glm::vec3 color, int32_t flags, float z = 0.0f) {
    d.AddTriangle(Point(-0.9f, -0.9f, z, color, 0.05f, flags), Point(0.9f, -0.9f, z, color, 0.05f, flags),
                  Point(0.0f, 0.9f, z, color, 0.05f, flags));
}

} // namespace

TEST_F(VectorDisplayDrawGl, TrianglesFillBlackOrInTheirColourWithWiredEdges) {
    struct Case {
        const char* name;
        int32_t flags;
        glm::u8vec4 centre, edge;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"black fill", 0, {0, 0, 0, 255}, {255, 128, 0, 255}},
             {"the vertex colour with flag 32", PTF_COLOR_BACK, {255, 128, 0, 255}, {255, 128, 0, 255}},
             {"all edges hidden", PTF_TRIANGLE_DISCARDLINE, {0, 0, 0, 255}, {0, 0, 0, 255}}}) {
        SCOPED_TRACE(c.name);
        VectorDisplay& d = MakeDisplay();
        d.params.lightColor = glm::vec3(1.0f); // with ambient 0: colours as given
        Fill({0, 0, 0, 0});
        AddBigTriangle(d, {1, 0.5f, 0}, c.flags);
        Render();
        EXPECT_PIXEL_NEAR(Read(32, 20), c.centre.r, c.centre.g, c.centre.b, c.centre.a);
        // A third of a pixel inside the bottom edge: the wire at 0.9 of its colour.
        EXPECT_TRUE(PixelNear(Read(32, Pixel(-0.9f)), c.edge.r, c.edge.g, c.edge.b, c.edge.a, 30));
        EXPECT_PIXEL_NEAR(Read(2, 60), 0, 0, 0, 0); // outside
    }
}

// A square's diagonal runs through pixel centres (32.5, 32.5) and the like:
// those fragments lie exactly on the hidden edge and must not draw its wire.
TEST_F(VectorDisplayDrawGl, AQuadsHiddenDiagonalStaysHiddenWhereItCrossesPixelCentres) {
    VectorDisplay& d = MakeDisplay();
    d.params.lightColor = glm::vec3(1.0f);
    const glm::vec3 white{1, 1, 1};
    d.AddQuad(Point(-0.5f, -0.5f, 0, white, 0.05f), Point(0.5f, -0.5f, 0, white, 0.05f),
              Point(0.5f, 0.5f, 0, white, 0.05f), Point(-0.5f, 0.5f, 0, white, 0.05f));
    Render();
    for (int k : {24, 32, 40}) EXPECT_PIXEL_NEAR(Read(k, k), 0, 0, 0, 255) << k;
    EXPECT_GT(Read(32, Pixel(-0.5f))[0], 100) << "the outline stays";
}

TEST_F(VectorDisplayDrawGl, TheDefaultLightAddsTheAmbientColourToTheLight) {
    VectorDisplay& d = MakeDisplay();
    d.params.ambientColor = glm::vec3(1.0f); // the default: ambient plus light doubles a colour
    AddBigTriangle(d, {0.25f, 0.125f, 0.5f}, PTF_COLOR_BACK);
    Render();
    EXPECT_PIXEL_NEAR(Read(32, 20), 128, 64, 255, 255);
}

TEST_F(VectorDisplayDrawGl, FogMaskAFadesOnlyTheAlpha) {
    struct Case {
        int mask;
        glm::vec4 color;
    };
    // Orthographic: the eye depth is the window depth, 0.5 at z = 0; fog over
    // 0..1 with power 3 is 1 - 0.5^3 = 0.875 there.
    for (const Case& c : std::initializer_list<Case>{{FogMask_None, {1, 1, 1, 1}},
                                                     {FogMask_A, {1, 1, 1, 0.125f}},
                                                     {FogMask_RGB, {0.125f, 1, 0.125f, 1}},
                                                     {FogMask_RGBA, {0.125f, 1, 0.125f, 0.125f}}}) {
        SCOPED_TRACE(c.mask);
        VectorDisplay& d = MakeDisplay();
        d.params.lightColor = glm::vec3(1.0f);
        d.params.fogMask = c.mask;
        d.params.fogZMinMax = {1.0f, 0.0f}; // ordered before drawing
        d.params.fogColor = {0, 1, 0};
        AddBigTriangle(d, {1, 1, 1}, PTF_COLOR_BACK);
        Render();
        EXPECT_EQ(d.params.fogZMinMax, glm::vec2(0.0f, 1.0f));
        ExpectColor(ReadColor(d.GetOffscreen().GetFramebufferId(), 32, 20), c.color);
    }
}

TEST_F(VectorDisplayDrawGl, TexturedRunsDrawWithTheirOwnTextures) {
    SolidTexture red({255, 0, 0, 255}), green({0, 255, 0, 255});
    VectorDisplay& d = MakeDisplay();
    d.params.lightColor = glm::vec3(1.0f);
    const int32_t mapped = 8 | PTF_TRIANGLE_DISCARDLINE; // 2D mapping, no wire edges
    struct Quad {
        float x0, x1;
        GLuint texture;
    };
    const int key = TexturedQuadCounter;
    for (const Quad& q : {Quad{-1, 0, red.name}, Quad{0, 1, green.name}, Quad{-0.5f, 0.5f, 0}}) {
        VectorTextureSetup setup;
        setup.batchKey = TexturedQuadCounter++;
        setup.texture = q.texture;
        const float y0 = q.texture ? -1.0f : 0.5f, y1 = q.texture ? 0.5f : 1.0f;
        d.AddTexturedQuad(Point(q.x0, y0, 0, {1, 1, 1}, 0.05f, mapped), Point(q.x1, y0, 0, {1, 1, 1}, 0.05f, mapped),
                          Point(q.x1, y1, 0, {1, 1, 1}, 0.05f, mapped), Point(q.x0, y1, 0, {1, 1, 1}, 0.05f, mapped),
                          setup);
    }
    EXPECT_EQ(d.drawList.textureSetups[2].batchKey, key + 1);
    Render();
    EXPECT_PIXEL_NEAR(Read(16, 16), 255, 0, 0, 255);
    EXPECT_PIXEL_NEAR(Read(48, 16), 0, 255, 0, 255);
    EXPECT_PIXEL_NEAR(Read(32, 58), 0, 0, 0, 255); // texture 0: untextured, black fill
}

TEST_F(VectorDisplayDrawGl, DotsFaceTheViewerOrLieInTheProjectionPlane) {
    SolidTexture brush(kWhiteBrush);
    VectorDisplay& d = MakeDisplay();
    d.params.dotTexture = brush.name;
    d.AddDot(Point(-0.5f, 0.0f, 0.0f, {1, 1, 1}, 0.05f));
    // In the plane z = 0, seen edge-on from this camera: a dot in the plane y = 0 is a line of no height.
    d.params.projectionPlan = {0, 0, 1, 0};
    d.AddDot(Point(0.5f, 0.0f, 0.3f, {1, 1, 1}, 0.05f, PTF_PROJECTED_ON_PLAN));
    Render();
    EXPECT_EQ(LitRows(Pixel(-0.5f)), 12);
    EXPECT_GT(LitRows(Pixel(0.5f)), 0);
    EXPECT_EQ(Read(Pixel(0.5f), 32)[0], 255);
}
