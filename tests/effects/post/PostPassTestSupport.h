#pragma once
// The post passes' GL tests: "Default" at a chosen size and colour format
// holding a known picture, a pass's timeline drawn over it at a chosen
// time, and the whole buffer read back.
//
//   PostPassGl fixture: as BufferEffectGl, with "Default" UseDefault(width, height, format)
//   auto s = PostTimeline("fxPostVHS", R"(">>Noise": 0)");   // one item over ticks 0..600
//   const RgbaPicture before = GradientPicture(64, 37);
//   DrawOver(*s, before, 1.5f);    // BeginFrame, the picture in "Default", the timeline at 1.5 s
//   const RgbaPicture after = ReadDefault();  ... EndFrame();
//   const RgbaPicture got = DrawPass("fxPostVHS", "", before, 1.5f);   // the same in one call
//
// The gradient: red grows to the right, green upwards, blue falls to the
// right, and alpha runs from 0 in the left column to 1 in the right one.
#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/post/fxPostColorGradingAA.h"
#include "nimbar/effects/post/fxPostVHS.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "support/CountOf.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace post_test {

using namespace buffer_test;

// RGBA bytes, rows from the bottom (as GL reads them).
struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    std::array<uint8_t, 4> At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // Channel c of (x, y) as 0..1.
    float Value(int x, int y, int c) const { return static_cast<float>(At(x, y)[static_cast<size_t>(c)]) / 255.0f; }
};

using PixelFunction = std::function<std::array<uint8_t, 4>(int x, int y)>;

inline RgbaPicture MakePicture(int width, int height, const PixelFunction& pixel) {
    RgbaPicture picture{width, height, {}};
    picture.rgba.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (uint8_t v : pixel(x, y)) picture.rgba.push_back(v);
    return picture;
}

inline uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }

inline RgbaPicture GradientPicture(int width, int height) {
    return MakePicture(width, height, [width, height](int x, int y) -> std::array<uint8_t, 4> {
        const float u = static_cast<float>(x) / static_cast<float>(width - 1);
        const float v = static_cast<float>(y) / static_cast<float>(height - 1);
        return {Byte(0.1f + 0.8f * u), Byte(0.15f + 0.7f * v), Byte(0.9f - 0.6f * u), Byte(u)};
    });
}

// "Default" (re)made at this size in this format (FramebufferFlag_Byte, _HalfFloat or _Float).
inline void UseDefault(int width, int height, uint32_t format) {
    RenderBuffer::Current = nullptr;
    RenderBuffer::Default.Release();
    RenderBuffer::SetDefaultFormat(0, format);
    RenderBuffer::CreateDefault(width, height);
}

// The picture written into "Default"'s current colour, bypassing every program.
inline void WritePicture(const RgbaPicture& picture) {
    glTextureSubImage2D(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, 0, 0, picture.width, picture.height,
                        GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
}

inline RgbaPicture ReadDefault() {
    RgbaPicture picture{RenderBuffer::Default.GetWidth(), RenderBuffer::Default.GetHeight(), {}};
    picture.rgba.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
    glGetTextureImage(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(picture.rgba.size()), picture.rgba.data());
    return picture;
}

// Every channel of every pixel as floats (for float buffers).
inline std::vector<float> ReadDefaultFloats() {
    std::vector<float> values(static_cast<size_t>(RenderBuffer::Default.GetWidth()) *
                              static_cast<size_t>(RenderBuffer::Default.GetHeight()) * 4);
    glGetTextureImage(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(values.size() * sizeof(float)), values.data());
    return values;
}

// A timeline of one item of `className` over ticks 0..600, playing.
inline std::unique_ptr<Sequence> PostTimeline(const char* className, const std::string& properties) {
    return PlayedSequence(Timeline(Item(className, properties)));
}

// One frame: "Default" bound and cleared, the picture written, the timeline at `time` seconds.
inline void DrawOver(Sequence& sequence, const RgbaPicture& picture, float time) {
    RenderBuffer::BeginFrame(0.0f, false);
    WritePicture(picture);
    sequence.time = time;
    sequence.Update(0.0f);
}

// One frame of a timeline of `className` over `in` at `time`, read back.
inline RgbaPicture DrawPass(const char* className, const std::string& properties, const RgbaPicture& in, float time) {
    auto sequence = PostTimeline(className, properties);
    DrawOver(*sequence, in, time);
    RgbaPicture got = ReadDefault();
    EndFrame();
    return got;
}

// At a few sizes of "Default", odd and even, the pass gives the gradient back byte for byte.
inline void ExpectGradientBackByteForByte(const char* className, const std::string& properties, float time) {
    for (const glm::ivec2 size : {glm::ivec2(64, 37), glm::ivec2(100, 100), glm::ivec2(256, 145)}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + " " + properties);
        UseDefault(size.x, size.y, FramebufferFlag_Byte);
        const RgbaPicture in = GradientPicture(size.x, size.y);
        EXPECT_EQ(DrawPass(className, properties, in, time).rgba, in.rgba);
    }
}

// How many pixels differ from `reference` in red, green or blue.
inline int ChangedPixels(const RgbaPicture& got, const RgbaPicture& reference) {
    int changed = 0;
    for (size_t i = 0; i < got.rgba.size(); i += 4)
        if (got.rgba[i] != reference.rgba[i] || got.rgba[i + 1] != reference.rgba[i + 1] ||
            got.rgba[i + 2] != reference.rgba[i + 2])
            ++changed;
    return changed;
}

inline bool SameAlpha(const RgbaPicture& got, const RgbaPicture& reference) {
    for (size_t i = 3; i < got.rgba.size(); i += 4)
        if (got.rgba[i] != reference.rgba[i]) return false;
    return true;
}

// The "[Shader] compile" lines logged for a program's fragment stage.
inline int CompileCount(const char* fragmentName) {
    return CountOf(Log::Get().GetText(), std::string("[Shader] compile ") + fragmentName + "\n");
}

inline std::array<GLboolean, 4> ColorWriteMask() {
    std::array<GLboolean, 4> mask{};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    return mask;
}

// A flat picture of one colour.
inline RgbaPicture FlatPicture(int width, int height, std::array<uint8_t, 4> colour) {
    return MakePicture(width, height, [colour](int, int) { return colour; });
}

// The distance of pixel (x, y)'s centre from `centre` in the viewport's
// device units (-1..1 on both axes, y growing downwards as the passes count it).
inline float DeviceDistance(const RgbaPicture& picture, int x, int y, glm::vec2 centre) {
    const float px = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(picture.width) - 1.0f;
    const float py = 1.0f - 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(picture.height);
    return std::hypot(px - centre.x, py - centre.y);
}

// A program's pass limited to a rectangle of the viewport (DrawRect, fractions, y from the top).
inline void DrawRegionPass(shPostPass& program, const RgbaPicture& picture, int flags, float x, float y, float width,
                           float height) {
    RenderBuffer::BeginFrame(0.0f, false);
    WritePicture(picture);
    program.Begin();
    SetPostPassState(PostAlpha_Write);
    program.DrawRect(flags, x, y, width, height);
    program.End();
}

// Pixels whose centre lies outside [x0, x1) x [y0, y1) (fractions, y from the
// top) by at least a pixel: how many differ from `reference`.
inline int ChangedOutside(const RgbaPicture& got, const RgbaPicture& reference, float x0, float y0, float x1,
                          float y1) {
    int changed = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(got.width);
            const float top = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(got.height);
            const float du = 1.0f / static_cast<float>(got.width), dv = 1.0f / static_cast<float>(got.height);
            const bool inside = u > x0 - du && u < x1 + du && top > y0 - dv && top < y1 + dv;
            if (!inside && got.At(x, y) != reference.At(x, y)) ++changed;
        }
    return changed;
}

class PostPassGl : public BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        UseDefault(64, 64, FramebufferFlag_Byte);
        Log::Get().Clear();
    }
    // The passes' shared pictures go with every other image, while the
    // context exists; the next pass that builds loads them again.
    void TearDown() override {
        TextureImage::FreeAll();
        PostVHSNoise& noise = PostVHSNoise::Get();
        noise.texture.Clear();
        noise.file = PostVHSNoise::kFile;
        PostBlueNoise& blueNoise = PostBlueNoise::Get();
        blueNoise.texture.Clear();
        blueNoise.file = PostBlueNoise::kFile;
        BufferEffectGl::TearDown();
        RenderBuffer::SetDefaultFormat(0, FramebufferFlag_Byte);
    }
};

} // namespace post_test
