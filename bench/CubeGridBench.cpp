// One played frame of the cube grid at the largest count against the
// production's small one: a timeline of an fxObjCubemap item ("Opened" 0.1,
// "TransformCube" turning) and a glowing vector display item ("Color
// Brightness" 1) on a 640 x 360 "Default", glFinish per frame. The grid is 36
// units across under the buffer's own camera (about 30% of the picture's
// height), tilted so three sides show. The display draws one slot of its
// history ("Decay Steps" 1): the cost measured is the cubes', not their trails'.
// Every frame appends 6 n^3 quads; the rasteriser, not the appending,
// dominates, so the ratio stays far below the 150 of the triangle counts.
#include "BenchRatio.h"
#include "ProductionBench.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/sequence/Sequence.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kFrameStep = 1.0f / 60.0f;

std::string Timeline(int cubes) {
    return R"({"FramerateBPM": 120, "FramerateSubdiv": 30, "Tracks": [{"Items": [
        {"FrameStart": 0, "FrameEnd": 72000, "FX": {"Class": "fxObjCubemap", "Properties": {
            "Cubes": )" + std::to_string(cubes) + R"(, "Opened": 0.1, "Size.x": 36, "Size.y": 36, "Size.z": 36,
            "Transform.Rot.x": 25, "Transform.Rot.y": 30,
            "_apAttribDrivers": [{"_eType": 5, "_attribName": "TransformCube.Rot.y", "_sExpression": "x*90"}]}}},
        {"FrameStart": 0, "FrameEnd": 72000, "FX": {"Class": "fxVectorDisplay", "Properties": {
            "Color Brightness": 1, "Decay Steps": 1}}}]}]})";
}

std::unique_ptr<Sequence> Load(int cubes) {
    Json::Value document;
    if (!JsonRead::Parse(Timeline(cubes), document)) std::exit(1);
    auto sequence = std::make_unique<Sequence>(0);
    sequence->Parse(document, true, true);
    sequence->playing = true;
    sequence->SetAllEffectStates(2);
    return sequence;
}

// The triangles the display rendered in the frame.
int PlayFrame(Sequence& sequence) {
    RenderBuffer::BeginFrame(kFrameStep, false);
    sequence.Update(kFrameStep);
    const int triangles = RenderState::vectorTotals.triangles;
    RenderBuffer::EndFrame(0);
    return triangles;
}

struct Setup {
    GLFWwindow* window = nullptr;
    std::unique_ptr<Sequence> large, small;
};

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    setup.window = OpenEngine("CubeGridBench", kWidth, kHeight);
    setup.large = Load(16);
    setup.small = Load(3);
    // The first frame starts the items (the display's start discards what came before it).
    for (Sequence* sequence : {setup.large.get(), setup.small.get()}) PlayFrame(*sequence);
    std::printf("triangles BM_CubeGrid16 = %d\n", PlayFrame(*setup.large));
    std::printf("triangles BM_CubeGrid3 = %d\n", PlayFrame(*setup.small));
    return setup;
}

void BM_CubeGrid(benchmark::State& state, bool large) {
    Setup& setup = GetSetup();
    Sequence& sequence = large ? *setup.large : *setup.small;
    const PictureCheck check;
    for (auto _ : state) {
        PlayFrame(sequence);
        glFinish();
    }
    check.Check(state);
}

void BM_CubeGrid16(benchmark::State& state) { BM_CubeGrid(state, true); }
void BM_CubeGrid3(benchmark::State& state) { BM_CubeGrid(state, false); }

BENCHMARK(BM_CubeGrid16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CubeGrid3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const int result = RunAndPrintRatio(argc, argv, {{"BM_CubeGrid16", "BM_CubeGrid3", 6.0}});
    // Everything with GL objects goes while the context exists.
    Setup& setup = GetSetup();
    for (std::unique_ptr<Sequence>* sequence : {&setup.large, &setup.small}) {
        (*sequence)->Clear();
        sequence->reset();
    }
    CloseProduction(setup.window);
    return result;
}
