// The production's timeline as packed into its archive: a readable file of
// several tracks whose every item names a known effect class, two minutes
// long at the music's 120 BPM, each scene in the slot of its music section.
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/fxBufferSequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/drivers/FFTDriver.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "support/TestArchive.h"
#include "nimbar/effects/buffers/fxBufferDefault.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/shader/fxImage.h"
#include "nimbar/effects/music/fxMusicReference.h"
#include "veltrions/tesmar/fxObjSprites/fxObjSprites.h"
#include "veltrions/tesmar/fxObjVectrex/fxObjVectrex.h"
#include "veltrions/tesmar/fxObjVectrexCard/fxObjVectrexCard.h"
#include "veltrions/tesmar/fxObjVumeter/fxObjVumeter.h"
#include "veltrions/tesmar/fxRevealFog/fxRevealFog.h"
#include "veltrions/tesmar/fxRevealTesmar/fxRevealTesmar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace {

// A timeline file of the production's archive, parsed.
Json::Value ReadProductionFile(const char* path) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::string text;
    EXPECT_TRUE(production.ReadFileToString(path, text)) << path;
    Json::Value document;
    std::string error;
    EXPECT_TRUE(JsonRead::Parse(text, document, &error)) << path << ": " << error;
    return document;
}

// Builds the timeline of `document` without GL, leaving the tick rate as it was.
void ParseKeepingTheRate(Sequence& sequence, const Json::Value& document, bool root) {
    const float savedRate = ticksPerSecond;
    sequence.Parse(document, false, root);
    ticksPerSecond = savedRate;
}

} // namespace

TEST(ProductionSequence, IsTwoMinutesOfKnownEffectsOnSeveralTracks) {
    const Json::Value document = ReadProductionFile("seq/_DemoFull_.seq");
    const float savedRate = ticksPerSecond;
    Sequence sequence(1);
    sequence.Parse(document, false, true);
    EXPECT_EQ(ticksPerSecond, 60.0f);
    ticksPerSecond = savedRate;
    EXPECT_EQ(sequence.endTick, 7200) << "120 s: the length of the music";

    const Json::Value& tracks = document["Tracks"];
    ASSERT_EQ(sequence.tracks.size(), tracks.size());
    EXPECT_GE(sequence.tracks.size(), 4u);
    std::set<std::string> names;
    for (unsigned t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE(t);
        const SequenceTrack& track = *sequence.tracks[t];
        EXPECT_EQ(track.items.size(), tracks[t]["Items"].size()) << "no item dropped for an unknown class";
        for (const SequenceItem& item : track.items) {
            EXPECT_GE(item.FrameStart, 0);
            EXPECT_LT(item.FrameStart, item.FrameEnd);
            EXPECT_LE(item.FrameEnd, sequence.endTick);
            EXPECT_TRUE(item.Enabled);
            EXPECT_TRUE(names.insert(item.effect->Name).second) << "names are unique: " << item.effect->Name;
        }
    }
    // Items start and end within the two minutes, so the run shows both.
    bool endsEarly = false, startsLate = false;
    for (const auto& track : sequence.tracks)
        for (const SequenceItem& item : track->items) {
            endsEarly |= item.FrameEnd < sequence.endTick;
            startsLate |= item.FrameStart > 0;
        }
    EXPECT_TRUE(endsEarly);
    EXPECT_TRUE(startsLate);
    EXPECT_NE(sequence.FindEffect(nullptr, "fxMusic", false), nullptr);
}

// Scenes follow the music's sections (tools/make_music.py --sections): 16 s
// slots of eight bars, 960 ticks each; the music spans it all, the monitor
// plays in the console's slot, on its screen.
TEST(ProductionSequence, PlacesEachSceneInTheSlotOfItsMusicSection) {
    Sequence sequence(1);
    ParseKeepingTheRate(sequence, ReadProductionFile("seq/_DemoFull_.seq"), true);
    struct Slot {
        const char* name;
        int32_t first, last; // ticks, both inclusive
    };
    for (const Slot& slot : {Slot{"Music", 0, 7200}, Slot{"Intro Sky", 0, 959}, Slot{"Title", 120, 899},
                             Slot{"Tunnel", 960, 1919}, Slot{"Circuit Board", 1920, 2879},
                             Slot{"Circuit Text 1", 1980, 2369}, Slot{"Circuit Text 2", 2430, 2819},
                             Slot{"Console", 2880, 3839}, Slot{"Cartridge", 2880, 3839},
                             Slot{"Night Sky", 2880, 3839}, Slot{"Abstract Back", 3840, 4799},
                             Slot{"SVG Pages", 3840, 4799}, Slot{"Sprite Sphere", 4800, 6239},
                             Slot{"Reveal", 4800, 6239}, Slot{"Reveal Fog", 4800, 6239},
                             Slot{"Sprite Column", 4800, 6239}, Slot{"Finale", 6240, 7199},
                             Slot{"Logo Morph", 6240, 7199}, Slot{"Monitor", 2880, 3839},
                             Slot{"Monitor Content", 2880, 3839}}) {
        SCOPED_TRACE(slot.name);
        const fxBase* effect = sequence.FindEffectByName(slot.name);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->item, nullptr);
        EXPECT_EQ(effect->item->FrameStart, slot.first);
        EXPECT_EQ(effect->item->FrameEnd, slot.last);
    }
}

// The console's screen names a buffer effect that plays in its slot on an
// earlier track, so the buffer is drawn before the console's display samples
// it; the corner image of the monitor is gone. The reveal's sprite fields
// cast shadows.
TEST(ProductionSequence, TheConsolesScreenShowsABufferOfItsSlotAndTheRevealsSpritesCastShadows) {
    Sequence sequence(1);
    ParseKeepingTheRate(sequence, ReadProductionFile("seq/_DemoFull_.seq"), true);
    EXPECT_EQ(sequence.FindEffectByName("Monitor Image"), nullptr);
    auto* console = dynamic_cast<fxObjVectrex*>(sequence.FindEffectByName("Console"));
    ASSERT_NE(console, nullptr);
    EXPECT_NE(dynamic_cast<fxObjVectrexCard*>(sequence.FindEffectByName("Cartridge")), nullptr);
    const std::string& screen = console->ScreenTexture.params.referenceName;
    const fxBase* buffer = sequence.FindEffectByName(screen.c_str());
    ASSERT_NE(dynamic_cast<const fxBufferDisplay*>(buffer), nullptr) << screen;
    EXPECT_EQ(buffer->item->FrameStart, console->item->FrameStart);
    EXPECT_EQ(buffer->item->FrameEnd, console->item->FrameEnd);
    const auto trackOf = [&sequence](const fxBase* effect) {
        for (size_t t = 0; t < sequence.tracks.size(); ++t)
            for (const SequenceItem& item : sequence.tracks[t]->items)
                if (item.effect.get() == effect) return t;
        return sequence.tracks.size();
    };
    EXPECT_LT(trackOf(buffer), trackOf(console));

    int fields = 0;
    for (const auto& track : sequence.tracks)
        for (const SequenceItem& item : track->items) {
            const auto* sprites = dynamic_cast<const fxObjSprites*>(item.effect.get());
            if (!sprites) continue;
            SCOPED_TRACE(sprites->Name);
            ++fields;
            EXPECT_GE(item.FrameStart, 4800);
            EXPECT_LE(item.FrameEnd, 6239);
            EXPECT_TRUE(sprites->Shadow);
            EXPECT_TRUE(sprites->FormKind == fxObjSprites::Form_Sphere || sprites->FormKind == fxObjSprites::Form_Cylinder);
            EXPECT_LE(sprites->NbSprites, 400) << "six driver evaluations per sprite and frame";
            EXPECT_FALSE(sprites->drivers.empty());
        }
    EXPECT_EQ(fields, 2);
}

// The camera flies on key-frame tracks of its seven pose components. The
// quaternion's components are interpolated one by one (and the result
// normalised): neighbouring keys must lie in one hemisphere, or the turn
// would pass near a quaternion of no length.
TEST(ProductionSequence, KeysTheMainCamerasPoseWithTurnsThatStayInOneHemisphere) {
    Sequence sequence(1);
    ParseKeepingTheRate(sequence, ReadProductionFile("seq/_DemoFull_.seq"), true);
    auto* camera = dynamic_cast<fxCamera*>(sequence.FindEffectByName("Main Camera"));
    ASSERT_NE(camera, nullptr);
    std::set<std::string> keyed;
    for (const auto& driver : camera->drivers) {
        const auto* track = dynamic_cast<const KeyFrameDriver*>(driver.get());
        ASSERT_NE(track, nullptr);
        EXPECT_FALSE(track->GetKeys().empty()) << driver->_attribName;
        keyed.insert(driver->attribute->fullName);
    }
    for (const char* name : fxCamera::kPositionTracks) EXPECT_TRUE(keyed.count(name)) << name;
    for (const char* name : fxCamera::kRotationTracks) EXPECT_TRUE(keyed.count(name)) << name;
    // Every tick where a quaternion track holds a key, and the pose there.
    std::set<int32_t> ticks;
    for (const auto& driver : camera->drivers)
        if (driver->attribute->fullName.rfind("CamQuaternion", 0) == 0)
            for (const KeyRecord& key : dynamic_cast<const KeyFrameDriver&>(*driver).GetKeys()) ticks.insert(key.tick);
    glm::vec4 previous(0.0f, 0.0f, 0.0f, 1.0f);
    for (const int32_t tick : ticks) {
        SCOPED_TRACE(tick);
        const float t = static_cast<float>(tick) / 60.0f;
        const glm::vec4 q(camera->EvaluateTrackAt("CamQuaternion.x", t), camera->EvaluateTrackAt("CamQuaternion.y", t),
                          camera->EvaluateTrackAt("CamQuaternion.z", t), camera->EvaluateTrackAt("CamQuaternion.w", t));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-4f);
        EXPECT_GT(glm::dot(q, previous), 0.7f) << "less than 90 degrees from the pose before";
        previous = q;
    }
}

// The monitor's content, which the timeline plays nested: every item names
// a known class, and the timeline names the file in a nested-sequence effect.
TEST(ProductionSequence, NestsTheMonitorsContentWhoseEffectsAreKnown) {
    const Json::Value fullDocument = ReadProductionFile("seq/_DemoFull_.seq");
    const Json::Value nestedDocument = ReadProductionFile("seq/MonitorContent.seq");
    int hosts = 0;
    for (const Json::Value& track : fullDocument["Tracks"])
        for (const Json::Value& item : track["Items"])
            hosts += item["FX"]["Class"] == "fxSequence" &&
                     item["FX"]["Properties"]["Sequence File"] == "seq/MonitorContent.seq";
    EXPECT_EQ(hosts, 1);

    Sequence sequence(0);
    sequence.Parse(nestedDocument, false, false);
    Sequence full(1);
    ParseKeepingTheRate(full, fullDocument, true);
    EXPECT_EQ(sequence.endTick, full.endTick) << "the monitor shows its content over every scene";
    const Json::Value& tracks = nestedDocument["Tracks"];
    ASSERT_EQ(sequence.tracks.size(), tracks.size());
    for (unsigned t = 0; t < tracks.size(); ++t)
        EXPECT_EQ(sequence.tracks[t]->items.size(), tracks[t]["Items"].size()) << "no item dropped for an unknown class";
    for (const char* className : {"fxBufferDisplay", "fxBufferClear", "fxBufferDefault", "fxCameraReference",
                                  "fxReference", "fxImage", "fxBufferVideo"})
        EXPECT_NE(sequence.FindEffect(nullptr, className, false), nullptr) << className;
}

// The reveal screens' file, played by a buffer sequence for the reveal's
// length: every item known, and its music reference names the production's
// music where the file starts in it, so that the file edited alone keeps the
// music's place.
TEST(ProductionSequence, NestsTheRevealScreensFileWithTheProductionsMusicWhereItStarts) {
    const Json::Value fullDocument = ReadProductionFile("seq/_DemoFull_.seq");
    Sequence full(1);
    ParseKeepingTheRate(full, fullDocument, true);
    const auto* host = dynamic_cast<const fxBufferSequence*>(full.FindEffect(nullptr, "fxBufferSequence", false));
    const auto* music = dynamic_cast<const fxMusic*>(full.FindEffect(nullptr, "fxMusic", false));
    ASSERT_TRUE(host && music);
    EXPECT_EQ(host->Name, "Reveal Screen");
    EXPECT_EQ(host->SequenceFile, "seq/RevealScreen.seq");

    const Json::Value nestedDocument = ReadProductionFile("seq/RevealScreen.seq");
    Sequence nested(0);
    nested.Parse(nestedDocument, false, false);
    const Json::Value& tracks = nestedDocument["Tracks"];
    ASSERT_EQ(nested.tracks.size(), tracks.size());
    for (unsigned t = 0; t < tracks.size(); ++t)
        EXPECT_EQ(nested.tracks[t]->items.size(), tracks[t]["Items"].size()) << "no item dropped for an unknown class";
    const auto* lent = dynamic_cast<const fxMusicReference*>(nested.FindEffect(nullptr, "fxMusicReference", false));
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(lent->SequenceFile, "seq/_DemoFull_.seq");
    EXPECT_EQ(lent->MP3File, music->MP3File);
    EXPECT_FLOAT_EQ(lent->StartTime, music->StartTime + static_cast<float>(host->item->FrameStart) / 60.0f);
    EXPECT_NE(nested.FindEffect(nullptr, "fxShader2d", false), nullptr) << "the picture and the glass";
}

// The breakdown's vector objects (bars 33-40), and the level meters on the
// music's spectrum: a spectrum driver on each of the six wave heights, one
// band each. The heights the file gives are not 0: their sum, taken before
// the drivers first apply, divides every level.
TEST(ProductionSequence, PlaysTheVectorObjectsInTheBreakdownWithTheLevelMetersOnTheSpectrum) {
    Sequence sequence(1);
    ParseKeepingTheRate(sequence, ReadProductionFile("seq/_DemoFull_.seq"), true);
    for (const char* className : {"fxObjBoing", "fxObjGlenz", "fxObjVumeter", "fxObjCubemap"}) {
        SCOPED_TRACE(className);
        const fxBase* effect = sequence.FindEffect(nullptr, className, false);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->item, nullptr);
        EXPECT_GE(effect->item->FrameStart, 3840);
        EXPECT_LE(effect->item->FrameEnd, 4799);
    }
    const auto& meters = dynamic_cast<const fxObjVumeter&>(*sequence.FindEffect(nullptr, "fxObjVumeter", false));
    std::set<std::string> driven;
    std::set<std::pair<int32_t, int32_t>> bands;
    for (const auto& driver : meters.drivers) {
        const auto* spectrum = dynamic_cast<const FFTDriver*>(driver.get());
        if (!spectrum) continue;
        EXPECT_EQ(spectrum->runtimeType, DriverType_FFT);
        driven.insert(spectrum->_attribName);
        bands.insert({spectrum->_fftMin, spectrum->_fftMax});
    }
    EXPECT_EQ(driven, (std::set<std::string>{"HeightsX.x", "HeightsX.y", "HeightsX.z", "HeightsZ.x", "HeightsZ.y",
                                             "HeightsZ.z"}));
    EXPECT_EQ(bands.size(), 6u) << "a band per height";
    for (const glm::vec3& heights : {meters.HeightsX, meters.HeightsZ})
        for (int k = 0; k < 3; ++k) EXPECT_GT(heights[k], 0.0f);
}

// The reveal's rooms fill the full band's slot with a model of the archive;
// the fog, drawn after them, follows them by name, and the picture their
// screens name is drawn before them.
TEST(ProductionSequence, RevealsTheCorridorWithItsScreensBeforeAndItsFogAfterIt) {
    Sequence sequence(1);
    ParseKeepingTheRate(sequence, ReadProductionFile("seq/_DemoFull_.seq"), true);
    const auto trackOf = [&](const fxBase* effect) {
        for (size_t t = 0; t < sequence.tracks.size(); ++t)
            for (const SequenceItem& item : sequence.tracks[t]->items)
                if (item.effect.get() == effect) return static_cast<int>(t);
        return -1;
    };
    const auto* reveal = dynamic_cast<const fxRevealTesmar*>(sequence.FindEffect(nullptr, "fxRevealTesmar", false));
    const auto* fog = dynamic_cast<const fxRevealFog*>(sequence.FindEffect(nullptr, "fxRevealFog", false));
    const fxBase* screen = sequence.FindEffectByName("Reveal Screen");
    ASSERT_TRUE(reveal && fog && screen);
    for (const fxBase* effect : {static_cast<const fxBase*>(reveal), static_cast<const fxBase*>(fog), screen}) {
        SCOPED_TRACE(effect->Name);
        EXPECT_EQ(effect->item->FrameStart, 4800);
        EXPECT_EQ(effect->item->FrameEnd, 6239);
    }
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::string bytes;
    for (const std::string& path : {reveal->modelPath, fog->modelFile}) {
        EXPECT_TRUE(production.ReadFileToString(path, bytes)) << path;
        EXPECT_EQ(bytes.substr(0, 4), "glTF") << path;
    }
    EXPECT_GE(reveal->meshCount, 3);
    EXPECT_LE(reveal->meshCount, 4);
    EXPECT_FALSE(reveal->shader.shadows.value) << "each room would render its own shadow cubes";
    EXPECT_EQ(fog->loaderName, reveal->Name);
    EXPECT_LT(trackOf(screen), trackOf(reveal));
    EXPECT_LT(trackOf(reveal), trackOf(fog));
    EXPECT_EQ(reveal->screens[1].params.referenceName, "Reveal Screen");
}

// The hall (rooms and fog) costs every lamp at every pixel: it is drawn into a
// buffer of half the screen's size under the main camera with the blurred
// dust added, and "Default" shows it whole before the sprites draw at full size.
TEST(ProductionSequence, DrawsTheRevealsHallAtHalfTheScreensSizeAndShowsItOverTheWholeScreen) {
    Sequence sequence(1);
    ParseKeepingTheRate(sequence, ReadProductionFile("seq/_DemoFull_.seq"), true);
    // Drawing order: the track, then the item within it.
    const auto placeOf = [&](const fxBase* effect) {
        for (size_t t = 0; t < sequence.tracks.size(); ++t)
            for (size_t i = 0; i < sequence.tracks[t]->items.size(); ++i)
                if (sequence.tracks[t]->items[i].effect.get() == effect) return std::pair{t, i};
        return std::pair{sequence.tracks.size(), size_t{0}};
    };
    const auto* hall = dynamic_cast<const fxBufferDisplay*>(sequence.FindEffectByName("Reveal Hall"));
    const auto* back = dynamic_cast<const fxBufferDefault*>(sequence.FindEffectByName("Reveal Hall Back"));
    const auto* picture = dynamic_cast<const fxImage*>(sequence.FindEffectByName("Reveal Hall Picture"));
    const fxBase* reveal = sequence.FindEffect(nullptr, "fxRevealTesmar", false);
    const fxBase* fog = sequence.FindEffect(nullptr, "fxRevealFog", false);
    const fxBase* dust = sequence.FindEffectByName("Dust");
    const fxBase* sprites = sequence.FindEffectByName("Sprite Sphere");
    ASSERT_TRUE(hall && back && picture && reveal && fog && dust && sprites);
    for (const fxBase* effect : {static_cast<const fxBase*>(hall), static_cast<const fxBase*>(back),
                                 static_cast<const fxBase*>(picture)}) {
        SCOPED_TRACE(effect->Name);
        EXPECT_EQ(effect->item->FrameStart, reveal->item->FrameStart);
        EXPECT_EQ(effect->item->FrameEnd, reveal->item->FrameEnd);
    }
    const RenderBufferSettings& settings = hall->output.settings;
    EXPECT_EQ(settings.sizePixel, glm::vec2(0.0f)) << "the size follows the screen";
    EXPECT_EQ(settings.sizeUnit.y, 0.5f);
    EXPECT_TRUE(settings.keepRatio) << "every ratio the launcher offers";
    EXPECT_EQ(settings.camera, RenderBufferSource_Default);
    EXPECT_TRUE(settings.clear);
    EXPECT_EQ(back->Mode, fxBufferDefault::Mode_Unbind);
    EXPECT_EQ(picture->image.params.referenceName, hall->Name);
    EXPECT_TRUE(picture->fullscreen);
    EXPECT_EQ(picture->colorBlend, 0) << "copied: nothing is under it";
    EXPECT_LT(placeOf(hall), placeOf(reveal));
    EXPECT_LT(placeOf(reveal), placeOf(fog));
    EXPECT_LT(placeOf(fog), placeOf(dust));
    EXPECT_LT(placeOf(dust), placeOf(back));
    EXPECT_LT(placeOf(back), placeOf(picture));
    EXPECT_LT(placeOf(picture), placeOf(sprites));
}
