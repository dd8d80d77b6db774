#pragma once
// What the benchmarks that play the engine as the program plays it share: a
// hidden window at the render size set up by the program's own start-up (its
// settings, the archive of this build, the engine's installs, "Default" with
// the program's displays and format, the production's content), the
// production's parsed timeline, and a timeline of some of its items ready to
// play; closed again while the context exists.
//
//   GLFWwindow* window = OpenEngine("MyBench", 640, 360);               // set up as the program
//   Json::Value production;
//   GLFWwindow* window = OpenProduction("MyBench", 640, 360, production); // and its timeline read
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

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The program's settings with the archive of this build.
inline AppSettings ProductionSettings() {
    AppSettings settings;
    tesmar::FillSettings(settings);
    settings.dataArchive = BinaryDir() + "/Veltrions-Tesmar.sts";
    return settings;
}

// Set up as the program sets itself up (its settings, installs and content),
// with the archive of this build and "Default" at the bench's size. The
// program ends with exit code 1 when "Default" lacks the displays the
// program's format asks for: no figure of such a set-up means anything.
inline GLFWwindow* OpenEngine(const char* title, int width, int height) {
    GLFWwindow* window = OpenHiddenGlWindow(title, width, height);
    const AppSettings settings = ProductionSettings();
    ApplySettings(settings);
    InstallEngine(settings);
    RenderBuffer::CreateDefault(width, height);
    LoadContent(settings);
    if (const char* missing = RenderBuffer::Default.MissingRequestedDisplay()) {
        std::fprintf(stderr, "\"Default\" was made without the %s display it asks for\n", missing);
        std::exit(1);
    }
    return window;
}

// OpenEngine, and the production's timeline parsed into `production`.
inline GLFWwindow* OpenProduction(const char* title, int width, int height, Json::Value& production) {
    GLFWwindow* window = OpenEngine(title, width, height);
    std::string text;
    if (!FileSystem::Get().ReadFileToString(ProductionSettings().sequenceFile, text) || !JsonRead::Parse(text, production))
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
