// One full-screen shader effect (a Shadertoy-form fragment file over the
// default vertex stage, 640 x 360) drawn through the engine's 2D program
// classes, against the same assembled stages drawn with plain GL calls: use
// the program, set iResolution and iTime, draw six vertices. glFinish on
// both sides, so the time is the frame's, not the queue's.
#include "BenchRatio.h"
#include "RawGl.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/shShader2D.h"
#include "support/TestArchive.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

constexpr const char* kEffect = R"(void mainImage( out vec4 fragColor, in vec2 fragCoord )
{
    vec2 uv = fragCoord / iResolution.xy;
    vec3 col = 0.5 + 0.5 * cos(iTime + uv.xyx + vec3(0, 2, 4));
    fragColor = vec4(col, 1.0);
}
)";

// The offscreen target both sides draw into.
struct Target {
    GLuint framebuffer = 0, color = 0;
};

struct Setup {
    GLFWwindow* window = nullptr;
    Target target;
    std::array<uint32_t, 256> values{};
    shShader2D program;
};

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    setup.window = OpenHiddenGlWindow("ShaderDrawBench", kWidth, kHeight);

    glCreateTextures(GL_TEXTURE_2D, 1, &setup.target.color);
    glTextureStorage2D(setup.target.color, 1, GL_RGBA8, kWidth, kHeight);
    glCreateFramebuffers(1, &setup.target.framebuffer);
    glNamedFramebufferTexture(setup.target.framebuffer, GL_COLOR_ATTACHMENT0, setup.target.color, 0);

    UseTestArchive();
    setup.program.SetValueBuffer(setup.values.data(), 0, static_cast<int>(setup.values.size()));
    setup.program.LoadStageFile(SHADER_ID_Vertex, shShader::kDefaultVertexFile, false);
    setup.program.SetStageSource(SHADER_ID_Fragment, kEffect, "bench_effect_fs");
    setup.program.timeMode = ShaderTimeMode_System;
    setup.program.Init();
    if (!setup.program.GetProgram()) std::exit(1);
    return setup;
}

void BindTarget(const Target& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, kWidth, kHeight);
}

void BM_EngineShaderEffect(benchmark::State& state) {
    Setup& setup = GetSetup();
    BindTarget(setup.target);
    for (auto _ : state) {
        RenderBuffer::Clock.totalTime += 1.0 / 60.0;
        setup.program.Begin();
        setup.program.DrawQuad();
        setup.program.End();
        glFinish();
    }
}

// The same assembled stages, linked and drawn with nothing of ours in between.
void BM_PlainGlShaderEffect(benchmark::State& state) {
    Setup& setup = GetSetup();
    const RawProgram raw(setup.program.GetStage(SHADER_ID_Vertex).finalText,
                         setup.program.GetStage(SHADER_ID_Fragment).finalText);
    const GLint resolution = glGetUniformLocation(raw.program, "iResolution");
    const GLint time = glGetUniformLocation(raw.program, "iTime");
    const RawQuad quad;

    BindTarget(setup.target);
    float seconds = 0.0f;
    for (auto _ : state) {
        seconds += 1.0f / 60.0f;
        glUseProgram(raw.program);
        glUniform2f(resolution, float(kWidth), float(kHeight));
        glUniform1f(time, seconds);
        quad.Draw();
        glUseProgram(0);
        glFinish();
    }
}

} // namespace

BENCHMARK(BM_EngineShaderEffect)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(BM_PlainGlShaderEffect)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) {
    const int result = RunAndPrintRatio(argc, argv, {{"BM_EngineShaderEffect", "BM_PlainGlShaderEffect", 1.10}});
    Setup& setup = GetSetup();
    setup.program.Release();
    shShader2D::ReleaseSharedQuad();
    glDeleteFramebuffers(1, &setup.target.framebuffer);
    glDeleteTextures(1, &setup.target.color);
    glfwDestroyWindow(setup.window);
    glfwTerminate();
    return result;
}
