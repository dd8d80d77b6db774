// The hand-over between the audio thread and the main thread, as the music
// plays it: the callback reads the decoder under the caller's lock while the
// main thread seeks under it, asks for the length without it (as the music's
// frame index does), sets the volume and copies what a tap heard.
// Built into `audio_tests` with NIMBAR_TSAN, ThreadSanitizer checks it.
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioTap.h"
#include "support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

using platform::AudioResult_Success;

TEST(AudioHandOver, SeeksVolumeChangesAndTapCopiesRaceCleanlyWithTheCallback) {
    // Only the callbacks count here: SDL's disk driver warns on stderr at every open.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::vector<unsigned char> bytes = ReadAudioTestFile("Sweep.mp3");
    std::mutex decoderLock;
    platform::AudioDecoder decoder;
    ASSERT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), AudioResult_Success);
    const uint64_t length = decoder.GetLengthInPcmFrames();
    std::atomic<int> blocks{0};
    platform::AudioDevice device;
    ASSERT_EQ(device.Init([&](float* output, uint32_t frameCount) {
        std::lock_guard guard(decoderLock);
        if (decoder.ReadPcmFrames(output, frameCount) == platform::AudioResult_AtEnd) {
            decoder.SeekToPcmFrame(0);
        }
        ++blocks;
    }), AudioResult_Success) << device.GetErrorText();

    std::mutex windowLock;
    std::array<float, 512> window{}; // the left channel of the latest block
    platform::AudioTap tap;
    ASSERT_EQ(tap.Init([&](const float* input, uint32_t frameCount) {
        std::lock_guard guard(windowLock);
        for (uint32_t i = 0; i < std::min<uint32_t>(frameCount, 512); ++i) {
            window[i] = input[i * 2];
        }
    }), AudioResult_Success);
    tap.Start();
    device.Start();

    float loudestHeard = 0.0f;
    for (int i = 0; i < 100; ++i) {
        int before = blocks.load();
        {
            std::lock_guard guard(decoderLock);
            decoder.SeekToPcmFrame(static_cast<uint64_t>(i) * 1237u);
        }
        EXPECT_EQ(decoder.GetLengthInPcmFrames(), length);
        device.SetMasterVolume(i % 2 == 0 ? 1.0f : 0.5f);
        std::array<float, 512> copy;
        {
            std::lock_guard guard(windowLock);
            copy = window;
        }
        for (float s : copy) {
            loudestHeard = std::max(loudestHeard, std::fabs(s));
        }
        ASSERT_TRUE(WaitFor([&] { return blocks.load() > before; }));
    }
    device.Stop();
    // Stopped: the main thread has the decoder to itself without the lock.
    decoder.SeekToPcmFrame(0);
    device.Uninit();
    tap.Uninit();
    EXPECT_GT(loudestHeard, 0.1f);
}
