// Loading a GLB of eight 1024 x 1024 PNG pictures (made by the test-model
// tool at the build and packed like the test archive, read once into the
// read cache before the runs) with GltfModel::Load and unloading it: the
// pictures decoded by jobs on the engine's four workers, against decoded
// one after another on the loading thread (a poster that runs each job at
// once). Both sides upload to GL the same way; glFinish on both.
//
// Node trees, against a tenth of their size: chains of 4,000 and 400 nodes,
// each node holding a skinned mesh (a skin of 64 joints along the chain)
// and the first one animated. Loading them, and posing the animation once
// (every world and joint matrix again), must cost about ten times as much,
// not a hundred: each world matrix comes from its parent's. The pose's goal
// is 15: its short side takes a tenth of a millisecond, where other work on
// the machine shows most.
#include "BenchRatio.h"
#include "QuietStandardOutput.h"
#include "RawGl.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/scene3d/GltfModel.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>

namespace {

constexpr const char* kModel = "bench/Pictures.glb";
constexpr size_t kPictures = 8;
constexpr const char* kLongChain = "bench/chain-4000.glb";
constexpr const char* kShortChain = "bench/chain-400.glb";

void Setup() {
    static GLFWwindow* window = nullptr;
    if (window) return;
    window = OpenHiddenGlWindow("GltfDecodeBench", 64, 64);
    FileSystem::SetDataFolder("DataTesmar");
    FileSystem::SetArchivePath(NIMBAR_BENCH_MODELS);
    for (const char* file : {kModel, kLongChain, kShortChain}) {
        int length = 0;
        if (!FileSystem::Get().ReadFile(file, length)) std::exit(1);
    }
}

void LoadAndUnload(benchmark::State& state, GltfTextureJobs::Poster poster) {
    Setup();
    QuietStandardOutput quiet;
    GltfModel model;
    if (poster) model.SetJobPoster(std::move(poster));
    for (auto _ : state) {
        if (!model.Load(kModel)) state.SkipWithError("the model did not load");
        for (size_t i = 0; i < kPictures; ++i)
            if (model.FindTexture(static_cast<int>(i))->GetImage() == nullptr) state.SkipWithError("a picture did not arrive");
        model.Unload();
        glFinish();
        Log::Get().Clear(); // the log text would grow for the whole run
    }
}

void BM_GltfLoadPool(benchmark::State& state) { LoadAndUnload(state, nullptr); }

void BM_GltfLoadInline(benchmark::State& state) {
    LoadAndUnload(state, [](GltfTextureJobs::Job job) { job(); });
}

void LoadChain(benchmark::State& state, const char* file) {
    Setup();
    QuietStandardOutput quiet;
    GltfModel model;
    for (auto _ : state) {
        if (!model.Load(file)) state.SkipWithError("the chain did not load");
        model.Unload();
        glFinish();
        Log::Get().Clear();
    }
}

void PoseChain(benchmark::State& state, const char* file) {
    Setup();
    QuietStandardOutput quiet;
    GltfModel model;
    if (!model.Load(file)) state.SkipWithError("the chain did not load");
    float time = 0.25f;
    for (auto _ : state) {
        model.tree.UpdateAnimation(time);
        time = 1.0f - time; // a pose that differs from the last
    }
    benchmark::DoNotOptimize(model.tree.meshes.back()->jointMatrices[0]);
}

BENCHMARK(BM_GltfLoadPool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfLoadInline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_GltfChainLoad4000", LoadChain, kLongChain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GltfChainLoad400", LoadChain, kShortChain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GltfChainPose4000", PoseChain, kLongChain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GltfChainPose400", PoseChain, kShortChain)->Unit(benchmark::kMillisecond);
    return RunAndPrintRatio(argc, argv,
                            {{"BM_GltfLoadPool", "BM_GltfLoadInline", 0.6},
                             {"BM_GltfChainLoad4000", "BM_GltfChainLoad400", 12.0},
                             {"BM_GltfChainPose4000", "BM_GltfChainPose400", 15.0}});
}
