// The video clip effect's upload step (a 2048 x 200 atlas into one of its
// buffers with glTexSubImage2D) against the plainest upload of the same
// pixels, glTexImage2D into a texture of its own. glFinish on both sides.
// Goal: at most 1.05.
#include "BenchRatio.h"
#include "RawGl.h"

#include "nimbar/effects/video/VideoAtlas.h"
#include "nimbar/effects/video/fxBufferVideo.h"
#include "nimbar/render/buffer/RenderBuffer.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 8, kCellWidth = 256, kCellHeight = 200;

struct Setup {
    GLFWwindow* window = nullptr;
    VideoAtlasLayout layout;
    std::vector<uint8_t> atlas;
    std::unique_ptr<RenderBuffer> buffer; // released in main, while GL and the log exist
    GLuint plain = 0;
};

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    setup.window = OpenHiddenGlWindow("VideoAtlasUploadBench", 64, 64);
    setup.layout = PlanVideoAtlas(kCells, kCellWidth, kCellHeight, 16384);
    setup.atlas.resize(setup.layout.byteSize);
    for (size_t i = 0; i < setup.atlas.size(); ++i) setup.atlas[i] = static_cast<uint8_t>(i * 7);
    // The effect's buffer flags: colour, nearest filtering.
    setup.buffer = std::make_unique<RenderBuffer>();
    setup.buffer->Create("Atlas", setup.layout.width, setup.layout.height, 0, 0x40000201u);
    glCreateTextures(GL_TEXTURE_2D, 1, &setup.plain);
    glBindTexture(GL_TEXTURE_2D, setup.plain);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return setup;
}

void BM_AtlasUpload(benchmark::State& state) {
    Setup& setup = GetSetup();
    for (auto _ : state) {
        fxBufferVideo::UploadAtlas(*setup.buffer, setup.layout, setup.atlas.data());
        glFinish();
    }
}

void BM_AtlasTexImage(benchmark::State& state) {
    Setup& setup = GetSetup();
    for (auto _ : state) {
        glBindTexture(GL_TEXTURE_2D, setup.plain);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, setup.layout.width, setup.layout.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, setup.atlas.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
    }
}

} // namespace

BENCHMARK(BM_AtlasUpload)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AtlasTexImage)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    const int result = RunAndPrintRatio(argc, argv, {{"BM_AtlasUpload", "BM_AtlasTexImage", 1.05}});
    Setup& setup = GetSetup();
    setup.buffer.reset();
    glDeleteTextures(1, &setup.plain);
    return result;
}
