// The production's timeline as packed into its archive: a readable file of
// several tracks whose every item names a known effect class, a minute long
// at the music's 120 BPM.
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ProductionSequence, IsAMinuteOfKnownEffectsOnSeveralTracks) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::string text;
    ASSERT_TRUE(production.ReadFileToString("seq/_DemoFull_.seq", text));
    Json::Value document;
    std::string error;
    ASSERT_TRUE(JsonRead::Parse(text, document, &error)) << error;

    const float savedRate = ticksPerSecond;
    Sequence sequence(1);
    sequence.Parse(document, false, true);
    EXPECT_EQ(ticksPerSecond, 60.0f);
    ticksPerSecond = savedRate;
    EXPECT_EQ(sequence.endTick, 3600) << "60 s: the length of the music";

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
    // Items start and end within the minute, so the run shows both.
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

// The monitor's content, which the timeline plays nested: every item names
// a known class, and the timeline names the file in a nested-sequence effect.
TEST(ProductionSequence, NestsTheMonitorsContentWhoseEffectsAreKnown) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::string full, nested;
    ASSERT_TRUE(production.ReadFileToString("seq/_DemoFull_.seq", full));
    ASSERT_TRUE(production.ReadFileToString("seq/MonitorContent.seq", nested));
    Json::Value fullDocument, nestedDocument;
    ASSERT_TRUE(JsonRead::Parse(full, fullDocument));
    ASSERT_TRUE(JsonRead::Parse(nested, nestedDocument));
    int hosts = 0;
    for (const Json::Value& track : fullDocument["Tracks"])
        for (const Json::Value& item : track["Items"])
            hosts += item["FX"]["Class"] == "fxSequence" &&
                     item["FX"]["Properties"]["Sequence File"] == "seq/MonitorContent.seq";
    EXPECT_EQ(hosts, 1);

    Sequence sequence(0);
    sequence.Parse(nestedDocument, false, false);
    const Json::Value& tracks = nestedDocument["Tracks"];
    ASSERT_EQ(sequence.tracks.size(), tracks.size());
    for (unsigned t = 0; t < tracks.size(); ++t)
        EXPECT_EQ(sequence.tracks[t]->items.size(), tracks[t]["Items"].size()) << "no item dropped for an unknown class";
    for (const char* className : {"fxBufferDisplay", "fxBufferClear", "fxBufferDefault", "fxCameraReference",
                                  "fxReference", "fxImage"})
        EXPECT_NE(sequence.FindEffect(nullptr, className, false), nullptr) << className;
}
