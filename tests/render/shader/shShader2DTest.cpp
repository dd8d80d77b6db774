#include "nimbar/render/shader/shShader2D.h"

#include "nimbar/render/gl/VertexBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// x, y, u, v of one of the six vertices: 0 left-top, 1 left-bottom, 2 right-bottom, 5 right-top.
std::array<float, 4> Vertex(const std::array<float, 24>& v, int i) {
    return {v[size_t(4 * i)], v[size_t(4 * i + 1)], v[size_t(4 * i + 2)], v[size_t(4 * i + 3)]};
}

void ExpectVertex(const std::array<float, 24>& v, int i, std::array<float, 4> want) {
    const std::array<float, 4> got = Vertex(v, i);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(got[size_t(k)], want[size_t(k)], 1e-5f) << "vertex " << i << " component " << k;
}

} // namespace

TEST(Shader2D, ACentredUnitRectangleIsTheFullScreenQuad) {
    shShader2D program;
    const std::array<float, 24> v = program.GetRectVertices(DrawRectFlags_None, 0.5f, 0.5f, 1.0f, 1.0f);
    for (size_t i = 0; i < v.size(); ++i) EXPECT_FLOAT_EQ(v[i], VertexBuffer::kQuadVertices[i]) << i;
}

TEST(Shader2D, RectangleCornersFollowAnchorsCoverScaleOffsetAndAngle) {
    shShader2D program;
    // Upper-left quarter, anchored at its top-left corner.
    auto v = program.GetRectVertices(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0, 0, 0.5f, 0.5f);
    ExpectVertex(v, 0, {-1, 1, 0, 1});
    ExpectVertex(v, 2, {0, 0, 1, 0});
    // Lower-right quarter, anchored at its bottom-right corner.
    v = program.GetRectVertices(DrawRectFlags_AnchorRight | DrawRectFlags_AnchorBottom, 1, 1, 0.5f, 0.5f);
    ExpectVertex(v, 0, {0, 0, 0, 1});
    ExpectVertex(v, 2, {1, -1, 1, 0});
    // Covering the viewport with a centred rectangle spanning 0.25..0.75: the
    // quad grows to the viewport and the texture stays on the rectangle.
    v = program.GetRectVertices(DrawRectFlags_Cover, 0.5f, 0.5f, 0.5f, 0.5f);
    ExpectVertex(v, 0, {-1, 1, -0.5f, 1.5f});
    ExpectVertex(v, 2, {1, -1, 1.5f, -0.5f});

    program.texScale = {2, 2};
    v = program.GetRectVertices(DrawRectFlags_None, 0.5f, 0.5f, 1, 1);
    ExpectVertex(v, 0, {-1, 1, -0.5f, 1.5f});
    ExpectVertex(v, 5, {1, 1, 1.5f, 1.5f});
    // Scaled about the anchor: the left edge stays at u 0.
    v = program.GetRectVertices(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0, 0, 1, 1);
    ExpectVertex(v, 1, {-1, -1, 0, -1});
    ExpectVertex(v, 5, {1, 1, 2, 1});

    program.texScale = {1, 1};
    program.texOffset = {0.25f, 0};
    v = program.GetRectVertices(DrawRectFlags_None, 0.5f, 0.5f, 1, 1);
    ExpectVertex(v, 0, {-1, 1, 0.25f, 1});
    ExpectVertex(v, 2, {1, -1, 1.25f, 0});
}

TEST(Shader2D, AQuarterTurnTurnsTheCoordinatesCounterClockwise) {
    shShader2D program;
    program.texAngle = 1.5707964f;
    const auto v = program.GetRectVertices(DrawRectFlags_None, 0.5f, 0.5f, 1, 1);
    // The top-left corner now shows the texture's bottom-left: the picture turns clockwise.
    ExpectVertex(v, 0, {-1, 1, 0, 0});
    ExpectVertex(v, 1, {-1, -1, 1, 0});
    ExpectVertex(v, 2, {1, -1, 1, 1});
    ExpectVertex(v, 5, {1, 1, 0, 1});
}
