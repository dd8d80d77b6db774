#pragma once
// What the production's benchmarks share: a hidden window at the render
// size with the production's archive, effect classes, driver kinds,
// variables and built-in programs, its parsed timeline, and a timeline of
// some of its items ready to play; closed again while the context exists.
//
//   Json::Value production;
//   GLFWwindow* window = OpenProduction("MyBench", 640, 360, production);
//   std::unique_ptr<Sequence> s = PlayableTimeline(production, items);   // loaded, playing
//   ...
//   s->Clear();  CloseProduction(window);
#include "EngineBenchGl.h"
#include "RawGl.h"

#include "nimbar/application/EngineStartup.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/variables/VariableManager.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/Demo.h"

#include <GLFW/glfw3.h>
#include <json/value.h>

#include <cstdlib>
#include <memory>
#include <string>

// Set up as the program sets itself up (its settings, installs and content),
// with the archive of this build and "Default" at the bench's size.
inline GLFWwindow* OpenProduction(const char* title, int width, int height, Json::Value& production) {
    GLFWwindow* window = OpenHiddenGlWindow(title, width, height);
    AppSettings settings;
    tesmar::FillSettings(settings);
    settings.dataArchive = BinaryDir() + "/Veltrions-Tesmar.sts";
    ApplySettings(settings);
    InstallEngine(settings);
    RenderBuffer::CreateDefault(width, height);
    LoadContent(settings);
    std::string text;
    if (!FileSystem::Get().ReadFileToString(settings.sequenceFile, text) || !JsonRead::Parse(text, production))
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
