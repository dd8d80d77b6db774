// Cost of one frame of the engine's main loop playing a long empty timeline,
// in a 640 x 480 window with swap interval 0 and glFinish, against two plain
// GLFW loops in the same window:
// - a bare clear-and-swap loop: the least any frame costs;
// - a loop doing the GPU work every engine frame must do, written with raw GL
//   calls: clear a half-float colour + depth-stencil target at the render
//   size, then draw it into the window with the present's colour arithmetic
//   (multiply, add, clamp to a maximum). The ratio against this one is
//   the engine's own overhead; the ratio against the bare loop adds the cost of
//   rendering offscreen and presenting, which on a software rasteriser is
//   mostly the full-window textured draw. Only the first ratio has a goal
//   (at most 1.05); the second is printed as context.
#include "BenchRatio.h"
#include "RawGl.h"

#include "nimbar/application/Application.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/application/Launcher.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

AppSettings settings;
bool started = false; // Init ran: main shuts the application down

void StartApplication() {
    if (started) return;
    started = true;
    tesmar::FillSettings(settings);
    UseTestArchive();
    settings.dataArchive = TestArchivePath();
    settings.loadCostList = "app/demo.csv";
    settings.sequenceFile = "app/empty.seq";
    Launcher::HandInComposedLine(" -win -nosync -size640x480");
    Application::Get().Init(settings);
}

void BM_EngineMainLoop(benchmark::State& state) {
    StartApplication();
    Application& app = Application::Get();
    Sequence sequence(1);
    if (!app.BeginRun(settings, sequence)) state.SkipWithError("the timeline file was not read");
    sequence.endTick = 1 << 30; // the file has no items; the timeline never ends while measured
    for (auto _ : state) app.RunFrame(settings, sequence);
    app.EndRun(sequence);
}

void BM_BareGlfwLoop(benchmark::State& state) {
    StartApplication();
    GLFWwindow* window = Application::Get().window;
    glfwSwapInterval(0);
    for (auto _ : state) {
        glfwPollEvents();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glFinish();
    }
}

constexpr const char* kClampFragment = "#version 450 core\n"
                                       "in vec2 uv;\n"
                                       "out vec4 color;\n"
                                       "layout(binding = 0) uniform sampler2D picture;\n"
                                       "uniform vec4 mul = vec4(1.0), add = vec4(0.0), top = vec4(1.0);\n"
                                       "void main() { color = clamp(texture(picture, uv) * mul + add, vec4(0.0), top); }\n";

void BM_RawOffscreenLoop(benchmark::State& state) {
    StartApplication();
    GLFWwindow* window = Application::Get().window;
    glfwSwapInterval(0);
    const RawTarget target(kWidth, kHeight, GL_RGBA16F, GL_DEPTH24_STENCIL8);
    const RawProgram clamp(kRawQuadVertex, kClampFragment);
    const RawQuad quad;
    for (auto _ : state) {
        glfwPollEvents();
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(clamp.program);
        glBindTextureUnit(0, target.color);
        quad.Draw();
        glUseProgram(0);
        glfwSwapBuffers(window);
        glFinish();
    }
}


} // namespace

BENCHMARK(BM_EngineMainLoop)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(BM_RawOffscreenLoop)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(BM_BareGlfwLoop)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) {
    const int result = RunAndPrintRatio(argc, argv,
                                        {{"BM_EngineMainLoop", "BM_RawOffscreenLoop", 1.05},
                                         // Context only: the least a frame costs, not a goal for the engine.
                                         {"BM_EngineMainLoop", "BM_BareGlfwLoop", 0.0}});
    if (started) Application::Get().Shutdown();
    return result;
}
