// The production's four post passes ("Ring", "Glitch", "Rays", "Colour" with
// the "Globals" they read), each item from the production's timeline moved
// to start at 0 and played at local times inside its span, over a fixed
// picture in a 640 x 360 half-float "Default", against plain GL doing the
// same four colour copies and passes: the same assembled stage texts, every
// active uniform at the value the engine's program holds, the same textures
// on the same units, the same write masks. glFinish per frame on both sides.
#include "BenchRatio.h"
#include "ProductionBench.h"
#include "RawGl.h"
#include "RawUniforms.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/drivers/DriverKinds.h"
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/post/fxPostColorBasic.h"
#include "nimbar/effects/post/fxPostDistortion.h"
#include "nimbar/effects/post/fxPostGodRay.h"
#include "nimbar/effects/post/fxPostVHS.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/EngineEffectClasses.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/variables/VariableManager.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionVariables.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kFrameStep = 1.0f / 60.0f;
// Local times the frames cycle through: inside every pass's span (the glitch lasts 2 s).
constexpr float kFrom = 0.2f, kTo = 1.8f;

struct Pass {
    const char* name;
    PostAlpha alpha;
    int noiseUnit; // 0: no noise picture
};
// In the production's drawing order.
constexpr Pass kPasses[] = {{"Ring", PostAlpha_Write, 0},
                            {"Glitch", PostAlpha_Keep, 1},
                            {"Rays", PostAlpha_Keep, 0},
                            {"Colour", PostAlpha_Write, 0}};

// A timeline of the named items in the production's track order, each moved to start at 0.
std::unique_ptr<Sequence> LoadChain(const Json::Value& production) {
    Json::Value tracks(Json::arrayValue);
    for (const Json::Value& track : production["Tracks"])
        for (Json::Value item : track["Items"]) {
            const std::string name = item["FX"]["Properties"]["Name"].asString();
            bool wanted = name == "Globals";
            for (const Pass& pass : kPasses) wanted |= name == pass.name;
            if (!wanted) continue;
            item["FrameEnd"] = item["FrameEnd"].asInt() - item["FrameStart"].asInt();
            item["FrameStart"] = 0;
            tracks.append(Json::Value())["Items"].append(item);
        }
    return PlayableTimeline(production, tracks);
}

// A fixed picture: a gradient with a bright band the rays and the ring can work on.
std::vector<uint8_t> FixedPicture() {
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t{kWidth} * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool band = y > kHeight / 2 && y < kHeight / 2 + 12;
            rgba.push_back(band ? 255 : static_cast<uint8_t>(x * 255 / kWidth));
            rgba.push_back(band ? 255 : static_cast<uint8_t>(y * 255 / kHeight));
            rgba.push_back(band ? 255 : 96);
            rgba.push_back(255);
        }
    return rgba;
}

struct Setup {
    GLFWwindow* window = nullptr;
    std::unique_ptr<Sequence> chain;
    std::vector<uint8_t> picture;
};

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    Json::Value production;
    // The production's "Default": half-float colour.
    setup.window = OpenProduction("PostChainBench", kWidth, kHeight, production);
    setup.chain = LoadChain(production);
    setup.picture = FixedPicture();
    return setup;
}

void WritePicture(const Setup& setup) {
    glTextureSubImage2D(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, 0, 0, kWidth, kHeight, GL_RGBA,
                        GL_UNSIGNED_BYTE, setup.picture.data());
}

float NextTime(float& t) {
    t += kFrameStep;
    if (t > kTo) t = kFrom;
    return t;
}

// One engine frame at local time t.
void EngineFrame(Setup& setup, float t) {
    RenderBuffer::BeginFrame(kFrameStep, false);
    WritePicture(setup);
    setup.chain->time = t - kFrameStep;
    setup.chain->Update(kFrameStep);
    glFinish();
}

void BM_EnginePostChain(benchmark::State& state) {
    Setup& setup = GetSetup();
    float t = kFrom;
    for (auto _ : state) EngineFrame(setup, NextTime(t));
    for (const Pass& pass : kPasses)
        if (!setup.chain->FindEffectByName(pass.name)) state.SkipWithError("a pass is missing from the timeline");
}

// The program every post effect holds as its member "program".
shShader& ProgramOf(fxBase* effect) {
    if (auto* colour = dynamic_cast<fxPostColorBasic*>(effect)) return colour->program;
    if (auto* ring = dynamic_cast<fxPostDistortion*>(effect)) return ring->program;
    if (auto* tape = dynamic_cast<fxPostVHS*>(effect)) return tape->program;
    if (auto* rays = dynamic_cast<fxPostGodRay*>(effect)) return rays->program;
    std::fprintf(stderr, "not a post pass\n");
    std::exit(1);
}

// A program of ours linked again from its assembled stages, with its uniforms' values.
struct RawPass {
    explicit RawPass(const shShader& engine)
        : raw(engine.GetStage(SHADER_ID_Vertex).finalText, engine.GetStage(SHADER_ID_Fragment).finalText),
          uniforms(CopyUniforms(engine.GetProgram(), raw.program)), time(glGetUniformLocation(raw.program, "iTime")) {}
    void Use(float t) const {
        glUseProgram(raw.program);
        for (const RawUniform& u : uniforms) Upload(u);
        if (time >= 0) glUniform1f(time, t);
    }
    RawProgram raw;
    std::vector<RawUniform> uniforms;
    GLint time;
};

void BM_PlainGlPostChain(benchmark::State& state) {
    Setup& setup = GetSetup();
    // One engine frame builds the programs and gives the values every uniform holds.
    EngineFrame(setup, kFrom);
    Framebuffer& framebuffer = RenderBuffer::Default.framebuffer;
    const GLuint current = framebuffer.GetFramebufferId(), other = framebuffer.GetOtherFramebufferId();
    const GLuint currentColor = framebuffer.GetColorTexture();
    const GLuint otherColor = CopyFramebufferColor(framebuffer, {1.0f, 1.0f}, {1.0f, 1.0f});
    const GLuint noise = PostVHSNoise::Get().texture.GetGLTexture(nullptr, false);
    const RawPass copy(GetCopyColor2D());
    std::vector<std::unique_ptr<RawPass>> passes;
    for (const Pass& pass : kPasses)
        passes.push_back(std::make_unique<RawPass>(ProgramOf(setup.chain->FindEffectByName(pass.name))));
    const RawQuad quad;

    float t = kFrom;
    for (auto _ : state) {
        RenderBuffer::BeginFrame(kFrameStep, false);
        WritePicture(setup);
        NextTime(t);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        for (size_t i = 0; i < std::size(kPasses); ++i) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glBindFramebuffer(GL_FRAMEBUFFER, other);
            copy.Use(t);
            glBindTextureUnit(0, currentColor);
            quad.Draw();
            glBindFramebuffer(GL_FRAMEBUFFER, current);
            passes[i]->Use(t);
            glBindTextureUnit(0, otherColor);
            if (kPasses[i].noiseUnit) glBindTextureUnit(static_cast<GLuint>(kPasses[i].noiseUnit), noise);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, kPasses[i].alpha == PostAlpha_Write ? GL_TRUE : GL_FALSE);
            quad.Draw();
            if (kPasses[i].noiseUnit) glBindTextureUnit(static_cast<GLuint>(kPasses[i].noiseUnit), 0);
        }
        glBindTextureUnit(0, 0);
        glUseProgram(0);
        glFinish();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_EnginePostChain", BM_EnginePostChain)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
    benchmark::RegisterBenchmark("BM_PlainGlPostChain", BM_PlainGlPostChain)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
    const int result = RunAndPrintRatio(argc, argv, {{"BM_EnginePostChain", "BM_PlainGlPostChain", 1.10}});
    Setup& setup = GetSetup();
    setup.chain->Clear();
    setup.chain.reset();
    CloseProduction(setup.window);
    return result;
}
