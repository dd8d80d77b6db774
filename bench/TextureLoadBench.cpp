// Loading 16 PNG and 16 JPEG images of 256 x 256 texels from the read cache
// (each file read once before the runs) through Texture::SetFile with the
// linear filter and releasing them, against the plainest path over the same
// bytes: stb_image (bottom row first, RGBA), glTexImage2D, glDeleteTextures.
// glFinish on both sides, so the time includes the uploads.
#include "BenchRatio.h"
#include "QuietStandardOutput.h"
#include "RawGl.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/texture/Texture.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kImagesPerKind = 16;
constexpr int kImageCount = 2 * kImagesPerKind;

struct CachedFile {
    std::string name;
    const uint8_t* bytes = nullptr;
    int length = 0;
};

struct Setup {
    GLFWwindow* window = nullptr;
    std::array<CachedFile, kImageCount> files;
};

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    setup.window = OpenHiddenGlWindow("TextureLoadBench", 64, 64);

    FileSystem::SetDataFolder("DataTesmar");
    FileSystem::SetArchivePath(NIMBAR_BENCH_IMAGES);
    for (int i = 0; i < kImageCount; ++i) {
        CachedFile& file = setup.files[static_cast<size_t>(i)];
        char name[32];
        std::snprintf(name, sizeof(name), "bench/bench%02d.%s", i % kImagesPerKind, i < kImagesPerKind ? "png" : "jpg");
        file.name = name;
        file.bytes = reinterpret_cast<const uint8_t*>(FileSystem::Get().ReadFile(file.name.c_str(), file.length));
        if (!file.bytes) std::exit(1);
    }
    return setup;
}


void BM_EngineTextureLoad(benchmark::State& state) {
    Setup& setup = GetSetup();
    QuietStandardOutput quiet;
    std::array<Texture, kImageCount> textures;
    for (auto _ : state) {
        for (size_t i = 0; i < textures.size(); ++i)
            if (!textures[i].SetFile(setup.files[i].name.c_str())) state.SkipWithError("an image did not load");
        for (Texture& texture : textures) texture.Clear();
        glFinish();
        Log::Get().Clear(); // the log text would grow for the whole run
    }
}

void BM_PlainTextureLoad(benchmark::State& state) {
    Setup& setup = GetSetup();
    std::array<GLuint, kImageCount> names{};
    for (auto _ : state) {
        for (size_t i = 0; i < names.size(); ++i) {
            const CachedFile& file = setup.files[i];
            int width = 0, height = 0, channels = 0;
            stbi_set_flip_vertically_on_load_thread(1);
            stbi_uc* pixels = stbi_load_from_memory(file.bytes, file.length, &width, &height, &channels, 4);
            if (!pixels) state.SkipWithError("an image did not decode");
            glGenTextures(1, &names[i]);
            glBindTexture(GL_TEXTURE_2D, names[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            stbi_image_free(pixels);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(kImageCount, names.data());
        glFinish();
    }
}

BENCHMARK(BM_EngineTextureLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextureLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_EngineTextureLoad", "BM_PlainTextureLoad", 1.10}});
}
