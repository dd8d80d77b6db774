// One frame of 8 buffer effects (640 x 360, cleared each frame), each followed
// by a return to the target before it (fxBufferDefault mode 1), played by a
// timeline between BeginFrame and EndFrame with the present into the window,
// on the program's "Default" (half-float colour, its vector display), against
// raw GL doing the same GPU work: clear a target of "Default"'s format, bind
// and clear 8 framebuffers of the buffers' format (RGBA8 colour + depth),
// binding the default target again after each, then draw the default target
// into the window with the present's clamp. glFinish on both sides.
#include "BenchRatio.h"
#include "ProductionBench.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/Letterbox.h"
#include "nimbar/sequence/Sequence.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kBuffers = 8;
constexpr float kStep = 1.0f / 60.0f;

struct Setup {
    GLFWwindow* window = nullptr;
    Letterbox letterbox;
};

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    setup.window = OpenEngine("BufferEffectBench", kWidth, kHeight);
    Letterbox& box = setup.letterbox;
    box.clientWidth = box.viewportWidth = box.renderWidth = kWidth;
    box.clientHeight = box.viewportHeight = box.renderHeight = kHeight;
    RenderBuffer::SetLetterbox(&box);
    return setup;
}

// 8 tracks of a buffer effect each followed by a track of its return, over a long span.
std::string BufferTimeline() {
    std::string tracks;
    for (int i = 0; i < kBuffers; ++i) {
        const std::string name = "Buffer" + std::to_string(i);
        tracks += std::string(i ? "," : "") + R"({"Items": [{"FrameStart": 0, "FrameEnd": 10000000, "FX": {
            "Class": "fxBufferDisplay", "Properties": {"Name": ")" + name + R"(", "SizePixel.x": 640,
            "SizePixel.y": 360, "KeepRatio": false, "Clear": true}}}]},
            {"Items": [{"FrameStart": 0, "FrameEnd": 10000000, "FX": {
            "Class": "fxBufferDefault", "Properties": {"Mode": 1}}}]})";
    }
    return "{\"Tracks\": [" + tracks + "]}";
}

void BM_EngineBufferEffects(benchmark::State& state) {
    GetSetup();
    Json::Value document;
    if (!JsonRead::Parse(BufferTimeline(), document)) std::exit(1);
    Sequence sequence(0);
    sequence.Parse(document, true, false);
    sequence.playing = true;
    sequence.SetAllEffectStates(2);
    const PictureCheck check;
    for (auto _ : state) {
        RenderBuffer::BeginFrame(kStep, false);
        sequence.Update(kStep);
        RenderBuffer::EndFrame(0);
        glFinish();
    }
    check.Check(state);
    sequence.Clear();
}

// Bound, its viewport set and cleared, as a buffer effect's clear does.
void BindAndClear(const RawTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

constexpr const char* kClampFragment = "#version 450 core\n"
                                       "in vec2 uv;\n"
                                       "out vec4 color;\n"
                                       "layout(binding = 0) uniform sampler2D picture;\n"
                                       "void main() { color = clamp(texture(picture, uv), vec4(0.0), vec4(1.0)); }\n";

void BM_PlainGlTargets(benchmark::State& state) {
    GetSetup();
    const RawTarget defaultTarget(kWidth, kHeight, GL_RGBA16F, GL_DEPTH24_STENCIL8); // "Default"'s format and stencil
    std::array<std::unique_ptr<RawTarget>, kBuffers> targets;
    for (auto& target : targets) target = std::make_unique<RawTarget>(kWidth, kHeight, GL_RGBA8, GL_DEPTH_COMPONENT24);
    const RawProgram clamp(kRawQuadVertex, kClampFragment);
    const RawQuad quad;
    for (auto _ : state) {
        BindAndClear(defaultTarget);
        for (const auto& target : targets) {
            BindAndClear(*target);
            glBindFramebuffer(GL_FRAMEBUFFER, defaultTarget.framebuffer);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(clamp.program);
        glBindTextureUnit(0, defaultTarget.color);
        quad.Draw();
        glUseProgram(0);
        glFlush();
        glFinish();
    }
}

} // namespace

BENCHMARK(BM_EngineBufferEffects)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(BM_PlainGlTargets)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) {
    const int result = RunAndPrintRatio(argc, argv, {{"BM_EngineBufferEffects", "BM_PlainGlTargets", 1.2}});
    RenderBuffer::SetLetterbox(nullptr);
    CloseProduction(GetSetup().window);
    return result;
}
