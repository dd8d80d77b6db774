#include "nimbar/application/EngineGlobals.h"

#include "nimbar/application/LauncherConfig.h"
#include "nimbar/application/ScreenRecorderConfig.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JobPool.h"
#include "nimbar/effects/shader/ImagePrograms.h"
#include "nimbar/effects/video/VideoWorkers.h"
#include "nimbar/effects/post/fxDemoGlobalParams.h"
#include "nimbar/effects/post/fxPostColorGradingAA.h"
#include "nimbar/effects/post/fxPostVHS.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/render/shader/shShader2D.h"
#include "nimbar/render/text/DebugText.h"
#include "nimbar/render/texture/CaptureGeometry.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/vector/fluid/FluidPrograms.h"

// One translation unit initialises its globals in the order they are written,
// and each object's destructor is registered when its construction ends: the
// objects below are built top to bottom and destroyed bottom to top. Most are
// function-local statics built by a first call of their accessor; the few
// that are class or namespace globals are defined here, at their place.
// None creates a GL object: that happens on the main thread once a context
// exists, and the shutdown releases them while it still does.
//
// The names of the variable element types (VariableItem::kTypeNames) are
// constants that need no code, before everything else.

namespace {

void BuildVariablesToImages() {
    VariableManager::GetVariables(); // the list of variables
    GetCopyColor2D();                // the built-in programs, shCopyColor2D first
    TextureImage::SharedImages();    // the two lists of texture images
}

void BuildCaptureToFolders() {
    CaptureProjection();             // the cube-capture projection
    CaptureViews();                  // and its six views
    FileSystem::GetDataFolder();     // the data folder and the archive path
    FileSystem::GetArchivePath();
}

void BuildOverlayToPool() {
    GetDebugTextFont();              // the render buffers' overlay font
    shShader::GetErrorText();        // the two strings of the shader source assembly
    shShader::GetAssemblyBuffer();
    JobPool::Get();                  // its four workers start here and wait
    SeedManager::GetSeeds();         // the seed list
    shShader2D::GetSharedQuad();     // the holder of the shared quad
    GetImage2d();                    // the image programs
    fxDemoGlobalParams::GetDefault(); // the default global parameters, current until an item takes over
}

void BuildVideoSlotsToPrograms() {
    VideoWorkers::Shared();          // the video workers' eight slots, no threads until a video effect starts
    ScreenRecorderConfig::Get();     // no keys until Application::Run registers them
    LauncherConfig::Get();
    FluidPrograms::GetAll();         // the fluid display's sixteen programs, not compiled
    PostVHSNoise::Get();             // the VHS passes' noise picture, empty until the first pass builds
    PostBlueNoise::Get();            // the grading passes' dither noise, likewise
}

// Each step runs at its place among the definitions; BuildEngineGlobals
// repeats them, which finds everything built.
bool Built(void (*step)()) {
    step();
    return true;
}

[[maybe_unused]] const bool variablesToImagesBuilt = Built(BuildVariablesToImages);

} // namespace

Texture Texture::Empty;

namespace {
[[maybe_unused]] const bool captureToFoldersBuilt = Built(BuildCaptureToFolders);
} // namespace

RenderBuffer RenderBuffer::Default;

namespace {
[[maybe_unused]] const bool overlayToPoolBuilt = Built(BuildOverlayToPool);
} // namespace

std::string mainSequenceFile;

namespace {
[[maybe_unused]] const bool videoSlotsToProgramsBuilt = Built(BuildVideoSlotsToPrograms);
} // namespace

void BuildEngineGlobals() {
    BuildVariablesToImages();
    BuildCaptureToFolders();
    BuildOverlayToPool();
    BuildVideoSlotsToPrograms();
}
