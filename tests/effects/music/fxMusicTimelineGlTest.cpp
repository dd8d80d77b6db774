// Music in a played timeline: the per-frame update (which needs GL for the
// viewports) runs the music effect, which steps the spectrum drivers.
#include "nimbar/effects/music/fxMusic.h"

#include "effects/music/MusicTestSupport.h"
#include "sequence/SequenceTestEffects.h"
#include "nimbar/sequence/Sequence.h"
#include "support/GlEnvironment.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// SDL's silent driver for the test's devices; the one chosen before is back afterwards.
class fxMusicTimeline : public testing::Test {
protected:
    const ScopedEnvironment silent{"SDL_AUDIODRIVER", "dummy"};
};

std::unique_ptr<Sequence> StartedSequence(const std::string& text) {
    std::unique_ptr<Sequence> sequence = sequence_test::ParseSequence(text);
    sequence->playing = true;
    sequence->SetAllEffectStates(2);
    sequence->ResetMusicVolume();
    return sequence;
}

} // namespace

// After loading, the volume of each music effect whose music opened becomes
// 1; one without its file keeps its own (a value its drivers may set).
TEST_F(fxMusicTimeline, TheVolumeAfterLoadingIsFullOnlyForMusicThatOpened) {
    ScopedTickRate rate(60.0f);
    std::unique_ptr<Sequence> sequence = StartedSequence(R"({"Tracks": [
        {"Items": [{"FrameStart": 0, "FrameEnd": 59, "FX": {"Class": "fxMusic", "Properties": {
            "Name": "Music", "MP3 File": "music/Sweep.mp3", "Volume": 0.25}}}]},
        {"Items": [{"FrameStart": 0, "FrameEnd": 59, "FX": {"Class": "fxMusic", "Properties": {
            "Name": "Closed", "MP3 File": "music/Missing.mp3", "Volume": 0.25}}}]}
    ]})");
    auto& opened = dynamic_cast<fxMusic&>(*sequence->FindEffectByName("Music"));
    auto& closed = dynamic_cast<fxMusic&>(*sequence->FindEffectByName("Closed"));
    ASSERT_TRUE(opened.IsMusicOpen());
    ASSERT_FALSE(closed.IsMusicOpen());
    EXPECT_EQ(opened.Volume, 1.0f);
    EXPECT_EQ(closed.Volume, 0.25f);
}

// The music plays for the first second; "Closed" runs to the end without
// its file. A nested timeline, owned by an effect of this one, has drivers
// of its own.
TEST_F(fxMusicTimeline, TicksTheSpectrumDriversOfItsTimelineOncePerFrameWhileItPlays) {
    ScopedTickRate rate(60.0f);
    std::unique_ptr<Sequence> sequence = StartedSequence(R"({"Tracks": [
        {"Items": [{"FrameStart": 0, "FrameEnd": 59,
                    "FX": {"Class": "fxMusic", "Properties": {"Name": "Music", "MP3 File": "music/Sweep.mp3"}}}]},
        {"Items": [{"FrameStart": 0, "FrameEnd": 119,
                    "FX": {"Class": "fxMusic", "Properties": {"Name": "Closed", "MP3 File": "music/Missing.mp3"}}}]},
        {"Items": [{"FrameStart": 0, "FrameEnd": 119, "FX": {"Class": "fxBasicScene", "Properties": {"Name": "Driven"}}}]}
    ]})");
    std::unique_ptr<Sequence> nested = StartedSequence(R"({"Tracks": [
        {"Items": [{"FrameStart": 0, "FrameEnd": 119, "FX": {"Class": "fxBasicScene", "Properties": {"Name": "Inner"}}}]}
    ]})");
    fxBase& driven = *sequence->FindEffectByName("Driven");
    nested->owner = &driven;
    RecordingDriver& spectrum = AddRecordingDriver(driven);
    RecordingDriver& wave = AddRecordingDriver(driven, DriverType_Sinus);
    RecordingDriver& own = AddRecordingDriver(*sequence->FindEffectByName("Music"));
    RecordingDriver& inner = AddRecordingDriver(*nested->FindEffectByName("Inner"));
    ASSERT_TRUE(dynamic_cast<fxMusic&>(*sequence->FindEffectByName("Music")).IsMusicOpen());

    std::vector<int> ticks;
    for (int frame = 0; frame < 6; ++frame) {
        sequence->Update(0.25f);
        nested->Update(0.25f);
        ticks.push_back(spectrum.ticks);
    }
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3, 3, 3, 3})); // the music's item ends at 1 s
    EXPECT_EQ(own.ticks, 3);
    EXPECT_EQ(wave.ticks, 0);
    EXPECT_EQ(inner.ticks, 0);
}
