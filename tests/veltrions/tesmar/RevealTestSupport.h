#pragma once
// The reveal effects played on a 128 x 128 "Default" seen by a look-at
// camera, with the production's classes (registered by the test process, as
// start-up registers them) and a "Mesh_Var" variable of the production's
// three elements.
//
//   class MyGl : public reveal_test::RevealGl {};
//   TEST_F(MyGl, ...) { SetWarp(2, 10); Play(Timeline(Item("fxRevealTesmar", ...))); DrawFrame(); At({0, 0, -12}); }
#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace reveal_test {

constexpr int kSize = 128;

class RevealGl : public buffer_test::BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        RenderBuffer::Default.Release();
        RenderBuffer::Default.camera = RenderCamera();
        RenderBuffer::Default.camera.projectionMode = 2;
        RenderBuffer::Default.camera.lookAtEye = {60.0f, 0.0f, -22.0f};
        RenderBuffer::Default.camera.lookAtTarget = {0.0f, 0.0f, -22.0f};
        RenderBuffer::CreateDefault(kSize, kSize);
        VariableManager::Clear();
        warp = static_cast<VariableFloat*>(
            VariableManager::Add(std::make_unique<VariableFloat>("Mesh_Var", "warp_centerx|warp_offsetz|warp_length")));
    }
    void TearDown() override {
        sequence.reset();
        VariableManager::Clear();
        TextureImage::FreeAll();
        glDisable(GL_CULL_FACE);
        RenderBuffer::Default.camera = RenderCamera();
        BufferEffectGl::TearDown();
    }

    void SetWarp(float offsetZ, float length) {
        warp->values[1] = offsetZ;
        warp->values[2] = length;
    }
    void Play(const std::string& timeline) { sequence = buffer_test::PlayedSequence(timeline); }
    template <class Effect>
    Effect& EffectAt(size_t item, size_t track = 0) {
        return dynamic_cast<Effect&>(*sequence->tracks[track]->items[item].effect);
    }
    void DrawFrame() {
        RenderBuffer::BeginFrame(0.0f, false);
        Fill({0, 0, 0, 1}, 1.0f);
        sequence->Update(0.0f);
    }
    // The pixel where the camera shows the world point.
    static std::array<uint8_t, 4> At(const glm::vec3& point) {
        const RenderCamera& camera = RenderBuffer::Default.camera;
        const glm::vec4 clip = camera.projection * camera.view * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::ivec2 pixel((ndc * 0.5f + 0.5f) * static_cast<float>(kSize));
        return ReadPixel(buffer_test::DefaultId(), pixel.x, pixel.y);
    }

    std::unique_ptr<Sequence> sequence;
    VariableFloat* warp = nullptr;
};

} // namespace reveal_test
