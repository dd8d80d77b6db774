#pragma once
// The vector display GL tests' fixture: a display of 64 x 64 (or what the
// test asks for), a render buffer made current only for its camera (a known
// orthographic MVP, clip z = -z), and a test target bound as the caller.
// Glow is off (Color Brightness 0) and the ambient colour black, so that a
// colour reads back as it was given; tests switch either back on.
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>

class VectorGlFixture : public testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        Log::Get().Clear();
        RenderState::clock = {};
        RenderState::vectorTotals = {};
        Resize(kSize);
    }

    void TearDown() override {
        display.reset();
        RenderBuffer::Current = nullptr;
        camera.Release();
        target.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_ONE, GL_ZERO);
        glStencilMask(0xFF);
    }

    // x, y in -1..1 across the picture; z towards the viewer in -1..1.
    static glm::mat4 Mvp() { return glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f); }

    // The camera and the target (re)made at size x size pixels; the camera is
    // not current while it is remade, so releasing it binds no other buffer.
    void Resize(int size) {
        RenderBuffer::Current = nullptr;
        camera.Release();
        camera.Create("Camera", size, size, 0, 0x401);
        camera.camera.mvp = Mvp();
        RenderBuffer::Current = &camera;
        target = std::make_unique<TestTarget>(size, size);
        target->Bind();
        Fill({0, 0, 0, 0}, 1.0f, 0);
    }

    VectorDisplay& MakeDisplay(int width = kSize, int height = kSize) {
        display = std::make_unique<VectorDisplay>();
        EXPECT_TRUE(display->Create("Test", width, height, nullptr)) << display->GetErrorText();
        display->params.colorBrightness = 0.0f;
        display->params.ambientColor = glm::vec3(0.0f);
        return *display;
    }

    // The pixel column or row of a picture coordinate in -1..1.
    static int Pixel(float v) { return static_cast<int>((v + 1.0f) * 0.5f * kSize); }
    // The picture coordinate of a pixel's centre.
    static float At(int pixel) { return (static_cast<float>(pixel) + 0.5f) / kSize * 2.0f - 1.0f; }

    std::array<uint8_t, 4> Read(int x, int y) const { return ReadPixel(target->Framebuffer(), x, y); }
    // How many pixels of column `x` have more than half red.
    int LitRows(int x) const {
        int n = 0;
        for (int y = 0; y < kSize; ++y) n += Read(x, y)[0] > 128 ? 1 : 0;
        return n;
    }
    void Render(bool noClear = false) {
        target->Bind();
        display->Render(nullptr, noClear);
    }

    RenderBuffer camera;
    std::unique_ptr<TestTarget> target;
    std::unique_ptr<VectorDisplay> display;
};

// A 1 x 1 texture of one colour, for solid brushes and textured runs.
class SolidTexture {
public:
    explicit SolidTexture(const glm::u8vec4& color) {
        glCreateTextures(GL_TEXTURE_2D, 1, &name);
        glTextureStorage2D(name, 1, GL_RGBA8, 1, 1);
        glTextureSubImage2D(name, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &color[0]);
    }
    ~SolidTexture() { glDeleteTextures(1, &name); }
    SolidTexture(const SolidTexture&) = delete;
    SolidTexture& operator=(const SolidTexture&) = delete;
    GLuint name = 0;
};

// The brush colour that leaves the points' own colours as they are.
inline const glm::u8vec4 kWhiteBrush{255, 255, 255, 255};

inline VectorVertex Point(float x, float y, float z = 0.0f, glm::vec3 color = {1, 1, 1}, float thickness = 0.05f,
                          int32_t flags = 0) {
    VectorVertex v;
    v.position = {x, y, z};
    v.color = color;
    v.thickness = thickness;
    v.flags = flags;
    return v;
}
