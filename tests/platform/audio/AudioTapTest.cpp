/*
 * Plays a constant 0.5 from a device callback and checks that a tap hears exactly those samples
 * between its Start and its Stop, while a second tap that is set up but left unstarted hears
 * nothing. The callbacks report through atomics, which the test polls with WaitFor, because they
 * may run on another thread.
 */
#include "platform/audio/AudioTap.h"

#include "platform/audio/AudioDevice.h"
#include "support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using platform::AudioResult_Success;
using platform::AudioTap;

TEST(AudioTap, HearsThePlayedBlocksOnlyWhileStarted) {
    // Only the callbacks count here: SDL's disk driver warns on stderr at every open.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::atomic<int> played{0};
    platform::AudioDevice device;
    ASSERT_EQ(device.Init([&](float* output, uint32_t frameCount) {
        std::fill_n(output, frameCount * platform::kAudioChannels, 0.5f);
        ++played;
    }), AudioResult_Success) << device.GetErrorText();

    std::atomic<int> heard{0};
    std::atomic<int> heardByIdle{0};
    std::atomic<bool> allHalf{true};
    AudioTap tap;
    AudioTap idle; // initialised, never started
    ASSERT_EQ(tap.Init([&](const float* input, uint32_t frameCount) {
        EXPECT_EQ(frameCount, platform::AudioDevice::kFramesPerCallback);
        bool half = std::all_of(input, input + frameCount * platform::kAudioChannels, [](float s) { return s == 0.5f; });
        allHalf = allHalf && half;
        ++heard;
    }), AudioResult_Success);
    ASSERT_EQ(idle.Init([&](const float*, uint32_t) { ++heardByIdle; }), AudioResult_Success);
    // A second Init is refused while the tap is initialised, so the counting callback above stays
    // in place.
    EXPECT_EQ(tap.Init([](const float*, uint32_t) {}), platform::AudioResult_InvalidOperation);

    device.Start();
    ASSERT_TRUE(WaitFor([&] { return played.load() >= 4; }));
    EXPECT_EQ(heard.load(), 0); // not started yet
    ASSERT_EQ(tap.Start(), AudioResult_Success);
    ASSERT_TRUE(WaitFor([&] { return heard.load() >= 4; }));

    ASSERT_EQ(tap.Stop(), AudioResult_Success);
    int heardAtStop = heard.load();
    int playedAtStop = played.load();
    // Four more played blocks give the stopped tap its chance to be called; without them an
    // unchanged count would prove little.
    ASSERT_TRUE(WaitFor([&] { return played.load() >= playedAtStop + 4; }));
    EXPECT_EQ(heard.load(), heardAtStop);
    EXPECT_EQ(heardByIdle.load(), 0);
    EXPECT_TRUE(allHalf.load());

    // Released while the device still plays: no callback reaches it afterwards.
    tap.Uninit();
    idle.Uninit();
    // After Uninit there is no callback to start, so Start reports an error.
    EXPECT_EQ(tap.Start(), platform::AudioResult_InvalidOperation);
    device.Uninit();
}
