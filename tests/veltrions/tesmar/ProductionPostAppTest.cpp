// Each post pass of the production changes its scene: a timeline of the
// pass's item with its scene's items, the camera and the global parameters,
// as the production's file places them, played to a time inside the pass at
// 640 x 360, against the same timeline with the pass's track disabled.
#include "nimbar/application/Application.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "support/ApplicationFixture.h"

#include <glad/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct PassRow {
    const char* pass;  // the post item's Name
    float time;        // seconds of the production
    std::set<std::string> scene; // the Names of its scene's items
};

// The production's tracks, in order, holding only the named items; the
// pass's track disabled when asked. Empty tracks are left out.
Json::Value PartOfTheProduction(const Json::Value& production, const std::set<std::string>& names,
                                const std::string& pass, bool passOn) {
    Json::Value timeline;
    timeline["FramerateBPM"] = production["FramerateBPM"];
    timeline["FramerateSubdiv"] = production["FramerateSubdiv"];
    Json::Value& tracks = timeline["Tracks"] = Json::Value(Json::arrayValue);
    for (const Json::Value& track : production["Tracks"]) {
        Json::Value kept;
        bool holdsPass = false;
        for (const Json::Value& item : track["Items"]) {
            const std::string name = item["FX"]["Properties"]["Name"].asString();
            if (!names.count(name)) continue;
            kept["Items"].append(item);
            holdsPass |= name == pass;
        }
        if (kept["Items"].empty()) continue;
        if (holdsPass && !passOn) kept["Enabled"] = false;
        tracks.append(kept);
    }
    return timeline;
}

// "Default"'s picture after the timeline played its last frames up to `time`.
std::vector<uint8_t> PlayTo(const Json::Value& timeline, float time) {
    Sequence sequence(0);
    sequence.Parse(timeline, true, true);
    sequence.playing = true;
    sequence.SetAllEffectStates(2);
    constexpr float kStep = 1.0f / 60.0f;
    std::vector<uint8_t> picture(size_t{640} * 360 * 4);
    for (int frame = 2; frame >= 0; --frame) {
        RenderBuffer::BeginFrame(kStep, false);
        sequence.time = time - kStep * static_cast<float>(frame + 1);
        sequence.Update(kStep);
        if (frame == 0)
            glGetTextureImage(RenderBuffer::Default.framebuffer.GetColorTexture(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                              static_cast<GLsizei>(picture.size()), picture.data());
        RenderBuffer::EndFrame(0);
    }
    sequence.Clear();
    return picture;
}

// Per cent of the pixels whose red, green or blue differ by 4 levels or more.
double ChangedPercent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) >= 4) {
                ++changed;
                break;
            }
    return 100.0 * static_cast<double>(changed) / static_cast<double>(a.size() / 4);
}

class ProductionPost : public ProductionRunFixture {
protected:
    void SetUp() override {
        ProductionRunFixture::SetUp();
        Launcher::HandInComposedLine(" -win -size640x360");
    }
};

} // namespace

TEST_F(ProductionPost, EveryPassChangesItsSceneWhereTheProductionPlacesIt) {
    Application::Get().Init(settings);
    ASSERT_EQ(RenderBuffer::Default.GetWidth(), 640);
    ASSERT_EQ(RenderBuffer::Default.GetHeight(), 360);
    std::string text;
    Json::Value production;
    ASSERT_TRUE(FileSystem::Get().ReadFileToString("seq/_DemoFull_.seq", text));
    ASSERT_TRUE(JsonRead::Parse(text, production));

    for (const PassRow& row : {PassRow{"Colour", 6.0f, {"Intro Sky"}}, PassRow{"Ring", 20.25f, {"Tunnel"}},
                               PassRow{"Glitch", 31.5f, {"Tunnel"}}, PassRow{"Rays", 112.0f, {"Finale"}},
                               PassRow{"Grade", 6.0f, {"Intro Sky"}}, PassRow{"Flare Intro", 12.0f, {"Intro Sky"}},
                               PassRow{"Flare Finale", 112.0f, {"Finale"}}}) {
        SCOPED_TRACE(row.pass);
        std::set<std::string> names = row.scene;
        names.insert({row.pass, "Main Camera", "Globals"});
        const std::vector<uint8_t> with = PlayTo(PartOfTheProduction(production, names, row.pass, true), row.time);
        const std::vector<uint8_t> without = PlayTo(PartOfTheProduction(production, names, row.pass, false), row.time);
        const double percent = ChangedPercent(with, without);
        std::printf("post %s at %g s: %.1f %% of pixels changed by at least 4/255\n", row.pass, row.time, percent);
        EXPECT_GE(percent, 1.0);
    }
    Sequence none(1);
    Application::Get().EndRun(none); // what the run built goes while the context exists
}
