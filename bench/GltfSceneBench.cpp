// The production's light test model drawn by its glTF loader effect, the
// reveal slot's item of the production's timeline, at 320 x 180: "Shadows"
// on (one cube of 512 texels per shadow-casting light rendered each frame,
// the filtered lookups) against off. glFinish per frame on both sides. After
// the ratio it prints the frame time at 640 x 360, the production's size.
#include "BenchRatio.h"
#include "ProductionBench.h"

#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/scene3d/fxGLTFLoader.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr const char* kItem = "Reveal";

struct Setup {
    GLFWwindow* window = nullptr;
    std::unique_ptr<fxBase> effect;
};

// The reveal slot's effect, made from its item of the production's timeline
// by the production's own class.
std::unique_ptr<fxBase> MakeRevealEffect(const Json::Value& production) {
    for (const Json::Value& track : production["Tracks"])
        for (const Json::Value& item : track["Items"])
            if (item["FX"]["Properties"]["Name"].asString() == kItem)
                return FxRegistry::GetInstance().CreateFromJson(item["FX"], nullptr);
    std::fprintf(stderr, "no item %s in the production's timeline\n", kItem);
    std::exit(1);
}

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    Json::Value production;
    setup.window = OpenProduction("GltfSceneBench", kWidth, kHeight, production);
    setup.effect = MakeRevealEffect(production);
    if (!dynamic_cast<fxGLTFLoader*>(setup.effect.get())) {
        std::fprintf(stderr, "the item %s is not a glTF loader\n", kItem);
        std::exit(1);
    }
    return setup;
}

fxGLTFLoader& Loader() { return static_cast<fxGLTFLoader&>(*GetSetup().effect); }

void DrawFrame(fxGLTFLoader& effect) {
    RenderBuffer::BeginFrame(1.0f / 60.0f, false);
    effect.OnUpdate();
    glFinish();
}

void BM_GltfScene(benchmark::State& state, bool shadows) {
    fxGLTFLoader& effect = Loader();
    effect.shader.shadows.value = shadows;
    DrawFrame(effect); // unmeasured: the first frame of a mode builds its programs
    const PictureCheck check;
    for (auto _ : state) DrawFrame(effect);
    check.Check(state);
    if (effect.model.lastDraw.primitivesDrawn == 0) state.SkipWithError("the model drew nothing");
    if (shadows && effect.model.lastDraw.shadowCubes == 0) state.SkipWithError("no shadow cube");
}

// Milliseconds per frame, the median of a few frames.
double FrameMilliseconds(fxGLTFLoader& effect, bool shadows) {
    effect.shader.shadows.value = shadows;
    DrawFrame(effect);
    double times[9] = {};
    for (double& t : times) {
        const auto start = std::chrono::steady_clock::now();
        DrawFrame(effect);
        t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    std::sort(std::begin(times), std::end(times));
    return times[std::size(times) / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_GltfSceneShadows", BM_GltfScene, true)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));
    benchmark::RegisterBenchmark("BM_GltfSceneNoShadows", BM_GltfScene, false)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));
    const int result = RunAndPrintRatio(argc, argv, {{"BM_GltfSceneShadows", "BM_GltfSceneNoShadows", 3.0}});
    Setup& setup = GetSetup();
    if (!IsSmokeRun()) {
        RenderBuffer::Default.Release();
        RenderBuffer::CreateDefault(640, 360);
        const double with = FrameMilliseconds(Loader(), true), without = FrameMilliseconds(Loader(), false);
        std::printf("frame at 640 x 360: %.2f ms with shadows, %.2f ms without\n", with, without);
    }
    setup.effect.reset();
    CloseProduction(setup.window);
    return result;
}
