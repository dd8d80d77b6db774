#pragma once
// The GL test programs share one hidden GLFW window with an OpenGL 4.5 core
// debug context, made current for every test. A GL error reported through
// debug output fails the running test, unless a GlErrorsExpected scope is open;
// other debug messages (warnings, performance notes) do not.
//
//   TestTarget target(64, 64);          // an RGBA8 framebuffer, bound
//   ... draw ...
//   EXPECT_PIXEL_NEAR(target.Pixel(10, 10), 255, 0, 0, 255);
#include <glad/gl.h>

#include <array>
#include <cstdint>

struct GLFWwindow;

GLFWwindow* GlTestWindow();

// Puts the GL state tests change back to GL's defaults on the shared window:
// stencil (test, function, masks, operations), depth (test, mask, function),
// blending, colour write mask, face culling, scissor, the bound framebuffer
// (the window's), the viewport (the whole window), the program, vertex array,
// active texture unit, pixel alignments and the clear values; and it reads
// the error flag empty. The GL test program calls it before every test, so a
// test that leaves state behind cannot change the next one's result, in
// whatever order they run.
void ResetGlState();

// Installs the tests' debug callback on the current context (the shared
// window has it; tests that start the application install it on the main
// window's): a GL error fails the running test, other messages do not
// (unless a GlHighSeverityFails scope is open).
void InstallGlErrorCallback();

// While alive, GL errors are counted instead of failing the test.
class GlErrorsExpected {
public:
    GlErrorsExpected();
    ~GlErrorsExpected();
    int Count() const;
};

// While alive, a high-severity debug message fails the running test too,
// except the shader compiler's (its failures show in the log instead).
class GlHighSeverityFails {
public:
    GlHighSeverityFails();
    ~GlHighSeverityFails();
    GlHighSeverityFails(const GlHighSeverityFails&) = delete;
    GlHighSeverityFails& operator=(const GlHighSeverityFails&) = delete;
};

// A small offscreen colour (+ depth-stencil) target for read-backs.
class TestTarget {
public:
    TestTarget(int width, int height, GLenum colorFormat = GL_RGBA8);
    ~TestTarget();
    TestTarget(const TestTarget&) = delete;
    TestTarget& operator=(const TestTarget&) = delete;

    void Bind() const; // framebuffer and full viewport
    std::array<uint8_t, 4> Pixel(int x, int y) const; // y from the bottom, as GL
    std::array<float, 4> PixelFloat(int x, int y) const;
    GLuint Framebuffer() const { return framebuffer; }
    GLuint ColorTexture() const { return color; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    int width, height;
    GLuint framebuffer = 0, color = 0, depthStencil = 0;
};

// Each channel within `tolerance` levels (llvmpipe rounding).
bool PixelNear(const std::array<uint8_t, 4>& got, int r, int g, int b, int a, int tolerance = 2);

#define EXPECT_PIXEL_NEAR(pixel, r, g, b, a)                                                            \
    EXPECT_TRUE(PixelNear((pixel), (r), (g), (b), (a)))                                                 \
        << "got " << int((pixel)[0]) << "," << int((pixel)[1]) << "," << int((pixel)[2]) << ","         \
        << int((pixel)[3])
