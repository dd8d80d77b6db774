// Every effect class of the engine and of the production shows in the
// production: for one item of each class, the production's timeline played
// at 640 x 360 to a time inside the item's span, from the same seed and
// clock, with the item and with it disabled (inside its own file, for an item
// of a nested file), and the two pictures differ in at least a few tenths of
// a per cent of the pixels. A class that only serves another (music that a
// meter follows, a music reference that plays nothing) is checked by what it
// does instead. Only the base class and the engine's test effects, which the
// README names, have no row; a class without one fails the check by name.
#include "nimbar/core/FileSystem.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/music/fxMusic.h"
#include "nimbar/effects/music/fxMusicReference.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/sequence/fxSequence.h"
#include "support/ScopedEnvironment.h"
#include "platform/ImageEncoder.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionClasses.h"
#include "veltrions/tesmar/ProductionPartSupport.h"

#include <json/writer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace production_part;

// fxBase draws nothing: every effect derives from it.
constexpr const char* kBaseClass = "fxBase";
// The engine's test effects: a wireframe cube, a spiral and a test scene.
constexpr const char* kTestEffects[] = {"fxBasicShader2d", "fxBasicShader3d", "fxBasicScene"};

constexpr const char* kProduction = kProductionFile;
constexpr const char* kMonitor = "seq/MonitorContent.seq"; // nested by "Monitor Content", 48-64 s
constexpr const char* kScreen = "seq/RevealScreen.seq";    // nested by "Reveal Screen", 80-104 s

// The smallest share of the picture an item must change: a thin cartridge
// changes about 1 %; noise between two plays of one timeline is none at all.
constexpr double kShownPercent = 0.3;

// What a helper does, read from the played timeline at the row's time
// (`root`, the timeline played; `item`, the row's item as it plays): true
// when it does it, with the figures in `figure`.
using HelperCheck = bool (*)(const Sequence& root, const SequenceItem& item, std::string& figure);

// How the picture "without the item" is made.
enum class Without {
    Disabled, // the item's "Enabled": false
    Removed,  // the item taken out of its track (for a class that acts while loaded, enabled or not)
};

struct CoverageRow {
    const char* className;
    const char* item;                  // its Name in `file`
    float time;                        // seconds of `root`, inside the item's span
    const char* file = kProduction;    // the file holding the item
    const char* root = kProduction;    // the timeline played
    Without without = Without::Disabled;
    int frames = 3;                    // frames played up to `time`, `step` apart
    float step = kTick;
    HelperCheck helper = nullptr;      // set: what the item does instead of drawing
    bool audio = false;                // played with an audio device (SDL's silent one)
};

// ---------------------------------------------------------------------------
// Helpers' checks

bool Plays(const SequenceItem& item) { return item.Enabled && item.effect->Enabled && item.effect->state == 3; }

// The production's music: its file open on a device that runs at a volume
// above 0, its clock (start time + local time) at the timeline's time.
bool MusicPlaysInStep(const Sequence& root, const SequenceItem& item, std::string& figure) {
    const auto* music = dynamic_cast<const fxMusic*>(item.effect.get());
    if (!music) return false;
    const float at = music->StartTime + music->localTime;
    char text[160];
    std::snprintf(text, sizeof text, "music open %d, device started %d at volume %.2f, at %.3f s of the music",
                  music->IsMusicOpen(), music->started, music->lastVolume, at);
    figure = text;
    return Plays(item) && music->IsMusicOpen() && music->started && music->lastVolume > 0.0f &&
           std::fabs(at - root.time) <= kTick / 2.0f;
}

// The first effect of exactly this class in the timeline, or null.
const fxBase* FindClassIn(const Sequence& timeline, const std::string& className) {
    const fxBase* found = nullptr;
    timeline.ForEachEffect([&](fxBase& effect) {
        if (!found && effect.classInfo->className == className) found = &effect;
    });
    return found;
}

// A music reference names the production's music at its own place: the same
// file, its clock (start time + local time) where the production's music is,
// and it plays nothing itself.
bool MusicReferenceKeepsTheMusicsPlace(const Sequence& root, const SequenceItem& item, std::string& figure) {
    const auto* reference = dynamic_cast<const fxMusicReference*>(item.effect.get());
    const auto* music = dynamic_cast<const fxMusic*>(FindClassIn(root, fxMusic::kClassName));
    if (!reference || !music) return false;
    const float at = reference->StartTime + reference->localTime;
    const float musicAt = music->StartTime + music->localTime;
    char text[160];
    std::snprintf(text, sizeof text, "names %s at %.3f s, the production's music at %.3f s", reference->MP3File.c_str(),
                  at, musicAt);
    figure = text;
    return Plays(item) && reference->MP3File == music->MP3File && std::fabs(at - musicAt) <= kTick / 2.0f &&
           !reference->IsMusicOpen();
}

// ---------------------------------------------------------------------------
// The table: one item per class. Times lie inside the items' spans where
// they visibly draw (sky 0-16 s, tunnel 16-32 s, circuit 32-48 s, console
// 48-64 s, abstract 64-80 s, reveal 80-104 s, finale 104-120 s); rows of one
// time share the picture with every item.

const std::vector<CoverageRow>& Rows() {
    static const std::vector<CoverageRow> rows = {
        // The engine's classes.
        {"fxSequence", "Monitor Content", 56.0f},
        // It takes effect when loaded, enabled or not: the tape's tint without it is white.
        {.className = "fxDemoGlobalParams", .item = "Globals", .time = 31.5f, .without = Without::Removed},
        {.className = "fxMusic", .item = "Music", .time = 70.0f, .helper = &MusicPlaysInStep, .audio = true},
        {.className = "fxMusicReference", .item = "Screen Music", .time = 90.0f, .file = kScreen,
         .helper = &MusicReferenceKeepsTheMusicsPlace},
        // Inside the production it stays empty; its own file played alone shows the grade through it.
        {.className = "fxReference", .item = "Grade Preview", .time = 8.0f, .file = kMonitor, .root = kMonitor},
        {"fxBufferDisplay", "Monitor", 56.0f},
        {"fxBufferDefault", "Intro Smoke Back", 8.0f},
        // The smoke it lets into the knot rises from its buffer's bottom: a second of it, in 20 frames.
        {.className = "fxBufferStencil", .item = "Finale Knot Mask", .time = 112.0f, .frames = 20, .step = 0.05f},
        {"fxBufferClear", "Inset Alpha", 56.0f, kMonitor},
        {"fxCamera", "Main Camera", 70.0f},
        {"fxCameraReference", "Abstract Camera Back", 70.0f},
        {"fxImage", "Inset Image", 56.0f, kMonitor},
        {"fxShader", "Screen Glass", 90.0f, kScreen},
        {"fxShader2d", "Intro Sky", 8.0f},
        {"fxShader3d", "Tunnel", 20.25f},
        {"fxAmbientParticles", "Dust", 90.0f},
        {"fxVectorDisplay", "Abstract Crystal", 70.0f},
        {"fxMorph", "Logo Morph", 112.0f},
        {"fxText", "Abstract Word", 70.0f},
        {"fxTextStash", "Credits", 112.0f},
        {"fxSVG", "SVG Pages", 70.0f},
        {"fxPostDistortion", "Ring", 20.25f},
        {"fxPostVHS", "Glitch", 31.5f},
        {"fxPostGodRay", "Rays", 112.0f},
        {"fxParticleEmitter", "Title Sparks", 8.0f},
        {"fxObjLoader", "Crystal", 70.0f},
        {"fxGLTFLoader", "Finale Knot", 112.0f},
        {"fxPostColorGradingAA", "Grade", 8.0f},
        {"fxPostColorBasic", "Colour", 8.0f},
        {"fxVectorDeformWave", "Abstract Word Wave", 70.0f},
        {"fxBufferVideo", "Monitor Video", 56.0f, kMonitor},
        {"fxFluidDisplay", "Intro Smoke Fluid", 8.0f},
        {"fxBufferSequence", "Reveal Screen", 90.0f},
        {"fxSkybox", "Night Sky", 56.0f},
        {"fxVectorShadow", "Abstract Shadow", 70.0f},
        {"fxLensflare", "Flare Intro", 12.0f},
        // The production's classes.
        {"fxBackCircuit", "Circuit Board", 40.0f},
        {"fxTextTesmar", "Title", 8.0f},
        {"fxRevealTesmar", "Reveal", 90.0f},
        {"fxRevealFog", "Reveal Fog", 90.0f},
        {"fxObjBoing", "Boing", 70.0f},
        {"fxObjGlenz", "Glenz", 70.0f},
        {"fxObjVumeter", "Level Meters", 70.0f},
        {"fxObjVectrex", "Console", 56.0f},
        {"fxObjVectrexCard", "Cartridge", 56.0f},
        {"fxObjSprites", "Sprite Sphere", 90.0f},
        {"fxObjCubemap", "Cube Grid", 70.0f},
    };
    return rows;
}

// ---------------------------------------------------------------------------
// Timelines

// The item of that Name in the timeline's tracks: (track, index), or none.
std::optional<std::pair<Json::ArrayIndex, Json::ArrayIndex>> FindItem(const Json::Value& timeline,
                                                                      const std::string& name) {
    const Json::Value& tracks = timeline["Tracks"];
    for (Json::ArrayIndex t = 0; tracks.isArray() && t < tracks.size(); ++t) {
        const Json::Value& items = tracks[t]["Items"];
        for (Json::ArrayIndex i = 0; items.isArray() && i < items.size(); ++i)
            if (items[i]["FX"]["Properties"]["Name"] == name) return std::make_pair(t, i);
    }
    return std::nullopt;
}

// The timeline without the row's item, as the row takes it out.
Json::Value WithoutTheItem(const Json::Value& timeline, const CoverageRow& row) {
    Json::Value changed = timeline;
    const auto at = FindItem(changed, row.item);
    EXPECT_TRUE(at) << row.item << " in " << row.file;
    if (!at) return changed;
    Json::Value& items = changed["Tracks"][at->first]["Items"];
    if (row.without == Without::Removed) {
        Json::Value removed;
        items.removeIndex(at->second, &removed);
    } else {
        items[at->second]["FX"]["Properties"]["Enabled"] = false;
    }
    return changed;
}

// Every item of the timeline and of the timelines nested in it, in drawing order.
void ForEachPlayedItem(Sequence& timeline, const std::function<void(SequenceItem&)>& visit) {
    timeline.ForEachItem([&](SequenceTrack&, SequenceItem& item) {
        visit(item);
        if (auto* nesting = dynamic_cast<fxSequence*>(item.effect.get())) ForEachPlayedItem(nesting->nested, visit);
    });
}

class ProductionCoverage : public ProductionAt640 {
protected:
    // No audio driver has this name: no music device opens, so the spectrum
    // the level meters follow stays silent and every play draws alike (a
    // device's audio thread would feed it as the wall clock runs).
    const ScopedEnvironment noAudio{"SDL_AUDIODRIVER", "none"};

    const Json::Value& Timeline(const std::string& path) {
        auto [at, added] = timelines.try_emplace(path);
        if (added) at->second = ReadTimeline(path);
        return at->second;
    }

    // The root played to the row's time, the row's file replaced by `file`
    // (null: as the archive holds it). Only the root's items that play at
    // the row's time are loaded.
    std::vector<uint8_t> Picture(const CoverageRow& row, const Json::Value* file, Play play = {}) {
        play.time = row.time;
        play.frames = row.frames;
        play.step = row.step;
        play.path = row.root;
        const bool rootReplaced = file && std::string(row.file) == row.root;
        const Json::Value& root = rootReplaced ? *file : Timeline(row.root);
        const Json::Value played = PartOfTheProduction(root, ItemsPlayingAt(root, row.time));
        std::optional<ScopedEnvironment> audio;
        if (row.audio) audio.emplace("SDL_AUDIODRIVER", "dummy");
        if (!file || rootReplaced) return PlayTo(played, play);
        // A nested file is read through the file system when its nesting effect loads.
        const FileSystem::MemoryFiles replaced{
            {FileSystem::Get().CacheKey(row.file), Json::writeString(Json::StreamWriterBuilder(), *file)}};
        FileSystem::Get().SetMemoryFiles(&replaced);
        std::vector<uint8_t> picture = PlayTo(played, play);
        FileSystem::Get().SetMemoryFiles(nullptr);
        return picture;
    }

    // The picture with every item, shared by the rows of one time. A first
    // play warms what the plays share (the files, textures and programs the
    // first load finds missing), then it is played twice: `noise` is the
    // share of pixels the two plays differ in.
    const std::vector<uint8_t>& WithEveryItem(const CoverageRow& row, double& noise) {
        const auto key = std::make_tuple(std::string(row.root), row.time, row.frames, row.step);
        auto [at, added] = withEveryItem.try_emplace(key);
        if (added) {
            Picture(row, nullptr);
            at->second.picture = Picture(row, nullptr);
            at->second.noise = ChangedPercent(at->second.picture, Picture(row, nullptr));
            std::printf("coverage %s at %6.2f s played twice: %.2f %% of pixels differ\n", row.root, row.time,
                        at->second.noise);
        }
        noise = at->second.noise;
        return at->second.picture;
    }

    // The helper's check at the row's time; its figure printed.
    bool CheckHelper(const CoverageRow& row, std::string& figure) {
        bool found = false, done = false;
        Play play;
        play.atTime = [&](Sequence& root) {
            ForEachPlayedItem(root, [&](SequenceItem& item) {
                if (found || item.effect->Name != row.item) return;
                found = true;
                done = row.helper(root, item, figure);
            });
        };
        Picture(row, nullptr, play);
        if (!found) figure = "no item of that Name plays";
        return done;
    }

    std::map<std::string, Json::Value> timelines;
    struct Shared {
        std::vector<uint8_t> picture;
        double noise = 0.0;
    };
    std::map<std::tuple<std::string, float, int, float>, Shared> withEveryItem;
};

// The class of the named item of the file, read from the archive; empty when none.
std::string ClassOf(const CoverageRow& row, FileSystem& production) {
    std::string text;
    Json::Value timeline;
    if (!production.ReadFileToString(row.file, text) || !JsonRead::Parse(text, timeline)) return "";
    const auto at = FindItem(timeline, row.item);
    return at ? timeline["Tracks"][at->first]["Items"][at->second]["FX"]["Class"].asString() : "";
}

std::string ReadReadme() {
    std::ifstream file(std::string(NIMBAR_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(ProductionCoverageTable, HasARowForEveryClassButTheBaseAndTheTestEffectsNamingAnItemOfIt) {
    FxRegistry& registry = FxRegistry::GetInstance();
    tesmar::RegisterProductionClasses(registry);
    const auto& registered = registry.GetClasses();
    const size_t count = FxRegistry::kEngineClassCount + tesmar::kProductionClassCount;
    ASSERT_GE(registered.size(), count);

    std::set<std::string> rowed;
    for (const CoverageRow& row : Rows()) rowed.insert(row.className);
    std::set<std::string> exempt(std::begin(kTestEffects), std::end(kTestEffects));
    exempt.insert(kBaseClass);
    std::string missing;
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = registered[i]->className;
        if (!exempt.count(name) && !rowed.count(name)) missing += "\n  " + std::to_string(i) + " " + name;
    }
    EXPECT_TRUE(missing.empty()) << "classes (index, name) without a row in the coverage table:" << missing;

    FileSystem production("DataTesmar", ProductionArchivePath());
    for (const CoverageRow& row : Rows())
        EXPECT_EQ(ClassOf(row, production), row.className) << "the class of \"" << row.item << "\" in " << row.file;
}

TEST(ProductionCoverageTable, LeavesOutOnlyTheTestEffectsTheReadmeNames) {
    const std::string readme = ReadReadme();
    std::istringstream lines(readme);
    std::string sentence; // the README's paragraph that names the test effects
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            if (sentence.find("test effects") != std::string::npos) break;
            sentence.clear();
        }
        sentence += line + " ";
    }
    ASSERT_NE(sentence.find("test effects"), std::string::npos) << "the README names the test effects";
    for (const char* name : kTestEffects) EXPECT_NE(sentence.find(std::string("`") + name + "`"), std::string::npos) << name;
}

TEST_F(ProductionCoverage, EveryClassChangesThePictureOrDoesItsJobWhereItsRowPlacesIt) {
    ASSERT_NO_FATAL_FAILURE(StartProduction());
    for (const CoverageRow& row : Rows()) {
        SCOPED_TRACE(std::string(row.className) + " \"" + row.item + "\" in " + row.file);
        if (row.helper) {
            std::string figure;
            const bool done = CheckHelper(row, figure);
            std::printf("coverage %-20s %-20s at %6.2f s: %s\n", row.className, row.item, row.time, figure.c_str());
            EXPECT_TRUE(done) << figure;
            continue;
        }
        const Json::Value without = WithoutTheItem(Timeline(row.file), row);
        double noise = 0.0;
        const std::vector<uint8_t>& with = WithEveryItem(row, noise);
        const std::vector<uint8_t> withoutPicture = Picture(row, &without);
        if (const char* dump = std::getenv("COVERAGE_DUMP")) {
            const std::string base = std::string(dump) + "/" + row.className;
            platform::WritePngRgba8((base + "-with.png").c_str(), with.data(), 640, 360, platform::RowOrder_BottomUp);
            platform::WritePngRgba8((base + "-without.png").c_str(), withoutPicture.data(), 640, 360, platform::RowOrder_BottomUp);
        }
        const double percent = ChangedPercent(with, withoutPicture);
        EXPECT_LE(noise, 0.0);
        std::printf("coverage %-20s %-20s at %6.2f s: %5.2f %% of pixels changed by at least 4/255\n", row.className,
                    row.item, row.time, percent);
        EXPECT_GE(percent, kShownPercent);
    }
    StopProduction();
}
