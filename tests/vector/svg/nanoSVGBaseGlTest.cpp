/*
 * Uploads the triangulated cache layers of an SVG image to OpenGL and checks the pixels they draw.
 * Open parses the text and uploads the buffers, and DrawFirstLayer then draws layer 0 in white on
 * a black 64 x 64 target. A white pixel therefore means that a triangle covers it, and a black one
 * that none does. The tests need a current OpenGL context, and the image is cleared before the
 * fixture ends so that its GPU objects go while the context is there.
 */
#include "nimbar/vector/svg/nanoSVGBase.h"

#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "vector/svg/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Draws a cache layer's triangles in white: image units 0..100 across the target.
const char* kVertexShader = R"(#version 450 core
layout(location = 0) in vec2 position;
void main() { gl_Position = vec4(position / 50.0 - 1.0, 0.0, 1.0); }
)";
const char* kFragmentShader = R"(#version 450 core
out vec4 color;
void main() { color = vec4(1.0); }
)";

GLuint CompileProgram() {
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader}, std::pair{GL_FRAGMENT_SHADER, kFragmentShader}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // A shader attached to a program is only marked for deletion here; it lives until the
        // program is deleted, so nothing is left to free separately.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

class nanoSVGBaseGl : public testing::Test {
protected:
    void TearDown() override {
        // Runs after each test, including one stopped by a failed assertion, so neither GPU
        // objects nor bindings carry over into the next test.
        svg.Clear();
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Opens `body` in a 100 x 100 document and uploads its cache layers.
    void Open(const std::string& body) {
        ASSERT_EQ(svg.OpenImage(ParseSvgText("<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + body +
                                             "</svg>")
                                    .release(),
                                64, 64),
                  1);
        svg.UploadFillBuffers();
        // The upload must leave nothing bound, or later buffer calls elsewhere would change this
        // layer's objects. The element buffer binding is part of the vertex array's state, so it
        // reads 0 once no array is bound.
        EXPECT_EQ(GlInteger(GL_VERTEX_ARRAY_BINDING), 0);
        EXPECT_EQ(GlInteger(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(GlInteger(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    }

    // The first layer's triangles on a black 64 x 64 target.
    void DrawFirstLayer(TestTarget& target) {
        target.Bind();
        Fill({0, 0, 0, 1});
        const SvgLayerRecord& record = *svg.layers[0];
        // Zero would mean that nothing was uploaded for this layer. The assertion leaves this
        // helper only; the calling test goes on.
        ASSERT_NE(record.vertexArray, 0u);
        const GLuint program = CompileProgram();
        glUseProgram(program);
        glBindVertexArray(record.vertexArray);
        // The null pointer is an offset of 0 into the element buffer recorded in the vertex array.
        // indexType has to match the width the indices were uploaded with.
        glDrawElements(GL_TRIANGLES, record.indexCount, record.indexType, nullptr);
        glBindVertexArray(0);
        glUseProgram(0);
        glDeleteProgram(program);
    }

    nanoSVGBase svg;
};

// In units of the 100 x 100 document; the hole lies wholly inside the square.
const std::string kSquare = "M10 10 L90 10 L90 90 L10 90 Z";
const std::string kHole = "M35 35 L65 35 L65 65 L35 65 Z";

} // namespace

TEST_F(nanoSVGBaseGl, FillsACacheLayerAroundItsHole) {
    // Paths are newest first: the outline, listed last, is the first ring.
    for (const std::string& body : {"<path id=\"CACHE1\" d=\"" + kHole + " " + kSquare + "\"/>",
                                    "<path id=\"CACHE3\" d=\"" + kSquare + " " + kHole + "\"/>"}) {
        SCOPED_TRACE(body);
        Open(body);
        EXPECT_EQ(svg.layers[0]->indexType, static_cast<uint32_t>(GL_UNSIGNED_SHORT));
        TestTarget target(64, 64);
        DrawFirstLayer(target);
        // A pixel spans 100 / 64 units, so the centre of pixel 12 lies at about 19.5, between the
        // outline at 10 and the hole at 35. Pixel 32 is at about 50.8 and pixel 2 at about 3.9.
        EXPECT_PIXEL_NEAR(target.Pixel(12, 32), 255, 255, 255, 255); // on the ring
        EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 0, 0, 0, 255);       // in the hole
        EXPECT_PIXEL_NEAR(target.Pixel(2, 2), 0, 0, 0, 255);         // outside
        svg.Clear();
    }
}

TEST_F(nanoSVGBaseGl, UsesThirtyTwoBitIndicesForLargeRings) {
    // Above 65536, the number of points a 16-bit index can tell apart.
    constexpr int kPoints = 70000;
    std::string points;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / kPoints;
        points += std::to_string(50 + 40 * std::cos(a)) + "," + std::to_string(50 + 40 * std::sin(a)) + " ";
    }
    Open("<polygon id=\"CACHE1\" points=\"" + points + "\"/>");
    EXPECT_EQ(svg.layers[0]->indexType, static_cast<uint32_t>(GL_UNSIGNED_INT));
    // Points the triangulator finds collinear (after the decimals of the text) are left out.
    EXPECT_GT(svg.layers[0]->indexCount, 3 * (kPoints / 2));
    EXPECT_EQ(svg.layers[0]->indexCount % 3, 0);
    TestTarget target(64, 64);
    DrawFirstLayer(target);
    EXPECT_PIXEL_NEAR(target.Pixel(32, 32), 255, 255, 255, 255);
    // Row 56 lies at about 88, just inside the circle's edge at 50 + 40 = 90, so a fill that
    // misses the rim would show here.
    EXPECT_PIXEL_NEAR(target.Pixel(32, 56), 255, 255, 255, 255);
    EXPECT_PIXEL_NEAR(target.Pixel(2, 2), 0, 0, 0, 255);
}

TEST_F(nanoSVGBaseGl, ClearDeletesEveryGpuObject) {
    Open("<path id=\"CACHE1\" d=\"" + kSquare + "\"/><path id=\"CACHE2\" d=\"" + kSquare + "\"/>");
    // The names are copied first because Clear drops the layer records that hold them.
    std::vector<GLuint> buffers, arrays;
    for (const auto& record : svg.layers) {
        ASSERT_NE(record->vertexArray, 0u);
        buffers.push_back(record->vertexBuffer);
        buffers.push_back(record->indexBuffer);
        arrays.push_back(record->vertexArray);
    }
    ASSERT_EQ(arrays.size(), 2u);
    svg.Clear();
    for (const GLuint name : buffers) EXPECT_FALSE(glIsBuffer(name));
    for (const GLuint name : arrays) EXPECT_FALSE(glIsVertexArray(name));
}
