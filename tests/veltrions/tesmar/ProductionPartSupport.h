#pragma once
// Parts of the production's timelines played on their own, for the app tests
// that compare pictures: the tracks of a timeline holding only the named
// items (a track can be switched off), played for a few frames to a time,
// "Default"'s picture read back once its displays are drawn.
//
//   class MyApp : public production_part::ProductionAt640 {};
//   TEST_F(MyApp, ...) {
//       StartProduction();
//       Json::Value production = ReadProduction();
//       auto with = PlayTo(PartOfTheProduction(production, names), 92.0f);
//       double percent = ChangedPercent(with, without);
//       StopProduction();
//   }
//
// Every play starts from a fresh parse, with the random generators back at
// their first value and the frame clock reading the timeline's time, so that
// two plays of one timeline give one picture.
#include "nimbar/application/Application.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/scene3d/fxGLTFLoader.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/RuntimeRandom.h"
#include "support/ApplicationFixture.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace production_part {

constexpr const char* kProductionFile = "seq/_DemoFull_.seq";
constexpr float kTick = 1.0f / 60.0f; // one frame of the production

// The production's archive at 640 x 360, its application started once for
// the test (all its plays share the window, the archive and what they cached).
class ProductionAt640 : public ProductionRunFixture {
protected:
    void SetUp() override {
        ProductionRunFixture::SetUp();
        Launcher::HandInComposedLine(" -win -size640x360");
    }
    void StartProduction() {
        Application::Get().Init(settings);
        ASSERT_EQ(RenderBuffer::Default.GetWidth(), 640);
        ASSERT_EQ(RenderBuffer::Default.GetHeight(), 360);
    }
    // What the plays built goes while the context exists.
    static void StopProduction() {
        Sequence none(1);
        Application::Get().EndRun(none);
    }
};

// A timeline file as the application's file system reads it.
inline Json::Value ReadTimeline(const std::string& path) {
    std::string text;
    Json::Value timeline;
    EXPECT_TRUE(FileSystem::Get().ReadFileToString(path, text)) << path;
    EXPECT_TRUE(JsonRead::Parse(text, timeline)) << path;
    return timeline;
}

inline Json::Value ReadProduction() { return ReadTimeline(kProductionFile); }

// The production's tracks, in order, holding only the named items; the track
// holding the item `off` disabled. Empty tracks are left out.
inline Json::Value PartOfTheProduction(const Json::Value& production, const std::set<std::string>& names,
                                       const std::string& off = "") {
    Json::Value timeline;
    timeline["FramerateBPM"] = production["FramerateBPM"];
    timeline["FramerateSubdiv"] = production["FramerateSubdiv"];
    Json::Value& tracks = timeline["Tracks"] = Json::Value(Json::arrayValue);
    for (const Json::Value& track : production["Tracks"]) {
        Json::Value kept;
        bool holdsOff = false;
        for (const Json::Value& item : track["Items"]) {
            const std::string name = item["FX"]["Properties"]["Name"].asString();
            if (!names.count(name)) continue;
            kept["Items"].append(item);
            holdsOff |= name == off;
        }
        if (kept["Items"].empty()) continue;
        if (holdsOff) kept["Enabled"] = false;
        tracks.append(kept);
    }
    return timeline;
}

// The names of the production's items that play at `time` (seconds).
inline std::set<std::string> ItemsPlayingAt(const Json::Value& production, float time) {
    const double tick = time * 60.0;
    std::set<std::string> names;
    for (const Json::Value& track : production["Tracks"])
        for (const Json::Value& item : track["Items"])
            if (item["FrameStart"].asDouble() <= tick && tick <= item["FrameEnd"].asDouble())
                names.insert(item["FX"]["Properties"]["Name"].asString());
    return names;
}

// How a timeline is played to its picture.
struct Play {
    float time = 0.0f;   // seconds of the timeline at the last frame
    int frames = 3;      // frames played, `step` apart, the last at `time`
    float step = kTick;
    // The path the timeline is played as (references find their host by it).
    std::string path = kProductionFile;
    // Called after the last frame's drawing, before its picture is read.
    std::function<void(Sequence&)> atTime;
};

// "Default"'s picture (RGBA, rows from the bottom) after the timeline played
// its last frames up to `play.time`, with what its displays were given drawn.
inline std::vector<uint8_t> PlayTo(const Json::Value& timeline, const Play& play) {
    platform::ResetRuntimeRand();
    std::srand(1); // what still draws from the C library's generator
    // Effects starting read the current buffer's camera: not the one the last play left there.
    RenderBuffer::Default.camera = RenderCamera{};
    Sequence sequence(0);
    sequence.path = play.path;
    sequence.Parse(timeline, true, true);
    // glTF images decode as they load, not on workers that finish at a frame of their own.
    sequence.ForEachEffect([](fxBase& effect) {
        if (auto* gltf = dynamic_cast<fxGLTFLoader*>(&effect)) gltf->model.SetJobPoster([](GltfTextureJobs::Job job) { job(); });
    });
    sequence.playing = true;
    sequence.SetAllEffectStates(2);
    RenderBuffer::Clock.totalTime = play.time - play.step * static_cast<float>(play.frames);
    const int width = RenderBuffer::Default.GetWidth(), height = RenderBuffer::Default.GetHeight();
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 4);
    for (int frame = play.frames - 1; frame >= 0; --frame) {
        RenderBuffer::BeginFrame(play.step, false);
        sequence.time = play.time - play.step * static_cast<float>(frame + 1);
        sequence.Update(play.step);
        if (frame == 0) {
            if (play.atTime) play.atTime(sequence);
            RenderBuffer::Bind(nullptr); // what the displays were given reaches "Default"
            glGetTextureImage(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              static_cast<GLsizei>(picture.size()), picture.data());
        }
        RenderBuffer::EndFrame(0);
    }
    sequence.Clear();
    return picture;
}

inline std::vector<uint8_t> PlayTo(const Json::Value& timeline, float time, int frames = 3, float step = kTick) {
    Play play;
    play.time = time;
    play.frames = frames;
    play.step = step;
    return PlayTo(timeline, play);
}

// Whether two RGBA pixels differ by 4 levels or more in red, green or blue.
inline bool PixelChanged(const uint8_t* a, const uint8_t* b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>(a[c]) - static_cast<int>(b[c])) >= 4) return true;
    return false;
}

// Per cent of the pixels that changed from one picture to the other.
inline double ChangedPercent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); i += 4) changed += PixelChanged(&a[i], &b[i]) ? 1 : 0;
    return 100.0 * static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

} // namespace production_part
