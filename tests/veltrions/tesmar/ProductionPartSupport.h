#pragma once
// Parts of the production's timeline played on their own, for the app tests
// that compare pictures: the tracks of the production holding only the named
// items (a track can be switched off), played for a few frames to a time,
// "Default"'s picture read back once its displays are drawn.
//
//   Json::Value production = ReadProduction();
//   auto with = production_part::PlayTo(production_part::PartOfTheProduction(production, names, "", true), 92.0f);
//   double percent = production_part::ChangedPercent(with, without);
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/RuntimeRandom.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace production_part {

// The production's timeline as the application's file system reads it.
inline Json::Value ReadProduction() {
    std::string text;
    Json::Value production;
    EXPECT_TRUE(FileSystem::Get().ReadFileToString("seq/_DemoFull_.seq", text));
    EXPECT_TRUE(JsonRead::Parse(text, production));
    return production;
}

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

// "Default"'s picture (RGBA, rows from the bottom) after the timeline played
// its last `frames` frames of `step` seconds up to `time`, with what its
// displays were given drawn. The runtime random sequence starts afresh, so
// that each play of a timeline draws the same.
inline std::vector<uint8_t> PlayTo(const Json::Value& timeline, float time, int frames = 3, float step = 1.0f / 60.0f) {
    platform::ResetRuntimeRand();
    Sequence sequence(0);
    sequence.Parse(timeline, true, true);
    sequence.playing = true;
    sequence.SetAllEffectStates(2);
    const int width = RenderBuffer::Default.GetWidth(), height = RenderBuffer::Default.GetHeight();
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 4);
    for (int frame = frames - 1; frame >= 0; --frame) {
        RenderBuffer::BeginFrame(step, false);
        sequence.time = time - step * static_cast<float>(frame + 1);
        sequence.Update(step);
        if (frame == 0) {
            RenderBuffer::Bind(nullptr); // what the displays were given reaches "Default"
            glGetTextureImage(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              static_cast<GLsizei>(picture.size()), picture.data());
        }
        RenderBuffer::EndFrame(0);
    }
    sequence.Clear();
    return picture;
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
