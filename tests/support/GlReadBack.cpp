/*
 * Turns GL queries and small pixel reads into plain return values that a test can compare. The
 * framebuffer readers bind the framebuffer they are given to GL_READ_FRAMEBUFFER and leave it
 * bound, while the texture readers go by name and change no binding. Results start from a preset
 * value, because a GL call that raises an error writes nothing into them.
 */
#include "support/GlReadBack.h"

#include <gtest/gtest.h>

GLint GlInteger(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

std::array<GLint, 4> GlViewport() {
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

glm::vec4 ReadColor(GLuint framebuffer, int x, int y) {
    glm::vec4 c(-1.0f);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, &c[0]);
    return c;
}

std::array<uint8_t, 4> ReadPixel(GLuint framebuffer, int x, int y) {
    std::array<uint8_t, 4> p{};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

std::vector<uint8_t> ReadPicture(GLuint framebuffer, int width, int height) {
    // The sizes are widened before multiplying, so the product is not computed in int. Four-byte
    // pixels make each row a multiple of 4, so GL's default pack alignment adds no padding: 3 x 2
    // pixels take 24 bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

float ReadDepth(GLuint framebuffer, int x, int y) {
    float d = -1.0f;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}

int ReadStencil(GLuint framebuffer, int x, int y) {
    uint8_t s = 0xEE;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    return s;
}

std::array<uint8_t, 4> ReadTexel(GLuint texture, int x, int y, int layer, int level) {
    std::array<uint8_t, 4> texel{};
    // The 1 x 1 x 1 region is a single texel, and sizeof(texel), 4 bytes here, tells GL how much
    // room it may write to.
    glGetTextureSubImage(texture, level, x, y, layer, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, sizeof(texel), texel.data());
    return texel;
}

std::array<float, 4> ReadTexelFloat(GLuint texture, int x, int y, int layer, int level) {
    std::array<float, 4> texel{};
    glGetTextureSubImage(texture, level, x, y, layer, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof(texel), texel.data());
    return texel;
}

float ReadTexelDepth(GLuint texture, int x, int y, int layer) {
    float depth = -1.0f;
    glGetTextureSubImage(texture, 0, x, y, layer, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, sizeof(depth), &depth);
    return depth;
}

GLint TextureParameter(GLuint texture, GLenum what) {
    GLint value = 0;
    glGetTextureParameteriv(texture, what, &value);
    return value;
}

GLint TextureLevelParameter(GLuint texture, GLenum what, int level) {
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, level, what, &value);
    return value;
}

void ExpectColor(const glm::vec4& got, const glm::vec4& want) {
    // EXPECT rather than ASSERT lets one call report each channel that is off.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 0.01f) << "channel " << i;
}

void Fill(const glm::vec4& color, float depth, int stencil) {
    // glClear obeys the write masks, so a mask left off by earlier drawing would keep old values
    // in place. The masks and clear values set here stay in force afterwards.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepth(depth);
    glClearStencil(stencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void ResetClearValues() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
}
