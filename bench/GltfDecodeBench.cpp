// Loading a GLB of eight 1024 x 1024 PNG pictures (made by the test-model
// tool at the build and packed like the test archive, read once into the
// read cache before the runs) with GltfModel::Load and unloading it: the
// pictures decoded by jobs on the engine's four workers, against decoded
// one after another on the loading thread (a poster that runs each job at
// once). Both sides upload to GL the same way; glFinish on both.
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

void Setup() {
    static GLFWwindow* window = nullptr;
    if (window) return;
    window = OpenHiddenGlWindow("GltfDecodeBench", 64, 64);
    FileSystem::SetDataFolder("DataTesmar");
    FileSystem::SetArchivePath(NIMBAR_BENCH_MODELS);
    int length = 0;
    if (!FileSystem::Get().ReadFile(kModel, length)) std::exit(1);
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

BENCHMARK(BM_GltfLoadPool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GltfLoadInline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_GltfLoadPool", "BM_GltfLoadInline", 0.6}});
}
