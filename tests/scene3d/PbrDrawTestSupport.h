#pragma once
// A model drawn by the physically based program into "Default" (64 x 64)
// through the render buffer's camera (eye at z 100 looking down -z, 60
// degrees), for the drawing and shading tests.
//
//   class MyGl : public pbr_draw::PbrDrawGl {};
//   TEST_F(MyGl, ...) { Load("gltf/sphere.glb"); Draw(); ... WorldAt(x, y) ... }
#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/scene3d/GltfModel.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>

namespace pbr_draw {

// Pixels per unit in the plane z = 0.
constexpr float kPixelsPerUnit = 32.0f / (100.0f * 0.57735027f);

// Pixel (x, y) of "Default", y up.
inline std::array<uint8_t, 4> PixelAt(int x, int y) { return ReadPixel(buffer_test::DefaultId(), x, y); }

// The pixel showing the point (x, y) of the plane z = 0.
inline std::array<uint8_t, 4> WorldAt(float x, float y) {
    return PixelAt(static_cast<int>(32.0f + x * kPixelsPerUnit), static_cast<int>(32.0f + y * kPixelsPerUnit));
}

// "Default" through the camera a render buffer starts with, whatever an
// earlier test set; the textures freed and face culling off after each test
// (the model drawing leaves it on).
class DefaultCameraGl : public buffer_test::BufferEffectGl {
protected:
    void SetUp() override {
        RenderBuffer::Default.camera = RenderCamera();
        BufferEffectGl::SetUp();
    }
    void TearDown() override {
        TextureImage::FreeAll();
        glDisable(GL_CULL_FACE);
        BufferEffectGl::TearDown();
    }
};

class PbrDrawGl : public DefaultCameraGl {
protected:
    void TearDown() override {
        model.Unload();
        shader.Release();
        DefaultCameraGl::TearDown();
    }

    void Load(const char* path) {
        shader.Init();
        model.locations.position = shader.positionAttribute;
        model.locations.normal = shader.normalAttribute;
        model.locations.texcoord = shader.texCoordAttribute;
        ASSERT_TRUE(model.Load(path));
    }
    void Draw(const glm::mat4& placement = glm::mat4(1.0f)) {
        RenderBuffer::BeginFrame(0.0f, false);
        Fill({0, 0, 0, 1}, 1.0f);
        model.Draw(nullptr, placement, shader);
    }
    void LightsOff() {
        for (SceneLight& light : model.tree.lights) light.bEnabled = 0;
    }

    GltfModel model;
    shPBRShader shader;
};

} // namespace pbr_draw
