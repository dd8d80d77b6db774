#include "support/GlEnvironment.h"

#include "nimbar/application/DisplayConnection.h"
#include "support/GlReadBack.h"
#include "support/HiddenGlWindow.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

GLFWwindow* window = nullptr;
int expectedDepth = 0;
int expectedCount = 0;
int highSeverityDepth = 0;

// Errors only, unless a GlHighSeverityFails scope is open: Mesa also reports
// compiler warnings ("used uninitialized") as high-severity messages of
// another type, and only when its on-disk shader cache misses, so a test
// failing on them would fail on one run and pass on the next. The compiler's
// messages never count here: a compile or link failure shows in the log.
bool Fails(GLenum source, GLenum type, GLenum severity) {
    if (type == GL_DEBUG_TYPE_ERROR) return true;
    return highSeverityDepth > 0 && severity == GL_DEBUG_SEVERITY_HIGH && source != GL_DEBUG_SOURCE_SHADER_COMPILER;
}

void APIENTRY OnGlDebugMessage(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                               const void*) {
    if (!Fails(source, type, severity)) return;
    if (expectedDepth > 0) {
        ++expectedCount;
        return;
    }
    ADD_FAILURE() << (type == GL_DEBUG_TYPE_ERROR ? "GL error: " : "GL high-severity message: ") << message;
}

} // namespace

GLFWwindow* GlTestWindow() { return window; }

void CreateGlTestWindow() {
    if (!ConnectToTheDisplay()) {
        std::fprintf(stderr, "glfwInit failed: the GL tests need a display (run them under xvfb-run)\n");
        std::exit(1);
    }
    window = CreateHiddenGlWindow("gl_tests", 256, 256, true);
    if (!window) {
        std::fprintf(stderr, "no OpenGL 4.5 core window\n");
        std::exit(1);
    }
    InstallGlErrorCallback();
}

void ResetGlState() {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
    glStencilMask(0xFFFFFFFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
    // Rendering the lighting maps leaves it on (render/texture/ImageBasedLighting.cpp).
    glDisable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    // Errors a test expected (GlErrorsExpected) stay in GL's flag until read.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void InstallGlErrorCallback() {
    // An error raised before the callback was there is still in GL's flag.
    const GLenum earlier = glGetError();
    if (earlier != GL_NO_ERROR) ADD_FAILURE() << "GL error 0x" << std::hex << earlier << " before the callback";
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS); // errors reach the test that caused them
    glDebugMessageCallback(OnGlDebugMessage, nullptr);
}

void DestroyGlTestWindow() {
    if (window) glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
}

GlErrorsExpected::GlErrorsExpected() {
    if (expectedDepth++ == 0) expectedCount = 0;
}
GlErrorsExpected::~GlErrorsExpected() { --expectedDepth; }

GlHighSeverityFails::GlHighSeverityFails() { ++highSeverityDepth; }
GlHighSeverityFails::~GlHighSeverityFails() { --highSeverityDepth; }
int GlErrorsExpected::Count() const { return expectedCount; }

TestTarget::TestTarget(int width_, int height_, GLenum colorFormat) : width(width_), height(height_) {
    glCreateTextures(GL_TEXTURE_2D, 1, &color);
    glTextureStorage2D(color, 1, colorFormat, width, height);
    glCreateRenderbuffers(1, &depthStencil);
    glNamedRenderbufferStorage(depthStencil, GL_DEPTH24_STENCIL8, width, height);
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, color, 0);
    glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    Bind();
}

TestTarget::~TestTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depthStencil);
    glDeleteTextures(1, &color);
}

void TestTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

std::array<uint8_t, 4> TestTarget::Pixel(int x, int y) const { return ReadPixel(framebuffer, x, y); }

std::array<float, 4> TestTarget::PixelFloat(int x, int y) const {
    const glm::vec4 c = ReadColor(framebuffer, x, y);
    return {c.r, c.g, c.b, c.a};
}

bool PixelNear(const std::array<uint8_t, 4>& got, int r, int g, int b, int a, int tolerance) {
    const int want[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(got[i]) - want[i]) > tolerance) return false;
    return true;
}
