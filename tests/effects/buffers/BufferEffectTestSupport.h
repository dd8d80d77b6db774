#pragma once
// Timelines of buffer effects played frame by frame on a 64 x 64 "Default":
//   "fxFill"  draws its "Color" over the current viewport of the current
//             buffer (and clears its depth to "Depth" there when that is not
//             negative), so a read-back shows where the drawing went
//
//   BufferEffectGl fixture: "Default" 64 x 64 with colour, depth and stencil,
//   the display classes installed; afterwards no buffer current, "Default"
//   released, no display classes, GL state at its defaults. ImageEffectGl:
//   the same with the image programs among the built-in ones.
//   std::unique_ptr<Sequence> s = PlayedSequence(R"({"Tracks": [...]})");
//   PlayFrame(*s, 1.0f / 60);    // BeginFrame, the timeline's update (the effects draw)
//   ... read back ...
//   EndFrame();
#include "nimbar/application/EngineStartup.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shDrawRect2D.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/vector/factory/DisplayFactory.h"
#include "sequence/SequenceTestEffects.h"
#include "sequence/TimelineText.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace buffer_test {

class fxFill : public FxClass<fxFill, fxBase> {
public:
    static constexpr const char* kClassName = "fxFill";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxFill& sample) {
        info.AddAttribute(FxAttributeType::ColorRGBA, "Color", sample, &fxFill::color);
        info.AddAttribute(FxAttributeType::Float, "Depth", sample, &fxFill::depth);
    }
    // A drawn quad, so that stencil writing and testing apply; depth by a
    // clear within the viewport.
    void OnUpdate() override {
        if (depth >= 0.0f) {
            GLint v[4];
            glGetIntegerv(GL_VIEWPORT, v);
            glEnable(GL_SCISSOR_TEST);
            glScissor(v[0], v[1], v[2], v[3]);
            glClearDepth(depth);
            glClear(GL_DEPTH_BUFFER_BIT);
            glClearDepth(1.0);
            glDisable(GL_SCISSOR_TEST);
        }
        shDrawRect2D& rect = GetDrawRect2D();
        rect.BeginColor(color);
        rect.DrawQuad();
        rect.End();
    }
    glm::vec4 color{1.0f, 0.0f, 0.0f, 1.0f};
    float depth = -1.0f; // below 0: depth untouched
};

inline void RegisterFill() {
    if (!FxRegistry::GetInstance().FindClass(fxFill::kClassName)) FxRegistry::GetInstance().Add(fxFill::DeclareAttributes());
}

class BufferEffectGl : public testing::Test {
protected:
    void SetUp() override {
        RegisterFill();
        RenderBuffer::Clock = {};
        // Not the program's format: bytes, which read back exactly, and no
        // display of "Default"'s own (a test's effects make it on first use).
        RenderBuffer::SetDefaultFormat(0, 0x400);
        // Buffers carry their vector display, as in the application: textures
        // sample a buffer only once its requested displays exist. The image
        // programs only where a timeline draws images (ImageEffectGl): each
        // costs a compile in every test.
        InstallDisplayClasses();
        RenderBuffer::CreateDefault(64, 64);
        CreateBuiltinShaders();
        Log::Get().Clear();
    }
    void TearDown() override {
        RenderBuffer::Current = nullptr;
        RenderBuffer::Default.Release();
        RenderBuffer::SetDisplayClasses({});
        ReleaseBuiltinShaders();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        ResetClearValues();
    }
    ScopedTickRate rate{60.0f};
};

// The same with the image programs among the built-in ones, for timelines
// whose images sample what the buffers drew.
class ImageEffectGl : public BufferEffectGl {
protected:
    void SetUp() override {
        InstallRenderExtensions(); // the program's: image programs and display classes
        BufferEffectGl::SetUp();
    }
    void TearDown() override {
        BufferEffectGl::TearDown();
        SetBuiltinShaderExtension({});
    }
};

// Effects initialised, the timeline playing at 0 with its effects loaded.
inline std::unique_ptr<Sequence> PlayedSequence(const std::string& text) {
    std::unique_ptr<Sequence> sequence = sequence_test::ParseSequence(text);
    sequence->playing = true;
    sequence->SetAllEffectStates(2);
    return sequence;
}

inline void PlayFrame(Sequence& sequence, float step) {
    RenderBuffer::BeginFrame(step, false);
    sequence.Update(step);
}

inline void EndFrame() { RenderBuffer::EndFrame(0); }

using timeline_text::Item;
using timeline_text::Timeline;
using timeline_text::TimelineOfTracks;
using timeline_text::Track;

// Fill (GlReadBack.h) of each half of what is bound, 64 pixels wide: columns 0..31, then 32..63.
struct HalfFill {
    glm::vec4 color;
    float depth;
    int stencil;
};
inline void FillHalves(const HalfFill& left, const HalfFill& right) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 32, 64);
    Fill(left.color, left.depth, left.stencil);
    glScissor(32, 0, 32, 64);
    Fill(right.color, right.depth, right.stencil);
    glDisable(GL_SCISSOR_TEST);
}

inline GLuint DefaultId() { return RenderBuffer::Default.framebuffer.GetFramebufferId(); }

// The bytes of "Default"'s pixel (x, y), x and y from the bottom.
inline std::array<uint8_t, 4> At(int x, int y) { return ReadPixel(DefaultId(), x, y); }

// The side of the square "Default" that tests of whole scenes make instead of
// the fixture's 64 x 64 (CreateDefault(kSceneSide, kSceneSide)): room for the
// shapes they check to lie a few pixels apart.
inline constexpr int kSceneSide = 128;

} // namespace buffer_test
