// The effects that read files of their own, made from a fuzzed timeline
// whose files come from the same input: nested sequences (fxSequence, which
// nest further), references (fxReference, which read a larger file and copy
// an effect of it), shader effects (fxShader, fxShader2d: stage files with
// their includes, textures) and images (fxImage), beside the fuzz effect.
// The input is split into files at lines "--- <path>": the text before the
// first such line is the timeline's own file (seq/fuzz.seq, also what a
// reference reads unless told otherwise); reads of other paths find the test
// data. The timeline is loaded as the application loads its own, started,
// played a few frames into a 64 x 64 "Default" and cleared.
//
// The shader and image effects compile and upload: the program opens a
// hidden GL window and runs under Xvfb (scripts/fuzz does that).
#include "FuzzArchive.h"
#include "FuzzEffect.h"
#include "FuzzSupport.h"
#include "../support/HiddenGlWindow.h"
#include "nimbar/application/EngineStartup.h"
#include "nimbar/effects/shader/fxImage.h"
#include "nimbar/effects/shader/fxShader.h"
#include "nimbar/effects/shader/fxShader2d.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/fxReference.h"
#include "nimbar/sequence/fxSequence.h"
#include "nimbar/variables/VariableManager.h"

#include <string>
#include <string_view>

namespace {

constexpr const char* kTimelineFile = "seq/fuzz.seq";
constexpr std::string_view kFileMark = "--- ";

// The input's files by the file system's key of their path; a path given
// twice keeps its last text.
FileSystem::MemoryFiles SplitIntoFiles(std::string_view text) {
    FileSystem::MemoryFiles files;
    const FileSystem& fs = FileSystem::Get();
    std::string path = kTimelineFile, body;
    for (size_t at = 0; at <= text.size();) {
        const size_t newline = text.find('\n', at);
        const size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, kFileMark.size()) == kFileMark) {
            files[fs.CacheKey(path)] = std::move(body);
            body.clear();
            path = line.substr(kFileMark.size());
        } else {
            body.append(line);
            if (newline != std::string_view::npos) body += '\n';
        }
        at = end + 1;
    }
    files[fs.CacheKey(path)] = std::move(body);
    return files;
}

void OpenHiddenWindow() {
    if (!glfwInit() || !CreateHiddenGlWindow("fuzz_effect_files", 64, 64, false)) {
        std::fprintf(stderr, "fuzz_effect_files needs a display with OpenGL 4.5: run it under xvfb-run\n");
        std::exit(1);
    }
}

void RegisterFileEffects() {
    FxRegistry& registry = FxRegistry::GetInstance();
    registry.Add(fxSequence::DeclareAttributes());
    registry.Add(fxReference::DeclareAttributes());
    registry.Add(fxShader::DeclareAttributes());
    // As the engine's class table has it: each 2D shader effect keeps the
    // attributes its uniforms declare in records of its own.
    FxClassInfo* shader2d = fxShader2d::GetClassInfo();
    shader2d->perInstanceAttributes = true;
    registry.Add(shader2d);
    registry.Add(fxImage::DeclareAttributes());
}

// Effects may leave a buffer, a program or a test switched on; the next input starts without them.
void ResetGlState() {
    RenderBuffer::Current = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    for (const GLenum test : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE}) glDisable(test);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

// At exit, while the log and the context still exist, as the application's shutdown does.
void ReleaseGl() {
    RenderBuffer::Default.Release();
    ReleaseBuiltinShaders();
}

void PlayFrame(Sequence& timeline, float step) {
    RenderBuffer::BeginFrame(step, false);
    timeline.Update(step);
    RenderBuffer::EndFrame(0);
}

void Play(Sequence& timeline) {
    timeline.StartPlaying();
    // Frames, a jump past the end, then a loop that restarts at the start
    // with seeks, which the last frame performs.
    for (const float step : {0.0f, 1.0f / 60.0f, 0.5f, 1000.0f}) PlayFrame(timeline, step);
    timeline.SetPlayRange(0, -1);
    timeline.playing = true;
    for (int frame = 0; frame < 2; ++frame) PlayFrame(timeline, 1.0f / 60.0f);
}

} // namespace

void fuzz::Setup() {
    fuzz::MountArchive();
    OpenHiddenWindow();
    fuzz::RegisterFuzzEffect();
    RegisterFileEffects();
    InstallTextureVariables();
    InstallRenderExtensions(); // the program's image programs and display classes
    // A byte "Default" without a display of its own: the inputs' effects make
    // what they draw into, and a small plain buffer keeps each run quick.
    RenderBuffer::SetDefaultFormat(0, 0x400);
    RenderBuffer::CreateDefault(64, 64);
    CreateBuiltinShaders();
    std::atexit(ReleaseGl);
    mainSequenceFile = kTimelineFile;
}

void fuzz::Run(const uint8_t* data, size_t size) {
    ticksPerSecond = 60.0f;
    const FileSystem::MemoryFiles files = SplitIntoFiles(fuzz::Text(data, size));
    FileSystem::Get().SetMemoryFiles(&files);
    {
        Sequence timeline(1);
        if (timeline.LoadSequence(kTimelineFile, true, false)) Play(timeline);
        timeline.Clear();
    }
    FileSystem::Get().SetMemoryFiles(nullptr);
    ResetGlState();
}
