// The production's three shader scenes ("Intro Sky", "Tunnel", "Finale"),
// each its item from the production's timeline played frame by frame at
// 640 x 360 with the production's variables, against the same assembled
// stage texts drawn with plain GL calls: the program used, every active
// uniform set to the value the engine's program holds, the same textures on
// the same units, and the same geometry: six vertices for the 2D scenes, the
// model's own vertex arrays (depth-tested) for the tunnel, a 3D shader
// effect. glFinish per frame on both sides.
//
// Then every slot of the production whole: the production's timeline played
// through the slot as the main loop plays it (each frame begun, every item
// that covers the time updated and drawn, the picture presented), one line
// per slot with its frame time against the 4 ms a frame that a scene may cost
// on a CPU rasteriser, and the main thread's CPU time beside it.
//
// With "--noop" (or GALLIUM_NOOP=1 in the environment) the slots alone play
// on Mesa's no-op driver: every draw does nothing, state is still handled, so
// the frame time is the engine's own and the GL front end's. Its goal is
// 1 ms of the main thread's CPU time a frame: an engine that could feed a GPU
// a thousand frames a second. The no-op driver's threaded context is turned
// off (GALLIUM_THREAD=0): regrowing a buffer still in use overruns one of its
// own allocations there, a fault of that driver alone, and without it the
// driver's work stays on the main thread, where it is counted.
#include "BenchRatio.h"
#include "ProductionBench.h"
#include "RawGl.h"
#include "RawUniforms.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/effects/shader/fxShader2d.h"
#include "nimbar/scene3d/fxShader3d.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/EngineEffectClasses.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/variables/VariableManager.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionVariables.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kFrameStep = 1.0f / 60.0f;

struct Scene {
    const char* name;
    float from; // seconds of the timeline the frames cycle through
    float to;
    const char* engineBench;
    const char* plainBench;
};
constexpr Scene kScenes[] = {{"Intro Sky", 4.0f, 14.0f, "BM_EngineIntroSky", "BM_PlainGlIntroSky"},
                             {"Tunnel", 18.0f, 30.0f, "BM_EngineTunnel", "BM_PlainGlTunnel"},
                             {"Finale", 105.0f, 114.0f, "BM_EngineFinale", "BM_PlainGlFinale"}};

// A timeline holding the scene's item alone, as the production's file places it.
std::unique_ptr<Sequence> LoadScene(const Json::Value& production, const char* name) {
    for (const Json::Value& track : production["Tracks"])
        for (const Json::Value& item : track["Items"]) {
            if (item["FX"]["Properties"]["Name"].asString() != name) continue;
            Json::Value tracks;
            tracks[0]["Items"][0] = item;
            return PlayableTimeline(production, tracks);
        }
    std::fprintf(stderr, "no item %s in the production's timeline\n", name);
    std::exit(1);
}

// The production's slots, each played through its span in steps of the
// main loop's largest (0.1 s), from its start again at its end.
struct Slot {
    const char* name;
    float from; // seconds
    float to;
    const char* bench;
};
constexpr float kSlotStep = 0.1f;
constexpr double kFrameBudgetMicroseconds = 4000.0;
constexpr double kNoopFrameBudgetMicroseconds = 1000.0;
// A smoke run plays these frames of each slot, spread over it, before its one measured frame.
constexpr int kSmokeFrames = 4;
constexpr Slot kSlots[] = {{"slot 0-16 s intro", 0.0f, 16.0f, "BM_SlotIntro"},
                           {"slot 16-32 s tunnel", 16.0f, 32.0f, "BM_SlotTunnel"},
                           {"slot 32-48 s circuit", 32.0f, 48.0f, "BM_SlotCircuit"},
                           {"slot 48-64 s console", 48.0f, 64.0f, "BM_SlotConsole"},
                           {"slot 64-80 s abstract", 64.0f, 80.0f, "BM_SlotAbstract"},
                           {"slot 80-104 s reveal", 80.0f, 104.0f, "BM_SlotReveal"},
                           {"slot 104-120 s finale", 104.0f, 120.0f, "BM_SlotFinale"}};

struct Setup {
    GLFWwindow* window = nullptr;
    std::unique_ptr<Sequence> scenes[std::size(kScenes)];
    std::unique_ptr<Sequence> production; // every track
};

Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    Json::Value production;
    setup.window = OpenProduction("ProductionScenesBench", kWidth, kHeight, production);
    for (size_t i = 0; i < std::size(kScenes); ++i) setup.scenes[i] = LoadScene(production, kScenes[i].name);
    setup.production = PlayableTimeline(production, production["Tracks"]);
    return setup;
}

// One frame of the whole timeline at `t`, presented; the next frame's time.
float SlotFrame(Setup& setup, const Slot& slot, float t) {
    RenderBuffer::BeginFrame(kSlotStep, false);
    setup.production->time = t;
    setup.production->Update(kSlotStep);
    RenderBuffer::EndFrame(0);
    glfwSwapBuffers(setup.window);
    glFinish();
    t += kSlotStep;
    return t + kSlotStep >= slot.to ? slot.from : t;
}

// Played through once unmeasured: what its items load at their first frame
// (models, pictures, programs) is not a frame's cost. A smoke run plays a few
// frames spread over the slot instead.
void WarmUpSlot(Setup& setup, const Slot& slot) {
    if (IsSmokeRun()) {
        for (int i = 0; i < kSmokeFrames; ++i) SlotFrame(setup, slot, slot.from + (slot.to - slot.from) * i / kSmokeFrames);
        return;
    }
    float t = slot.from;
    do t = SlotFrame(setup, slot, t);
    while (t != slot.from);
}

void BM_Slot(benchmark::State& state, size_t index) {
    Setup& setup = GetSetup();
    const Slot& slot = kSlots[index];
    static bool warmed[std::size(kSlots)] = {};
    if (!warmed[index]) WarmUpSlot(setup, slot);
    warmed[index] = true;
    float t = slot.from;
    const PictureCheck check;
    for (auto _ : state) t = SlotFrame(setup, slot, t);
    check.Check(state);
    state.SetLabel(slot.name);
}

fxShader& SceneEffect(Sequence& sequence) { return dynamic_cast<fxShader&>(*sequence.tracks[0]->items[0].effect); }

// The next frame's time of a scene, cycling through its range.
float NextTime(float& t, const Scene& scene) {
    t += kFrameStep;
    if (t > scene.to) t = scene.from;
    return t;
}

void BM_EngineScene(benchmark::State& state, size_t index) {
    Setup& setup = GetSetup();
    const Scene& scene = kScenes[index];
    Sequence& sequence = *setup.scenes[index];
    float t = scene.from;
    sequence.time = t;
    const PictureCheck check;
    for (auto _ : state) {
        RenderBuffer::BeginFrame(kFrameStep, false);
        sequence.time = NextTime(t, scene) - kFrameStep;
        sequence.Update(kFrameStep);
        glFinish();
    }
    check.Check(state);
    state.SetLabel(scene.name);
    if (!SceneEffect(sequence).compileLog.empty()) state.SkipWithError("the scene did not build");
}

GLenum SlotTarget(const Texture& texture) {
    const GLenum target = TextureBindTarget(texture.GetImageKind());
    return target ? target : GL_TEXTURE_2D;
}

// The material textures a 3D effect maps onto units 0 to 7 for its first
// primitive (the tunnel has one), on those units instead of its own slots.
void MapMaterialTextures(const fxShader3d& fx, std::vector<std::pair<GLenum, GLuint>>& units) {
    const GltfMaterial* material = fx.model.tree.meshes.at(0)->primitives.at(0)->material;
    for (int unit = 0; unit < fxShader3d::kMappedUnits; ++unit) {
        const int value = fx.meshSlots[0].textureMap[unit];
        if (value >= 0 || value < fxShader3d::kFirstMapping || !material) continue;
        Texture* texture = material->textures[-value - 1];
        units[static_cast<size_t>(unit)] = {GL_TEXTURE_2D, texture ? texture->GetGLTexture(nullptr, false) : 0};
    }
}

void DrawQuad(const RawQuad& quad) {
    glDisable(GL_DEPTH_TEST);
    quad.Draw();
}

// Every primitive of the model from its own vertex array, depth-tested.
void DrawModel(const fxShader3d& fx) {
    glEnable(GL_DEPTH_TEST);
    for (const auto& mesh : fx.model.tree.meshes)
        for (const auto& primitive : mesh->primitives) {
            glBindVertexArray(primitive->vertexArray);
            primitive->Draw();
        }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
}

void BM_PlainGlScene(benchmark::State& state, size_t index) {
    Setup& setup = GetSetup();
    const Scene& scene = kScenes[index];
    Sequence& sequence = *setup.scenes[index];
    fxShader& fx = SceneEffect(sequence);
    const shShader& program = *fx.GetShaderProgram();
    // One engine frame gives the values every uniform holds.
    RenderBuffer::BeginFrame(kFrameStep, false);
    sequence.time = scene.from;
    sequence.Update(0.0f);
    glFinish();
    const RawProgram raw(program.GetStage(SHADER_ID_Vertex).finalText, program.GetStage(SHADER_ID_Fragment).finalText);
    const std::vector<RawUniform> uniforms = CopyUniforms(program.GetProgram(), raw.program);
    const GLint time = glGetUniformLocation(raw.program, "iTime");
    std::vector<std::pair<GLenum, GLuint>> units(fxShader::kTextureSlots);
    for (int i = 0; i < fxShader::kTextureSlots; ++i)
        units[static_cast<size_t>(i)] = {SlotTarget(fx.textures[i]), fx.textures[i].GetGLTexture(nullptr, false)};
    const auto* model = dynamic_cast<const fxShader3d*>(&fx);
    if (model) MapMaterialTextures(*model, units);
    const RawQuad quad;

    float t = scene.from;
    for (auto _ : state) {
        RenderBuffer::BeginFrame(kFrameStep, false);
        glUseProgram(raw.program);
        for (const RawUniform& u : uniforms) Upload(u);
        glUniform1f(time, NextTime(t, scene));
        for (size_t i = 0; i < units.size(); ++i) {
            if (!units[i].second) continue;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(units[i].first, units[i].second);
        }
        glDisable(GL_BLEND);
        if (model)
            DrawModel(*model);
        else
            DrawQuad(quad);
        for (size_t i = 0; i < units.size(); ++i) {
            if (!units[i].second) continue;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(units[i].first, 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(0);
        glFinish();
    }
    state.SetLabel(scene.name);
}

// Whether the slots play on the no-op driver: "--noop" (taken out of the
// arguments) or GALLIUM_NOOP set. Either way the driver is chosen before the
// window opens, its threaded context off.
bool UseNoopDriver(int& argc, char** argv) {
    bool noop = std::getenv("GALLIUM_NOOP") != nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--noop") == 0)
            noop = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (noop) {
        setenv("GALLIUM_NOOP", "1", 0);
        setenv("GALLIUM_THREAD", "0", 0);
    }
    return noop;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0); // the music effect's device: no sound while measuring
    const bool noop = UseNoopDriver(argc, argv);
    // On the no-op driver the scenes and their plain GL sides both draw nothing: only the slots play.
    if (!noop)
        for (size_t i = 0; i < std::size(kScenes); ++i) {
            benchmark::RegisterBenchmark(kScenes[i].engineBench, BM_EngineScene, i)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(BenchMinTime(0.5));
            benchmark::RegisterBenchmark(kScenes[i].plainBench, BM_PlainGlScene, i)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(BenchMinTime(0.5));
        }
    for (size_t i = 0; i < std::size(kSlots); ++i)
        benchmark::RegisterBenchmark(kSlots[i].bench, BM_Slot, i) // llvmpipe's threads draw: wall time
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(BenchMinTime(0.5))
            ->UseRealTime();
    std::vector<BenchBudget> budgets;
    for (const Slot& slot : kSlots)
        budgets.push_back(noop ? BenchBudget{slot.bench, std::string(slot.name) + " (no-op driver)",
                                             kNoopFrameBudgetMicroseconds, true}
                               : BenchBudget{slot.bench, slot.name, kFrameBudgetMicroseconds});
    const int result = RunAndPrintRatio(argc, argv,
                                        {{kScenes[0].engineBench, kScenes[0].plainBench, 1.10},
                                         {kScenes[1].engineBench, kScenes[1].plainBench, 1.10},
                                         {kScenes[2].engineBench, kScenes[2].plainBench, 1.10}},
                                        budgets);
    Setup& setup = GetSetup();
    setup.production->Clear();
    setup.production.reset();
    for (auto& scene : setup.scenes) {
        scene->Clear();
        scene.reset();
    }
    CloseProduction(setup.window);
    return result;
}
