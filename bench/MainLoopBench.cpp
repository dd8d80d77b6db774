// Cost of one frame of the engine's main loop playing a long empty timeline,
// against a bare GLFW clear-and-swap loop in the same window (640 x 480,
// swap interval 0 and glFinish on both sides).
#include "BenchRatio.h"

#include "nimbar/application/Application.h"
#include "nimbar/render/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/CommandLine.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

namespace {

AppSettings settings;

void StartApplication() {
    static bool started = false;
    if (started) return;
    started = true;
    tesmar::FillSettings(settings);
    UseTestArchive();
    settings.dataArchive = TestArchivePath();
    settings.loadCostList = "app/demo.csv";
    settings.sequenceFile = "app/empty.seq";
    platform::OverrideProcessCommandLine("bench -win -nosync -size640x480");
    Application::Get().Init(settings);
}

void BM_EngineMainLoop(benchmark::State& state) {
    StartApplication();
    Application& app = Application::Get();
    Sequence sequence(1);
    app.BeginRun(settings, sequence);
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
        glViewport(0, 0, 640, 480);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        glFinish();
    }
}

} // namespace

BENCHMARK(BM_EngineMainLoop)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareGlfwLoop)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, "BM_EngineMainLoop", "BM_BareGlfwLoop", 1.05);
}
