#pragma once
// The fluid display GL tests' fixture: a 64 x 64 render buffer made current
// (the display's image is copied into it), the frame clock at a step of 0.1 s,
// and helpers that seed a target's current set texel by texel and read every
// texel back as floats.
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/fluid/FluidDisplay.h"
#include "nimbar/vector/fluid/FluidPrograms.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <glad/gl.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class FluidGlFixture : public testing::Test {
protected:
    static constexpr int kSize = 64;
    static constexpr float kStep = 0.1f;

    void SetUp() override {
        Log::Get().Clear();
        RenderState::clock = {};
        SetStep(kStep);
        screen.Create("Screen", kSize, kSize, 0, 0x401);
        RenderBuffer::Bind(&screen);
        Fill({0, 0, 0, 1}, 1.0f, 0);
    }

    void TearDown() override {
        displays.clear();
        RenderBuffer::Current = nullptr;
        screen.Release();
        RenderBuffer::SetDisplayClasses({});
        RenderState::clock = {};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glBlendFunc(GL_ONE, GL_ZERO);
        ResetClearValues();
        EXPECT_EQ(FluidPrograms::GetUserCount(), 0) << "every display gave the programs back";
    }

    static void SetStep(float step) {
        RenderState::clock.frameStep = step;
        RenderState::clock.frameTime = step;
    }

    // A display of kSize x kSize (or what is asked for): the simulation at
    // half size unless the setup says otherwise.
    FluidDisplay& MakeDisplay(FluidDisplaySetup setup = HalfSimulation(), int width = kSize, int height = kSize) {
        displays.push_back(std::make_unique<FluidDisplay>());
        FluidDisplay& d = *displays.back();
        EXPECT_TRUE(d.Create("Test", width, height, &setup)) << d.GetErrorText();
        return d;
    }
    static FluidDisplaySetup HalfSimulation() {
        FluidDisplaySetup setup;
        setup.enabled = 1;
        setup.simResolution = 0.5f;
        return setup;
    }
    // Nothing but advection: no pressure, no swirl, no loss, no shading, no light.
    static FluidDisplayParams PlainAdvection() {
        FluidDisplayParams p;
        p.densityDiffusion = 0.0f;
        p.velocityDiffusion = 0.0f;
        p.pressureIterations = 0;
        p.vorticity = 0.0f;
        p.shading = false;
        p.bloomIntensity = 0.0f;
        p.sunraysWeight = 0.0f;
        return p;
    }

public:
    // Also for other tests of fluid targets (the display effect's).
    using TexelFunction = std::function<glm::vec4(int x, int y)>;
    static void Seed(Framebuffer& target, const TexelFunction& texel) {
        const int w = target.GetWidth(), h = target.GetHeight();
        std::vector<glm::vec4> texels(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) texels[static_cast<size_t>(y * w + x)] = texel(x, y);
        glTextureSubImage2D(target.GetColorTexture(), 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, texels.data());
    }
    static void SeedUniform(Framebuffer& target, const glm::vec4& value) {
        Seed(target, [&](int, int) { return value; });
    }
    static std::vector<glm::vec4> ReadAll(Framebuffer& target) {
        const int w = target.GetWidth(), h = target.GetHeight();
        std::vector<glm::vec4> texels(static_cast<size_t>(w * h));
        glGetTextureImage(target.GetColorTexture(), 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(texels.size() * sizeof(glm::vec4)), texels.data());
        return texels;
    }
    static glm::vec4 Read(Framebuffer& target, int x, int y) {
        const std::array<float, 4> t = ReadTexelFloat(target.GetColorTexture(), x, y);
        return {t[0], t[1], t[2], t[3]};
    }
    // Texels that are not finite, over every channel.
    static int CountNotFinite(Framebuffer& target) {
        int n = 0;
        for (const glm::vec4& t : ReadAll(target))
            for (int c = 0; c < 4; ++c) n += std::isfinite(t[c]) ? 0 : 1;
        return n;
    }

protected:
    RenderBuffer screen;
    std::vector<std::unique_ptr<FluidDisplay>> displays;
};
