#pragma once
// What the production's benchmarks share: a hidden window at the render
// size with the production's archive, effect classes, driver kinds,
// variables and built-in programs, its parsed timeline, and a timeline of
// some of its items ready to play; closed again while the context exists.
//
//   Json::Value production;
//   GLFWwindow* window = OpenProduction("MyBench", 640, 360, 0x800, production);
//   std::unique_ptr<Sequence> s = PlayableTimeline(production, items);   // loaded, playing
//   ...
//   s->Clear();  CloseProduction(window);
#include "EngineBenchGl.h"
#include "RawGl.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/RunMode.h"
#include "nimbar/drivers/DriverKinds.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/EngineEffectClasses.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/variables/VariableManager.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"
#include "veltrions/tesmar/ProductionClasses.h"
#include "veltrions/tesmar/ProductionVariables.h"

#include <GLFW/glfw3.h>
#include <json/value.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// "Default" is made with `defaultFlags` (the production's own: half-float colour).
inline GLFWwindow* OpenProduction(const char* title, int width, int height, uint32_t defaultFlags,
                                  Json::Value& production) {
    GLFWwindow* window = OpenHiddenGlWindow(title, width, height);
    // The production's run mode: its camera keys, glow and particles read it.
    AppSettings settings;
    tesmar::FillSettings(settings);
    runModeBit = 1 << settings.runMode;
    FileSystem::SetDataFolder("DataTesmar");
    FileSystem::SetArchivePath(BinaryDir() + "/Veltrions-Tesmar.sts");
    InstallEngineEffectClasses();
    tesmar::RegisterProductionClasses(FxRegistry::GetInstance()); // the timeline's own effects
    InstallDriverKinds();
    InstallTextureVariables();
    CreateBuiltinShaders();
    RenderBuffer::SetDefaultFormat(0, defaultFlags);
    RenderBuffer::CreateDefault(width, height);
    tesmar::RegisterProductionVariables();
    VariableManager::LoadConfig();
    std::string text;
    if (!FileSystem::Get().ReadFileToString("seq/_DemoFull_.seq", text) || !JsonRead::Parse(text, production))
        std::exit(1);
    return window;
}

// A timeline of the production's rates and these tracks, its effects loaded, playing.
inline std::unique_ptr<Sequence> PlayableTimeline(const Json::Value& production, const Json::Value& tracks) {
    Json::Value timeline;
    timeline["FramerateBPM"] = production["FramerateBPM"];
    timeline["FramerateSubdiv"] = production["FramerateSubdiv"];
    timeline["Tracks"] = tracks;
    auto sequence = std::make_unique<Sequence>(0);
    sequence->Parse(timeline, true, true);
    sequence->playing = true;
    sequence->SetAllEffectStates(2);
    return sequence;
}

// After the timelines were cleared.
inline void CloseProduction(GLFWwindow* window) {
    VariableManager::Clear();
    TextureImage::FreeAll();
    CloseEngineGl(window);
}
