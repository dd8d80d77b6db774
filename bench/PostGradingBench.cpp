// The grading pass's frame at 640 x 360 over a picture with edges everywhere
// (antialiasing finds work at every pixel): its copy and its pass with the
// grade, antialiasing, gamma and dither on, the table unchanged after the
// first frame, against a plain full-screen copy of the same picture.
// glFinish per frame on both sides.
#include "BenchRatio.h"
#include "ProductionBench.h"
#include "RawGl.h"

#include "nimbar/render/buffer/RenderBuffer.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kFrameStep = 1.0f / 60.0f;

const char* const kGrading = R"({"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxPostColorGradingAA", "Properties": {
    "Apply Color Grading": true, "Apply Anti-aliasing": true, "Apply Gamma": true, "Apply Dither": true,
    "ColorGrading/Lift": 0.2, "ColorGrading/Contrast": 0.25, "ColorGrading/Saturation": 0.1}}})";

// A 3 x 3 pixel checkerboard in two colours, edges in every neighbourhood.
std::vector<uint8_t> EdgePicture() {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t{kWidth} * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Integer division makes the cells: x = 4, y = 1 gives 1 + 0, odd, so the pixel is
            // dark.
            const bool light = ((x / 3) + (y / 3)) % 2 == 0;
            // Red and green carry the edges; blue and alpha stay the same in both colours. The
            // order is the GL_RGBA byte order of the upload.
            for (uint8_t v : {light ? uint8_t{230} : uint8_t{20}, light ? uint8_t{200} : uint8_t{40}, uint8_t{90},
                              uint8_t{255}})
                rgba.push_back(v);
        }
    return rgba;
}

struct Setup {
    GLFWwindow* window = nullptr;
    std::unique_ptr<Sequence> grading;
    std::vector<uint8_t> picture;
};

// Built on the first call only, with the window as the mark that it is done; whichever benchmark
// runs first pays for it before its measured loop.
Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    Json::Value production, tracks(Json::arrayValue), item;
    setup.window = OpenProduction("PostGradingBench", kWidth, kHeight, production);
    JsonRead::Parse(kGrading, item);
    tracks.append(Json::Value())["Items"].append(item);
    setup.grading = PlayableTimeline(production, tracks);
    setup.picture = EdgePicture();
    return setup;
}

// Both sides call this inside the measured loop, so each frame starts from the same pixels and the
// upload counts in both figures.
void WritePicture(const Setup& setup) {
    glTextureSubImage2D(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, 0, 0, kWidth, kHeight, GL_RGBA,
                        GL_UNSIGNED_BYTE, setup.picture.data());
}

void BM_GradingAA(benchmark::State& state) {
    Setup& setup = GetSetup();
    float t = 0.5f;
    for (auto _ : state) {
        RenderBuffer::BeginFrame(kFrameStep, false);
        WritePicture(setup);
        // The test comes before the step, so t climbs from 0.5 to at most about 9.017 and then
        // starts again.
        t = t > 9.0f ? 0.5f : t + kFrameStep;
        setup.grading->time = t;
        setup.grading->Update(kFrameStep);
        // Waits until GL has finished, so the time covers the drawing and not just the queueing of
        // commands.
        glFinish();
    }
}

void BM_PlainCopy(benchmark::State& state) {
    Setup& setup = GetSetup();
    // picture has no binding given, so it reads texture unit 0, where the loop binds the source.
    const RawProgram copy(kRawQuadVertex, "#version 450 core\n"
                                          "in vec2 uv;\n"
                                          "out vec4 colour;\n"
                                          "uniform sampler2D picture;\n"
                                          "void main() { colour = texture(picture, uv); }\n");
    // A target of its own, since drawing into the texture being sampled is undefined in GL; at the
    // same size each pixel copies one texel.
    const RawTarget target(kWidth, kHeight, GL_RGBA16F, GL_DEPTH_COMPONENT24);
    const RawQuad quad;
    for (auto _ : state) {
        RenderBuffer::BeginFrame(kFrameStep, false);
        WritePicture(setup);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(copy.program);
        glBindTextureUnit(0, RenderBuffer::Default.framebuffer.GetColorTexture());
        quad.Draw();
        glBindTextureUnit(0, 0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_GradingAA", BM_GradingAA)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
    benchmark::RegisterBenchmark("BM_PlainCopy", BM_PlainCopy)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
    const int result = RunAndPrintRatio(argc, argv, {{"BM_GradingAA", "BM_PlainCopy", 6.0}});
    Setup& setup = GetSetup();
    // The setup is static and would be destroyed only after main returns, so the timeline is
    // cleared and released here, before the context closes.
    setup.grading->Clear();
    setup.grading.reset();
    CloseProduction(setup.window);
    return result;
}
