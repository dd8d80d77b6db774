/*
 * Checks how the music effect opens, plays, seeks and closes an MP3 stream by comparing its output
 * with the same file decoded in one pass. SetState opens and closes the effect, and Frame and
 * SeekFrame then move its clock, which is what starts and stops the device. Positions are read in
 * two ways: straight from the decoder while the device is stopped, or through PlayedSamples, which
 * taps what the audio thread delivers. The audio driver is chosen by environment before an effect
 * opens its device. Timelines made of EffectList count how often the music ticks the spectrum
 * drivers.
 */
#include "nimbar/effects/music/fxMusic.h"

#include "effects/music/MusicTestSupport.h"
#include "sequence/SequenceTestEffects.h"
#include "nimbar/effects/music/fxMusicReference.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioTap.h"
#include "support/AudioTestSupport.h"
#include "support/CountOf.h"
#include "support/TestArchive.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The number of frames in one device callback, so a comparison over several blocks also covers the
// joins between callbacks.
constexpr size_t kBlock = platform::AudioDevice::kFramesPerCallback;
constexpr float kRate = static_cast<float>(platform::kAudioSampleRate);

// Every sample of an archive file's stream, decoded in one pass from the start.
std::vector<float> DecodeArchiveFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector(path, bytes)) << path;
    return DecodeWhole(bytes);
}

// The samples of `count` frames from `frame` on.
std::vector<float> FramesAt(const std::vector<float>& stream, uint64_t frame, size_t count) {
    // Samples of the channels are interleaved, so a frame index is multiplied by the channel
    // count: in stereo, frame 66150 begins at sample 132300. The range must lie within the stream,
    // since nothing here checks it.
    auto first = stream.begin() + static_cast<std::ptrdiff_t>(frame * platform::kAudioChannels);
    return {first, first + static_cast<std::ptrdiff_t>(count * platform::kAudioChannels)};
}

// Every sample the devices play, in order, from construction on: the first
// kCapacity samples are kept (so the audio thread never allocates), all are
// counted. A device that is stopped delivers nothing: frames counted after a
// Mark() taken while every device is stopped were played after the next start.
class PlayedSamples {
public:
    // Room for 131072 frames, just under three seconds at 44100 frames per second.
    static constexpr size_t kCapacity = 256 * 512 * platform::kAudioChannels;

    PlayedSamples() {
        // The memory is reserved before the tap exists, so inserting in the callback does not
        // reallocate while the total stays within the capacity.
        samples.reserve(kCapacity);
        EXPECT_EQ(tap.Init([this](const float* input, uint32_t frameCount) {
            std::lock_guard guard(lock);
            // Keeps no more than the room left. Once the buffer is full this is 0, while
            // framesPlayed goes on counting.
            size_t kept = std::min<size_t>(frameCount * platform::kAudioChannels, kCapacity - samples.size());
            samples.insert(samples.end(), input, input + kept);
            framesPlayed += frameCount;
        }), platform::AudioResult_Success);
        tap.Start();
    }

    // Frames played so far.
    size_t Mark() {
        // The audio thread changes the counter inside the tap's callback, so reads take the same
        // lock.
        std::lock_guard guard(lock);
        return framesPlayed;
    }

    // Waits until `count` frames were played after frame `mark`; false after a minute.
    bool WaitForFrames(size_t mark, size_t count) {
        // The lock is taken anew for each look at the counter. Holding it during the whole wait
        // would block the callback that has to raise the counter.
        return WaitFor([&] {
            std::lock_guard guard(lock);
            return framesPlayed >= mark + count;
        });
    }

    // The `count` frames played from frame `mark` on; empty when they did not
    // come or were not kept.
    std::vector<float> Since(size_t mark, size_t count) {
        const size_t end = (mark + count) * platform::kAudioChannels;
        // A range beyond the capacity is refused before any waiting. WaitForFrames takes the lock
        // itself, so it must finish before the guard below; std::mutex cannot be locked twice by
        // one thread.
        if (end > kCapacity || !WaitForFrames(mark, count)) return {};
        std::lock_guard guard(lock);
        return {samples.begin() + static_cast<std::ptrdiff_t>(mark * platform::kAudioChannels),
                samples.begin() + static_cast<std::ptrdiff_t>(end)};
    }

private:
    std::mutex lock;
    std::vector<float> samples;
    size_t framesPlayed = 0;
    platform::AudioTap tap; // last: stopped before the samples go
};

// Gives an effect that is still closed, so a test can set StartTime, Volume or an item before
// SetState opens the file.
std::unique_ptr<fxMusic> MakeMusic(const char* file = kSweepFile) {
    auto music = std::make_unique<fxMusic>(fxMusic::DeclareAttributes());
    music->MP3File = file;
    return music;
}

// The next frames the decoder gives; only while the device is stopped.
std::vector<float> NextDecodedFrames(fxMusic& music, size_t count) {
    EXPECT_FALSE(music.started);
    std::vector<float> samples(count * platform::kAudioChannels);
    // Reading moves the decoder on, so a second call gives the frames after these unless the
    // effect has sought in between.
    music.decoder.ReadPcmFrames(samples.data(), count);
    return samples;
}

// Where `part` begins in `whole`, searching from `from`; npos when it is not there.
size_t Find(const std::vector<float>& whole, const std::vector<float>& part, size_t from = 0) {
    // Samples are compared for exact equality, which suits output that should be the decoder's own
    // floats, unscaled.
    auto at = std::search(whole.begin() + static_cast<std::ptrdiff_t>(from), whole.end(), part.begin(), part.end());
    // The result counts samples and not frames, so it can be passed back as `from` for a later
    // search.
    return at == whole.end() ? std::string::npos : static_cast<size_t>(at - whole.begin());
}

} // namespace

// ---------------------------------------------------------------------------
// Class records

TEST(fxMusic, DeclaresItsAttributesInOrderWithTheirDefaultsAndRanges) {
    // The class's place in the registry is checked along with its contents.
    FxClassInfo* info = FxRegistry::GetInstance().GetClasses().at(3);
    ASSERT_EQ(info, fxMusic::GetClassInfo());
    EXPECT_EQ(info->className, "fxMusic");
    EXPECT_EQ(info->parent, fxBase::GetClassInfo());
    EXPECT_EQ(info->group, "Sound");
    EXPECT_EQ(info->editorColor, 0xffda9ffbu);

    struct Row { const char* name; FxAttributeType type; float min, max; };
    using Type = FxAttributeType;
    // The two numbers are compared for Int and Float rows alone; in the other rows they are
    // fillers. For "StartTime" the maximum lies below the minimum, which goes with it having no
    // range.
    const Row rows[] = {{"MP3 File", Type::File, 0, 0},        {"StartTime", Type::Float, 0, -1},
                        {"Volume", Type::Float, 0, 1},         {"TempoBpm", Type::Float, 0, 150},
                        {"TempoShift", Type::Float, -10, 10},  {"TempoMesures", Type::Int, 1, 32},
                        {"TempoMarkers", Type::Bool, 0, 0},    {"SystemTime", Type::Bool, 0, 0}};
    ASSERT_EQ(info->attributes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const FxAttribute& attribute = *info->attributes[i];
        EXPECT_EQ(attribute.fullName, rows[i].name);
        EXPECT_EQ(attribute.type, rows[i].type);
        // The limits are read through the member that fits the type, .i for integers and .f for
        // floats.
        if (rows[i].type == Type::Int) {
            EXPECT_EQ(attribute.min.i, static_cast<int32_t>(rows[i].min));
            EXPECT_EQ(attribute.max.i, static_cast<int32_t>(rows[i].max));
        } else if (rows[i].type == Type::Float) {
            EXPECT_EQ(attribute.min.f, rows[i].min);
            EXPECT_EQ(attribute.max.f, rows[i].max);
        }
    }
    EXPECT_EQ(info->attributes[0]->fileFilter, ".mp3");
    EXPECT_EQ(info->attributes[0]->defaultFolder, "audio/");

    std::unique_ptr<fxBase> effect = info->factory(info);
    auto& music = dynamic_cast<fxMusic&>(*effect);
    EXPECT_EQ(music.MP3File, "Audio/Dorvik-Tidecrest-FINAL.mp3");
    EXPECT_EQ(music.StartTime, 0.0f);
    EXPECT_EQ(music.Volume, 1.0f);
    EXPECT_EQ(music.TempoMesures, 16);
    EXPECT_FALSE(music.SystemTime);
    EXPECT_EQ(music.openResult, -1);
    // -1 lies outside the 0 to 1 of "Volume" and marks that no volume has been put on a device
    // yet.
    EXPECT_EQ(music.lastVolume, -1.0f);
}

TEST(fxMusicReference, InheritsTheMusicAttributesAndNamesTheSequencePlayed) {
    FxClassInfo* info = FxRegistry::GetInstance().GetClasses().at(4);
    ASSERT_EQ(info, fxMusicReference::GetClassInfo());
    EXPECT_EQ(info->className, "fxMusicReference");
    EXPECT_EQ(info->parent, fxMusic::GetClassInfo());
    EXPECT_EQ(info->group, "Sound");
    EXPECT_EQ(info->editorColor, 0xffda9ffbu);
    ASSERT_EQ(info->attributes.size(), 1u);
    EXPECT_EQ(info->attributes[0]->fullName, "Sequence File");
    EXPECT_EQ(info->attributes[0]->type, FxAttributeType::File);
    EXPECT_EQ(info->attributes[0]->fileFilter, ".seq");
    EXPECT_EQ(info->attributes[0]->defaultFolder, "seq/");
    // The record lists just its one own attribute, so finding "Volume" shows that the lookup goes
    // on to the parent class.
    EXPECT_NE(info->FindAttribute("Volume"), nullptr);

    // The new effect takes its file name from this global while it is built. It is cleared right
    // after the factory call, so the value checked below must have been stored in the effect, and
    // later tests do not see it.
    mainSequenceFile = "seq/Larger.seq";
    std::unique_ptr<fxBase> effect = info->factory(info);
    mainSequenceFile.clear();
    EXPECT_EQ(dynamic_cast<fxMusicReference&>(*effect).SequenceFile, "seq/Larger.seq");
    EXPECT_TRUE(effect->IsKindOf("fxMusic"));
}

// ---------------------------------------------------------------------------
// Opening and closing

TEST(fxMusic, OpensItsFileStoppedAtFullVolume) {
    // The driver has to be chosen before SetState opens the device.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<fxMusic> music = MakeMusic();
    EXPECT_EQ(music->SetState(1), 1);
    EXPECT_TRUE(music->IsMusicOpen());
    EXPECT_EQ(music->openResult, 0);
    EXPECT_TRUE(music->device.IsInitialized());
    // Opening does not start playback; the tests below see the device start in a Frame call.
    EXPECT_FALSE(music->started);
    EXPECT_EQ(music->device.GetMasterVolume(), 1.0f);
    // Three seconds make 132300 frames, so the length is exact, without padding from the encoder.
    EXPECT_EQ(music->decoder.GetLengthInPcmFrames(), 3u * platform::kAudioSampleRate);
}

TEST(fxMusic, WithoutItsFileADecoderOrADeviceItStaysClosedSaysWhyOnceAndDoesNothing) {
    struct Case { const char* file; const char* driver; int openResult; const char* logged; };
    // The cases fail at successive steps: reading the file, decoding it, opening a device. In the
    // last one the decoder had valid data, yet it must be closed again as well.
    for (const Case& c : {Case{"music/Missing.mp3", "dummy", -1, "music/Missing.mp3"},
                          Case{"music/NotMusic.mp3", "dummy", platform::AudioResult_InvalidData, "music/NotMusic.mp3"},
                          Case{kSweepFile, "no-such-driver", platform::AudioResult_NoBackend, "no-such-driver"}}) {
        SCOPED_TRACE(c.file + std::string(" / ") + c.driver);
        ScopedEnvironment driver("SDL_AUDIODRIVER", c.driver);
        Log::Get().Clear();
        EffectList timeline;
        std::unique_ptr<fxMusic> music = MakeMusic(c.file);
        timeline.Add(*music);
        RecordingDriver& spectrum = AddRecordingDriver(*music);
        music->SystemTime = true;

        // The state still becomes 3: a failed opening does not hold back the effect's state.
        EXPECT_EQ(music->SetState(3), 3);
        EXPECT_EQ(music->openResult, c.openResult);
        EXPECT_FALSE(music->IsMusicOpen());
        EXPECT_FALSE(music->decoder.IsInitialized());
        EXPECT_FALSE(music->device.IsInitialized()); // so no volume was ever set on it
        const std::string log = Log::Get().GetText();
        EXPECT_EQ(CountOf(log, "[Music]"), 1) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;

        Frame(*music, 0.25f);
        SeekFrame(*music, 0.5f);
        EXPECT_FALSE(music->started);
        EXPECT_EQ(music->lastVolume, -1.0f);
        EXPECT_EQ(spectrum.ticks, 0);
        EXPECT_NE(music->flags & fxMusicFlags_SystemTime, 0u); // set before the open check
        EXPECT_EQ(music->SetState(0), 0);
    }
}

TEST(fxMusic, StopStopsTheDeviceAndKillClosesDeviceAndDecoder) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->SetState(3);
    Frame(*music, 0.25f);
    ASSERT_TRUE(music->started);

    // State 2 only halts playback; file, decoder and device stay open until state 0.
    music->SetState(2);
    EXPECT_FALSE(music->started);
    EXPECT_TRUE(music->IsMusicOpen());

    music->SetState(0);
    EXPECT_EQ(music->openResult, fxMusic::kClosed);
    EXPECT_FALSE(music->device.IsInitialized());
    EXPECT_FALSE(music->decoder.IsInitialized());
    EXPECT_EQ(music->lastVolume, -1.0f);
}

// A device closed while it ran: the next open must start it again.
TEST(fxMusic, KillingWhilePlayingLeavesTheNextOpenReadyToStart) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->SetState(3);
    Frame(*music, 0.25f);
    ASSERT_TRUE(music->started);

    // Called directly, without passing through state 2, so the kill itself has to clear `started`.
    // A flag left set would make the next open look as if it were already playing.
    music->OnKillDemo();
    EXPECT_FALSE(music->started);
    music->OnStartDemo();
    ASSERT_TRUE(music->IsMusicOpen());
    Frame(*music, 0.25f);
    EXPECT_TRUE(music->started);
}

// After a ReInit the device is a new one at volume 1: the driven volume
// must be set on it again.
TEST(fxMusic, AReopenedDeviceTakesTheVolumeAgain) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->Volume = 0.5f;
    music->SetState(3);
    Frame(*music, 0.25f);
    ASSERT_EQ(music->device.GetMasterVolume(), 0.5f);

    fxBase::RequestReInit(music.get());
    // Closes and reopens the effect. The new device stands at 1 while Volume is still 0.5, so a
    // remembered lastVolume of 0.5 would hide that the device needs setting; the close therefore
    // has to reset it.
    music->ProcessReInit();
    ASSERT_TRUE(music->IsMusicOpen());
    EXPECT_EQ(music->device.GetMasterVolume(), 1.0f);
    Frame(*music, 0.25f);
    EXPECT_EQ(music->device.GetMasterVolume(), 0.5f);
    EXPECT_TRUE(music->started);
}

// ---------------------------------------------------------------------------
// Transport

TEST(fxMusic, PlayingEntersTheMusicAtStartTimePlusTheLocalTime) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const std::vector<float> stream = DecodeArchiveFile(kSweepFile);
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->StartTime = 0.5f;
    ItemSpan item{-60, 600}; // began a second before the timeline's start
    music->item = &item;
    music->SetState(3);
    ASSERT_EQ(music->localTime, 1.0f);
    // StartTime 0.5 plus local time 1.0 is 1.5 s, and 1.5 * 44100 = 66150.
    EXPECT_EQ(NextDecodedFrames(*music, kBlock), FramesAt(stream, 66150, kBlock)); // 1.5 s
}

TEST(fxMusic, AtLocalTimeZeroEveryUpdateSeeksToStartTimeWithoutStarting) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const std::vector<float> stream = DecodeArchiveFile(kSweepFile);
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->StartTime = 1.0f;
    music->SetState(3);
    // Goes round twice because reading the block moves the decoder on: the second round matches
    // only if the update seeks back to frame 44100 again.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        Frame(*music, 0.0f);
        EXPECT_FALSE(music->started);
        EXPECT_EQ(NextDecodedFrames(*music, kBlock), FramesAt(stream, 44100, kBlock));
    }
    Frame(*music, 0.25f);
    EXPECT_TRUE(music->started);
}

// Each case stops a playing device in one frame; the next frame with time
// moving and a positive volume plays again from the timeline's position.
TEST(fxMusic, PausesAndResumesAtTheTimelinesPosition) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const std::vector<float> stream = DecodeArchiveFile(kSweepFile);
    struct Case { const char* name; float step; float volume; };
    // NaN is not greater than 0, so it has to stop the device just as 0 and a negative volume do.
    for (const Case& c : {Case{"zero step", 0.0f, 1.0f}, Case{"volume 0", 0.25f, 0.0f},
                          Case{"negative volume", 0.25f, -1.0f},
                          Case{"NaN volume", 0.25f, std::numeric_limits<float>::quiet_NaN()}}) {
        SCOPED_TRACE(c.name);
        PlayedSamples played;
        std::unique_ptr<fxMusic> music = MakeMusic();
        music->StartTime = 0.5f;
        music->SetState(3);
        Frame(*music, 0.25f);
        ASSERT_TRUE(music->started);
        // Waits until a block has really been delivered, so the callback has moved the decoder and
        // the restart has to find the timeline's position anew.
        ASSERT_FALSE(played.Since(played.Mark(), kBlock).empty()); // it plays

        music->Volume = c.volume;
        Frame(*music, c.step);
        EXPECT_FALSE(music->started);
        const size_t mark = played.Mark(); // nothing plays from here until the restart

        music->Volume = 1.0f;
        Frame(*music, 0.25f);
        ASSERT_TRUE(music->started);
        // Computed from the clock because the cases differ: after the zero step local time ends at
        // 0.5 s, giving frame 44100, and in the others at 0.75 s, giving frame 55125.
        const auto frame = static_cast<uint64_t>((music->localTime + 0.5f) * kRate);
        EXPECT_EQ(played.Since(mark, 4 * kBlock), FramesAt(stream, frame, 4 * kBlock));
        // Closes the device within the case, as the dummy driver has one playback device at a time
        // and the next case opens its own.
        music->SetState(0);
    }
}

TEST(fxMusic, ATimelineSeekGivesOneSilentFrameWithTheDeviceStoppedThenPlaysFromThere) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const std::vector<float> stream = DecodeArchiveFile(kSweepFile);
    PlayedSamples played;
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->SetState(3);
    Frame(*music, 0.25f);
    Frame(*music, 0.25f);
    ASSERT_TRUE(music->started);

    // The seek's own frame stops the device and sets fade and volume to 0, although its step is
    // not zero; playing resumes with the following frame.
    SeekFrame(*music, 2.0f);
    EXPECT_FALSE(music->started);
    EXPECT_EQ(music->fade, 0.0f);
    EXPECT_EQ(music->device.GetMasterVolume(), 0.0f);
    // Taken while the device is stopped, so the first frame counted from here is the first one
    // after the restart.
    const size_t mark = played.Mark();

    Frame(*music, 0.25f);
    EXPECT_TRUE(music->started);
    EXPECT_EQ(music->device.GetMasterVolume(), 1.0f);
    EXPECT_EQ(played.Since(mark, 4 * kBlock), FramesAt(stream, 99225, 4 * kBlock)); // 2.25 s
}

TEST(fxMusic, FadeInRaisesTheDeviceVolumeLinearlyToTheVolumeOverItsTicks) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->FadeIn = 60; // one second at 60 ticks per second
    music->Volume = 0.8f;
    music->SetState(3);
    // With the clock still at 0 the fade is 0, so the device goes from its opening volume of 1
    // down to silence.
    Frame(*music, 0.0f);
    EXPECT_EQ(music->device.GetMasterVolume(), 0.0f);
    // Steps of 0.25 s in a one-second fade give 0.25, 0.5, 0.75 and 1 times 0.8. The fifth step
    // lies past the fade and stays at 0.8.
    for (float expected : {0.2f, 0.4f, 0.6f, 0.8f, 0.8f}) {
        Frame(*music, 0.25f);
        EXPECT_FLOAT_EQ(music->device.GetMasterVolume(), expected) << music->localTime;
        EXPECT_EQ(music->lastVolume, music->device.GetMasterVolume());
    }
}

// "StartTime" has no range: before the stream, NaN and infinities must
// still give a frame of the stream.
TEST(fxMusic, FrameIndexKeepsEveryTimeWithinTheStream) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<fxMusic> music = MakeMusic();
    // The stream must be open, since its length is the upper limit that FrameIndex keeps to.
    music->SetState(1);
    const uint64_t end = music->decoder.GetLengthInPcmFrames();
    struct Case { float seconds; uint64_t frame; };
    // The limit is `end`, one past the last frame, where nothing is left to read. Converting 1e30
    // s times the rate to a 64-bit integer would be undefined, so the range has to be settled
    // before the cast.
    for (const Case& c : {Case{1.5f, 66150}, Case{0.0f, 0}, Case{-0.5f, 0}, Case{-kInf, 0},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}, Case{3.0f, end}, Case{1e30f, end},
                          Case{kInf, end}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(music->FrameIndex(c.seconds), c.frame);
    }
}

TEST(fxMusic, AStartTimeBeyondTheStreamPlaysSilenceAndANaNOnePlaysFromTheStart) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const std::vector<float> stream = DecodeArchiveFile(kSweepFile);
    struct Case { float startTime; std::vector<float> expected; };
    // A start of 1e9 s lands at the stream's end, where the device still runs but gets zeros. NaN
    // plus the local time is still NaN and gives frame 0, not the frame at 0.25 s.
    for (const Case& c : {Case{1e9f, std::vector<float>(4 * kBlock * platform::kAudioChannels, 0.0f)},
                          Case{std::numeric_limits<float>::quiet_NaN(), FramesAt(stream, 0, 4 * kBlock)}}) {
        SCOPED_TRACE(c.startTime);
        PlayedSamples played;
        std::unique_ptr<fxMusic> music = MakeMusic();
        music->StartTime = c.startTime;
        music->SetState(3);
        const size_t mark = played.Mark();
        Frame(*music, 0.25f);
        ASSERT_TRUE(music->started);
        EXPECT_EQ(played.Since(mark, 4 * kBlock), c.expected);
        music->SetState(0);
    }
}

// ---------------------------------------------------------------------------
// Free-running music

TEST(fxMusic, WithSystemTimeNothingFollowsTheTimelinesClock) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<fxMusic> music = MakeMusic();
    music->SystemTime = true;
    music->SetState(3);
    Frame(*music, 0.0f); // a paused timeline neither holds nor stops it
    EXPECT_TRUE(music->started);
    EXPECT_EQ(music->flags & fxMusicFlags_SystemTime, fxMusicFlags_SystemTime);
    // With the timeline's clock in charge, this seek would have stopped the device and muted it
    // for a frame.
    SeekFrame(*music, 2.0f);
    EXPECT_TRUE(music->started);
    EXPECT_EQ(music->device.GetMasterVolume(), 1.0f);

    // Clearing the switch takes effect at the next update: the flag goes, and the zero step stops
    // the device again.
    music->SystemTime = false;
    Frame(*music, 0.0f);
    EXPECT_FALSE(music->started);
    EXPECT_EQ(music->flags & fxMusicFlags_SystemTime, 0u);
}

// The callback is called here on the main thread, with the device stopped
// (a volume of 0 keeps it so).
TEST(fxMusic, FreeRunningMusicReadsOnAndStartsAgainOnlyAtTheEnd) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const std::vector<float> stream = DecodeArchiveFile(kSweepFile);
    std::unique_ptr<fxMusic> music = MakeMusic();
    // The callback reads the decoder, and a running device would call it from the audio thread at
    // the same time.
    music->Volume = 0.0f;
    music->SetState(3);
    std::vector<float> block(kBlock * platform::kAudioChannels);
    for (bool systemTime : {true, false}) {
        SCOPED_TRACE(systemTime);
        music->SystemTime = systemTime;
        // The update carries SystemTime over into the flags, so it has to run before the callback
        // is called.
        Frame(*music, 0.25f);
        ASSERT_FALSE(music->started);

        // Sets a known position after the update. The two blocks that follow must then join
        // without a gap, whichever clock is in use.
        music->decoder.SeekToPcmFrame(0);
        for (uint64_t first : {uint64_t{0}, uint64_t{kBlock}}) {
            music->DataCallback(block.data(), kBlock);
            EXPECT_EQ(block, FramesAt(stream, first, kBlock));
        }

        const uint64_t end = music->decoder.GetLengthInPcmFrames();
        // Leaves 100 frames, fewer than a block, so a single callback meets the end of the stream
        // partway.
        music->decoder.SeekToPcmFrame(end - 100);
        // The block still holds the samples of the last read; zeroing it makes frames that the
        // callback leaves untouched count as silence.
        std::fill(block.begin(), block.end(), 0.0f);
        music->DataCallback(block.data(), kBlock);
        std::vector<float> expected = FramesAt(stream, end - 100, 100);
        // Free-running music fills the remaining kBlock - 100 frames from the stream's start;
        // music on the timeline's clock stays silent there.
        const std::vector<float> after =
            systemTime ? FramesAt(stream, 0, kBlock - 100) : std::vector<float>((kBlock - 100) * platform::kAudioChannels, 0.0f);
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(block, expected);
    }
}

// ---------------------------------------------------------------------------
// Spectrum drivers

TEST(fxMusic, TicksEverySpectrumDriverOfItsTimelineOncePerFrame) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    EffectList timeline;
    std::unique_ptr<fxMusic> music = MakeMusic();
    fxBase other(fxBase::DeclareAttributes());
    timeline.Add(*music);
    timeline.Add(other);
    RecordingDriver& own = AddRecordingDriver(*music);
    RecordingDriver& first = AddRecordingDriver(other);
    RecordingDriver& second = AddRecordingDriver(other);
    // A driver of another type on the same effect as two spectrum drivers, so its 0 ticks show
    // that the type decides and not the effect.
    RecordingDriver& wave = AddRecordingDriver(other, DriverType_Sinus);

    music->SetState(3);
    for (float step : {0.0f, 0.25f, 0.0f}) Frame(*music, step); // paused or not, open music ticks
    EXPECT_EQ(own.ticks, 3);
    EXPECT_EQ(first.ticks, 3);
    EXPECT_EQ(second.ticks, 3);
    EXPECT_EQ(wave.ticks, 0);

    music->SetState(2);
    music->SetState(0);
    // Calls the update directly after the kill, so the unchanged count shows that the effect
    // itself checks whether it is open.
    Frame(*music, 0.25f); // closed music steps nothing
    EXPECT_EQ(first.ticks, 3);
}

// Every running music effect steps the drivers of its timeline. SDL's disk
// driver opens a device for each of them (its dummy driver only one).
TEST(fxMusic, TwoRunningMusicEffectsTickEachSpectrumDriverOfTheirTimelineTwicePerFrame) {
    DiskDriver driver("/dev/null");
    EffectList timeline;
    std::unique_ptr<fxMusic> first = MakeMusic();
    std::unique_ptr<fxMusic> second = MakeMusic();
    fxBase other(fxBase::DeclareAttributes());
    timeline.Add(*first);
    timeline.Add(*second);
    timeline.Add(other);
    RecordingDriver* spectrumDrivers[] = {&AddRecordingDriver(*first), &AddRecordingDriver(*second),
                                          &AddRecordingDriver(other)};

    first->SetState(3);
    second->SetState(3);
    for (int frame = 0; frame < 3; ++frame) {
        Frame(*first, 0.25f);
        Frame(*second, 0.25f);
    }
    ASSERT_TRUE(first->started);
    ASSERT_TRUE(second->started);
    for (size_t i = 0; i < std::size(spectrumDrivers); ++i) {
        SCOPED_TRACE(i);
        // Two music effects times three frames make 6: each one ticks the drivers on the other's
        // effect as well as its own.
        EXPECT_EQ(spectrumDrivers[i]->ticks, 6);
    }
}

// SDL's dummy driver opens one playback device at a time: the two music
// effects play one after the other.
TEST(fxMusic, LeavesTheSpectrumDriversOfNestedAndParentTimelinesAlone) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    EffectList parent;
    EffectList nested;
    fxBase owner(fxBase::DeclareAttributes());
    std::unique_ptr<fxMusic> parentMusic = MakeMusic();
    std::unique_ptr<fxMusic> nestedMusic = MakeMusic();
    parent.Add(*parentMusic);
    parent.Add(owner);
    // Links the two timelines: the nested one belongs to an effect that is itself in the parent's
    // list.
    nested.owner = &owner;
    nested.Add(*nestedMusic);
    RecordingDriver& parentDriver = AddRecordingDriver(owner);
    RecordingDriver& nestedDriver = AddRecordingDriver(*nestedMusic);

    parentMusic->SetState(3);
    Frame(*parentMusic, 0.25f);
    // Frees the dummy driver's single device; the nested music could not open while this one held
    // it.
    parentMusic->SetState(0);
    EXPECT_EQ(parentDriver.ticks, 1);
    EXPECT_EQ(nestedDriver.ticks, 0);

    nestedMusic->SetState(3);
    // Closed music ticks nothing, so the counts below mean something only once this one is known
    // to be open.
    ASSERT_TRUE(nestedMusic->IsMusicOpen());
    Frame(*nestedMusic, 0.25f);
    EXPECT_EQ(parentDriver.ticks, 1);
    EXPECT_EQ(nestedDriver.ticks, 1);
}

TEST(fxMusicReference, ReadsNothingOpensNothingAndTicksNothing) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    Log::Get().Clear();
    EffectList timeline;
    std::unique_ptr<fxBase> effect = fxMusicReference::CreateInstance(fxMusicReference::DeclareAttributes());
    auto& reference = dynamic_cast<fxMusicReference&>(*effect);
    // A file that does open for fxMusic, so staying closed is the reference's own doing and not a
    // failed load.
    reference.MP3File = kSweepFile;
    timeline.Add(reference);
    RecordingDriver& spectrum = AddRecordingDriver(reference);

    EXPECT_EQ(reference.SetState(3), 3);
    Frame(reference, 0.25f);
    SeekFrame(reference, 1.0f);
    EXPECT_EQ(reference.SetState(0), 0);
    EXPECT_EQ(reference.openResult, fxMusic::kClosed);
    EXPECT_TRUE(reference.fileBytes.empty());
    EXPECT_FALSE(reference.device.IsInitialized());
    EXPECT_EQ(spectrum.ticks, 0);
    EXPECT_EQ(Log::Get().GetText().find("[Music]"), std::string::npos);
}

// ---------------------------------------------------------------------------
// In a timeline

// Only the music that opened is set to full volume after a load; an
// uninitialised load opens nothing and sets nothing.
TEST(fxMusic, AfterALoadOnlyMusicThatOpenedPlaysAtFullVolume) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    // Both items ask for a volume of 0.25, so a 1 afterwards can come only from the step that
    // follows the load.
    const std::string text = R"({"Tracks": [
        {"Items": [{"FrameStart": 0, "FrameEnd": 119, "FX": {"Class": "fxMusic",
            "Properties": {"Name": "Opened", "MP3 File": "music/Sweep.mp3", "Volume": 0.25}}}]},
        {"Items": [{"FrameStart": 0, "FrameEnd": 119, "FX": {"Class": "fxMusic",
            "Properties": {"Name": "Missing", "MP3 File": "music/Missing.mp3", "Volume": 0.25}}}]}]})";
    for (bool initEffects : {true, false}) {
        SCOPED_TRACE(initEffects);
        std::unique_ptr<Sequence> sequence = sequence_test::ParseSequence(text, initEffects);
        auto* opened = dynamic_cast<fxMusic*>(sequence->FindEffectByName("Opened"));
        auto* missing = dynamic_cast<fxMusic*>(sequence->FindEffectByName("Missing"));
        ASSERT_TRUE(opened && missing);
        EXPECT_EQ(opened->IsMusicOpen(), initEffects);
        EXPECT_EQ(opened->Volume, initEffects ? 1.0f : 0.25f);
        EXPECT_FALSE(missing->IsMusicOpen());
        EXPECT_EQ(missing->Volume, 0.25f);
    }
}

// ---------------------------------------------------------------------------
// What the device plays

// The disk driver writes every block the device plays, as fast as the
// callback fills them.
TEST(fxMusic, TheDiskDriverWritesTheDecodersSamplesFromEachPosition) {
    const std::string output = TestBinaryDir() + "/fxMusicDisk.raw";
    // Removes a file left by an earlier run, whose samples could otherwise satisfy the searches
    // below.
    std::remove(output.c_str());
    const std::vector<float> stream = DecodeArchiveFile(kSweepFile);
    const size_t afterSeek = 32 * kBlock;
    {
        // The inner scope ends the effect, the tap and the driver before the output file is read.
        DiskDriver driver(output);
        PlayedSamples played;
        std::unique_ptr<fxMusic> music = MakeMusic();
        ItemSpan item{-120, 600};
        music->item = &item;
        music->SetState(3); // local time 2 s
        Frame(*music, 0.25f);
        ASSERT_TRUE(music->started);
        // Lets at least one more block play, so the part from 2.25 s is in the file before the
        // seek goes back.
        ASSERT_TRUE(played.WaitForFrames(played.Mark(), kBlock));

        SeekFrame(*music, 0.5f); // back, to before what has been played
        const size_t mark = played.Mark();
        Frame(*music, 0.25f);
        ASSERT_TRUE(music->started);
        // Waits for one block more than the search needs before the device is closed.
        ASSERT_TRUE(played.WaitForFrames(mark, afterSeek + kBlock));
        music->SetState(0); // closing the device writes out what it played
    }
    const std::vector<float> written = ReadRawFloats(output);
    std::remove(output.c_str());
    // The start at 2 s plus one step of 0.25 s is 2.25 s, and 2.25 * 44100 = 99225.
    const size_t first = Find(written, FramesAt(stream, 99225, kBlock)); // 2.25 s
    ASSERT_NE(first, std::string::npos);
    // Searches on from the first match, which also proves the order. The seek to 0.5 s and a step
    // of 0.25 s give 0.75 s, frame 33075, and the 32 blocks must follow without a gap.
    const size_t afterTheSeek = Find(written, FramesAt(stream, 33075, afterSeek), first); // 0.75 s
    EXPECT_NE(afterTheSeek, std::string::npos);
}
