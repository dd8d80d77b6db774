#include "support/TestArchive.h"
#include "nimbar/core/FileSystem.h"
#include "platform/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The music the production's timeline plays: made by tools/make_music.py,
// packed into the production's archive.
TEST(ProductionMusic, IsTwoMinutesOfSoundInTheArchive) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(production.ReadFileToVector("Audio/Dorvik-Tidecrest-FINAL.mp3", bytes));
    platform::AudioDecoder decoder;
    ASSERT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_Success)
        << decoder.GetErrorText();
    // Sixty bars at 120 BPM, exactly as long as the two minutes of the timeline.
    EXPECT_EQ(decoder.GetLengthInPcmFrames(), 120u * platform::kAudioSampleRate);

    // Sound in every two-second bar: no gap, no silent section (the breakdown included).
    std::vector<float> bar(2 * platform::kAudioSampleRate * platform::kAudioChannels);
    for (int index = 0; index < 60; ++index) {
        SCOPED_TRACE(index);
        ASSERT_EQ(decoder.ReadPcmFrames(bar.data(), 2 * platform::kAudioSampleRate), platform::AudioResult_Success);
        double energy = 0.0;
        for (float s : bar) {
            energy += static_cast<double>(s) * s;
        }
        EXPECT_GT(std::sqrt(energy / static_cast<double>(bar.size())), 0.02);
    }
}
