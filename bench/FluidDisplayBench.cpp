// One step of a 640 x 360 fluid display with the default parameters and
// setup (a 80 x 45 grid, 20 pressure passes, shading, a bloom chain of seven
// levels, sun rays at a quarter size) and the copy into a render buffer,
// through the engine's display, against the same passes in plain GL: the
// same GLSL (the display's generated stage texts), the same float RGBA
// formats and filtering, its own framebuffers and uniform uploads. glFinish
// on both sides; dye and velocity seeded alike.
#include "BenchRatio.h"
#include "RawGl.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/render/shader/shShader2D.h"
#include "nimbar/vector/fluid/FluidDisplay.h"
#include "nimbar/vector/fluid/FluidPrograms.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times one fluid step through the engine's display and through PlainFluid, a hand-written GL
// sequence of the same passes. The plain step takes velocity through curl, vorticity, divergence,
// pressure and gradient subtraction, moves velocity and dye along it, then builds the picture in
// `final` with shading, bloom and sun rays. Passes sample textures on units 0 and 1; fields that
// feed their own update live in pairs that swap after the draw. Both benchmarks share one hidden
// window and its GL state, so the window must exist before any GL object and outlive them all.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kStep = 1.0f / 60.0f;

// The static is filled on the first call, so both benchmarks and the clean-up in main get the same
// window and context.
GLFWwindow* Window() {
    static GLFWwindow* window = OpenHiddenGlWindow("FluidDisplayBench", kWidth, kHeight);
    return window;
}

// A swirl of velocity and bands of dye, the same on both sides.
std::vector<glm::vec4> DyeTexels(int w, int h) {
    std::vector<glm::vec4> texels(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels[static_cast<size_t>(y * w + x)] = {0.5f + 0.5f * std::sin(x * 0.05f), 0.5f + 0.5f * std::cos(y * 0.07f),
                                                      0.3f, 1.0f};
    return texels;
}
std::vector<glm::vec4> VelocityTexels(int w, int h) {
    std::vector<glm::vec4> texels(static_cast<size_t>(w * h));
    // The vector is at right angles to the offset from the centre and grows with it. On the 80 x
    // 45 grid, texel (0, 0) lies at (-40, -22.5) from the centre and gets (-45, 80).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            texels[static_cast<size_t>(y * w + x)] = {(y - h * 0.5f) * 2.0f, (w * 0.5f - x) * 2.0f, 0.0f, 0.0f};
    return texels;
}
// The vector must hold at least w * h texels, row by row, because GL reads that many from the bare
// pointer.
void Upload(GLuint texture, int w, int h, const std::vector<glm::vec4>& texels) {
    glTextureSubImage2D(texture, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, texels.data());
}

// ---- the engine's side ----

void BM_EngineFluidStep(benchmark::State& state) {
    Window();
    RenderBuffer screen;
    screen.Create("Screen", kWidth, kHeight, 0, 0x401);
    RenderBuffer::Bind(&screen);
    FluidDisplaySetup setup;
    setup.enabled = 1;
    FluidDisplay display;
    if (!display.Create("Bench", kWidth, kHeight, &setup)) state.SkipWithError("the display was not created");
    Framebuffer& dye = display.GetTarget(FluidTarget_Dye);
    Framebuffer& velocity = display.GetTarget(FluidTarget_Velocity);
    // The sizes come from the targets themselves, so the seed fills whatever resolution the
    // display chose for each field.
    Upload(dye.GetColorTexture(), dye.GetWidth(), dye.GetHeight(), DyeTexels(dye.GetWidth(), dye.GetHeight()));
    Upload(velocity.GetColorTexture(), velocity.GetWidth(), velocity.GetHeight(),
           VelocityTexels(velocity.GetWidth(), velocity.GetHeight()));
    // Render takes no time step and no frame loop runs here, so the clock is set by hand to the
    // step the plain side passes to Step.
    RenderState::clock.frameStep = RenderState::clock.frameTime = kStep;
    const FluidDisplayParams params;
    for (auto _ : state) {
        display.Render(&params, false);
        // GL only queues commands; waiting here puts the drawing itself inside the measured time.
        glFinish();
    }
    display.Release();
    // `screen` is a local, so the static pointer is cleared before the buffer goes away.
    RenderBuffer::Current = nullptr;
    screen.Release();
}

// ---- the plain side ----

std::string PlainText(const std::string& engineText) {
    // GLSL wants #version ahead of all other code, so the ten-character SHADER_RAW marker at the
    // front is cut off and the header takes its place. The cut is by length alone: the text must
    // begin with that marker.
    return "#version 450 core\n#define VELTRIONS\n" + engineText.substr(std::string("SHADER_RAW").size());
}

// A float RGBA colour texture in a framebuffer, linear and clamped as the engine's.
struct PlainTarget {
    PlainTarget(int w, int h) : width(w), height(h) {
        glCreateTextures(GL_TEXTURE_2D, 1, &color);
        glTextureStorage2D(color, 1, GL_RGBA32F, w, h);
        glTextureParameteri(color, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(color, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(color, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(color, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, color, 0);
        // New texture storage has undefined contents, and the first step reads the pressure pair
        // before any pass has written to it.
        const float black[4] = {0, 0, 0, 1};
        glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);
    }
    ~PlainTarget() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &color);
    }
    // The destructor deletes the GL names, so a copy would delete them a second time.
    PlainTarget(const PlainTarget&) = delete;
    PlainTarget& operator=(const PlainTarget&) = delete;
    int width, height;
    GLuint framebuffer = 0, color = 0;
};

// Two targets read and written in turn.
struct PlainPair {
    // Sampling a texture while drawing into it is undefined in GL, so a pass reads one target and
    // fills the other.
    PlainPair(int w, int h) : sets{std::make_unique<PlainTarget>(w, h), std::make_unique<PlainTarget>(w, h)} {}
    PlainTarget& Read() { return *sets[current]; }
    PlainTarget& Write() { return *sets[1 - current]; }
    // The index flips between 0 and 1. A texture bound from Read() before the swap is the write
    // side afterwards, so it must be bound anew for the next pass.
    void Swap() { current = 1 - current; }
    std::array<std::unique_ptr<PlainTarget>, 2> sets;
    int current = 0;
};

class PlainFluid {
public:
    PlainFluid()
        : simW(kWidth / 8), simH(kHeight / 8), final(kWidth, kHeight), dye(kWidth, kHeight), velocity(simW, simH),
          pressure(simW, simH), divergence(simW, simH), curl(simW, simH), sunray(kWidth / 4, kHeight / 4),
          temp(kWidth, kHeight), tempBlur(kWidth, kHeight) {
        // Programs are stored under their FluidProgram value, which is how Use finds them;
        // blurVertex picks the vertex stage that goes with each fragment stage.
        for (int p = 0; p < FluidProgram_Count; ++p)
            programs[static_cast<size_t>(p)] = std::make_unique<RawProgram>(
                PlainText(FluidPrograms::GetVertexSource(kFluidPrograms[p].blurVertex)),
                PlainText(FluidPrograms::GetFragmentSource(p)));
        // Halves the size until a side would fall below two texels: 320 x 180, 160 x 90, 80 x 45,
        // 40 x 22, 20 x 11, 10 x 5, 5 x 2. The next would be 2 x 1, so the chain ends at seven.
        for (int i = 0; i < 8 && (kWidth >> (i + 1)) >= 2 && (kHeight >> (i + 1)) >= 2; ++i)
            bloom.push_back(std::make_unique<PlainTarget>(kWidth >> (i + 1), kHeight >> (i + 1)));
        Upload(dye.Read().color, kWidth, kHeight, DyeTexels(kWidth, kHeight));
        Upload(velocity.Read().color, simW, simH, VelocityTexels(simW, simH));
    }

    void Step(float dt, GLuint screen) {
        const FluidDisplayParams p;
        const glm::vec2 texel(1.0f / simW, 1.0f / simH);
        // Blending may be left on by earlier GL work, and the simulation passes must overwrite
        // their targets, not add to them.
        glDisable(GL_BLEND);
        Use(FluidProgram_Curl);
        Vec2("texelSize", texel);
        glBindTextureUnit(0, velocity.Read().color);
        Draw(curl);
        Use(FluidProgram_Vorticity);
        Vec2("texelSize", texel);
        glBindTextureUnit(0, velocity.Read().color);
        glBindTextureUnit(1, curl.color);
        Float("curl", p.vorticity);
        Float("dt", dt);
        DrawSwap(velocity);
        Use(FluidProgram_Divergence);
        Vec2("texelSize", texel);
        glBindTextureUnit(0, velocity.Read().color);
        Draw(divergence);
        // Last step's pressure goes through this pass with `value`, and the result is the starting
        // point of the iterations below.
        Use(FluidProgram_Clear);
        glBindTextureUnit(0, pressure.Read().color);
        Float("value", p.pressure);
        DrawSwap(pressure);
        Use(FluidProgram_Pressure);
        Vec2("texelSize", texel);
        // The divergence stays on unit 0 for the whole loop; only unit 1 follows the swapping
        // pressure. With zero iterations the gradient pass would use the result of the clear pass.
        glBindTextureUnit(0, divergence.color);
        for (int i = 0; i < p.pressureIterations; ++i) {
            glBindTextureUnit(1, pressure.Read().color);
            DrawSwap(pressure);
        }
        Use(FluidProgram_GradientSub);
        Vec2("texelSize", texel);
        glBindTextureUnit(0, pressure.Read().color);
        glBindTextureUnit(1, velocity.Read().color);
        DrawSwap(velocity);
        Use(FluidProgram_Advection);
        Vec2("texelSize", texel);
        glBindTextureUnit(0, velocity.Read().color);
        // Velocity is carried along by itself, so the source is the same unit as the velocity
        // field.
        Int("uSource", 0);
        Float("dissipation", p.velocityDiffusion);
        Float("dt", dt);
        DrawSwap(velocity);
        // The swap has made the other texture current, so velocity is bound again and the dye
        // moves with the new field. texelSize and dt keep their values, since uniforms stay with
        // the program.
        glBindTextureUnit(0, velocity.Read().color);
        glBindTextureUnit(1, dye.Read().color);
        Int("uSource", 1);
        Float("dissipation", p.densityDiffusion);
        DrawSwap(dye);
        // The picture is built in a copy, so shading, bloom and rays never flow back into the dye
        // of the next step.
        Use(FluidProgram_Copy);
        glBindTextureUnit(0, dye.Read().color);
        Draw(final.Read());
        Use(FluidProgram_Shading);
        Vec2("texelSize", {1.0f / kWidth, 1.0f / kHeight});
        glBindTextureUnit(0, final.Read().color);
        DrawSwap(final);
        Bloom(p);
        Sunrays(p);
        Use(FluidProgram_Copy);
        glBindTextureUnit(0, final.Read().color);
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glViewport(0, 0, kWidth, kHeight);
        quad.Draw();
    }

private:
    void Bloom(const FluidDisplayParams& p) {
        // The small constant keeps knee above zero when threshold or BloomKnee is 0, so 0.25f /
        // knee stays finite. With 0.6 and 0.7, knee is 0.4201 and the curve is about (0.18, 0.84,
        // 0.595).
        const float knee = p.bloomThreshold * p.BloomKnee + 0.0001f;
        Use(FluidProgram_BloomInit);
        glUniform3f(Location("curve"), p.bloomThreshold - knee, knee * 2.0f, 0.25f / knee);
        Float("threshold", p.bloomThreshold);
        glBindTextureUnit(0, final.Read().color);
        Draw(temp);
        Use(FluidProgram_BloomIter);
        PlainTarget* source = &temp;
        for (auto& level : bloom) {
            // The texel size is that of the texture being read, not of the level being drawn.
            Vec2("texelSize", {1.0f / source->width, 1.0f / source->height});
            glBindTextureUnit(0, source->color);
            Draw(*level);
            source = level.get();
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        // Climbs back from the smallest level, adding each onto the next larger one, which still
        // holds its picture from the way down. Seven levels start with 5 x 2 added onto 10 x 5 and
        // end at bloom[0].
        for (int i = static_cast<int>(bloom.size()) - 2; i >= 0; --i) {
            Vec2("texelSize", {1.0f / source->width, 1.0f / source->height});
            glBindTextureUnit(0, source->color);
            Draw(*bloom[static_cast<size_t>(i)]);
            source = bloom[static_cast<size_t>(i)].get();
        }
        Use(FluidProgram_BloomPost);
        Vec2("texelSize", {1.0f / bloom[0]->width, 1.0f / bloom[0]->height});
        glBindTextureUnit(0, bloom[0]->color);
        Float("intensity", p.bloomIntensity);
        // Blending is still on, so the glow is added to the picture in place and no swap is
        // needed.
        Draw(final.Read());
        glDisable(GL_BLEND);
    }

    // Runs after Bloom, so the mask and the rays see the picture with its glow. `temp` is free
    // again by then and is reused.
    void Sunrays(const FluidDisplayParams& p) {
        Use(FluidProgram_SunrayMask);
        glBindTextureUnit(0, final.Read().color);
        Draw(sunray);
        Use(FluidProgram_Sunray);
        Float("weight", p.sunraysWeight);
        glBindTextureUnit(0, final.Read().color);
        glBindTextureUnit(1, sunray.color);
        Draw(temp);
        Use(FluidProgram_Blur);
        // The blur runs in two passes, across and then down, with the other component zero.
        // tempBlur holds the result in between, as `temp` cannot be read and written at once.
        Vec2("texelSize", {1.0f / kWidth, 0.0f});
        glBindTextureUnit(0, temp.color);
        Draw(tempBlur);
        Vec2("texelSize", {0.0f, 1.0f / kHeight});
        glBindTextureUnit(0, tempBlur.color);
        Draw(temp);
        Use(FluidProgram_Copy);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glBindTextureUnit(0, temp.color);
        Draw(final.Read());
        glDisable(GL_BLEND);
    }

    // Must come before the uniform helpers: they look names up in `current` and set values on the
    // program in use.
    void Use(int program) {
        current = programs[static_cast<size_t>(program)]->program;
        glUseProgram(current);
    }
    GLint Location(const char* name) const { return glGetUniformLocation(current, name); }
    void Float(const char* name, float v) const { glUniform1f(Location(name), v); }
    void Int(const char* name, int v) const { glUniform1i(Location(name), v); }
    void Vec2(const char* name, glm::vec2 v) const { glUniform2f(Location(name), v.x, v.y); }
    // Targets differ in size, so the viewport is set for each draw.
    void Draw(PlainTarget& target) const {
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, target.width, target.height);
        quad.Draw();
    }
    void DrawSwap(PlainPair& pair) const {
        Draw(pair.Write());
        pair.Swap();
    }

    // Members are initialised in order of declaration, so these two must stay ahead of the targets
    // sized from them.
    int simW, simH;
    std::array<std::unique_ptr<RawProgram>, FluidProgram_Count> programs;
    GLuint current = 0;
    RawQuad quad;
    PlainPair final, dye, velocity, pressure;
    PlainTarget divergence, curl, sunray, temp, tempBlur;
    std::vector<std::unique_ptr<PlainTarget>> bloom;
};

void BM_PlainGlFluidStep(benchmark::State& state) {
    Window();
    // Declared after the window exists and destroyed on return, while the context is still alive;
    // building and seeding stay outside the timed loop.
    PlainTarget screen(kWidth, kHeight);
    PlainFluid fluid;
    for (auto _ : state) {
        fluid.Step(kStep, screen.framebuffer);
        glFinish();
    }
}

} // namespace

// Both sides get the same iteration count, so they carry the same seed through equally many steps.
BENCHMARK(BM_EngineFluidStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));
BENCHMARK(BM_PlainGlFluidStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

int main(int argc, char** argv) {
    // The names must match the registered benchmarks. The result is kept so that GL objects can be
    // released before the window and its context go.
    const int result = RunAndPrintRatio(argc, argv, {{"BM_EngineFluidStep", "BM_PlainGlFluidStep", 1.2}});
    FluidPrograms::Release();
    shShader2D::ReleaseSharedQuad();
    shShader::ReleaseAllStageObjects();
    glfwDestroyWindow(Window());
    glfwTerminate();
    return result;
}
