/*
 * Tests platform::AudioDevice through SDL's dummy and disk drivers, so no sound hardware is
 * needed. A device is opened with a callback, started, and then calls it block by block on an
 * audio thread while the test waits on the main thread. What both threads touch is therefore
 * atomic, behind a mutex, or read only after the device has ended. The tests cover opening and
 * failing, waiting for a running callback, volume, and the exact samples written around a seek.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioTap.h"
#include "support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::AudioDevice;
using platform::AudioResult_Success;
using platform::kAudioChannels;

namespace {

constexpr uint32_t kCallbackFrames = AudioDevice::kFramesPerCallback;

} // namespace

TEST(AudioDevice, OpensPlaysAndClosesWithTheDummyDriver) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    // Counted on the audio thread and read on the main one.
    std::atomic<int> calls{0};
    AudioDevice device;
    ASSERT_EQ(device.Init([&](float*, uint32_t frameCount) {
        EXPECT_EQ(frameCount, kCallbackFrames);
        ++calls;
    }), AudioResult_Success) << device.GetErrorText();
    EXPECT_STREQ(device.GetBackendName(), "dummy");
    EXPECT_EQ(device.GetMasterVolume(), 1.0f);
    EXPECT_EQ(calls.load(), 0); // opened stopped

    ASSERT_EQ(device.Start(), AudioResult_Success);
    // Waits for a number of calls instead of a fixed time, so a slow machine only takes longer.
    ASSERT_TRUE(WaitFor([&] { return calls.load() >= 3; }));
    ASSERT_EQ(device.Stop(), AudioResult_Success);
    // Taken after Stop has returned, when no callback may be running any more; a later one would
    // show as a higher count.
    int callsAtStop = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60)); // five blocks' time
    EXPECT_EQ(calls.load(), callsAtStop);

    device.Uninit();
    EXPECT_FALSE(device.IsInitialized());
    EXPECT_STREQ(device.GetBackendName(), "");
}

TEST(AudioDevice, FailsCleanlyWithAnUnknownDriver) {
    AudioDevice device;
    {
        // The inner block ends this setting before the dummy driver is chosen further down.
        ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
        EXPECT_EQ(device.Init([](float*, uint32_t) {}), platform::AudioResult_NoBackend);
    }
    EXPECT_FALSE(device.IsInitialized());
    // The message has to name the driver that was asked for, so that a wrong setting can be
    // recognised.
    EXPECT_NE(device.GetErrorText().find("no-such-driver"), std::string::npos) << device.GetErrorText();
    EXPECT_EQ(device.Start(), platform::AudioResult_InvalidOperation);
    EXPECT_EQ(device.Stop(), platform::AudioResult_InvalidOperation);
    EXPECT_EQ(device.SetMasterVolume(0.5f), platform::AudioResult_InvalidOperation);
    // Closing a device that never opened must do no harm, and the Init below must still work after
    // it.
    device.Uninit();

    // The failed attempt left nothing behind: the next one opens.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_EQ(device.Init([](float*, uint32_t) {}), AudioResult_Success) << device.GetErrorText();
    // An open device has to be closed before it can be opened again.
    EXPECT_EQ(device.Init([](float*, uint32_t) {}), platform::AudioResult_InvalidOperation);
}

TEST(AudioDevice, StopAndUninitWaitForARunningCallback) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    struct Case { const char* name; std::function<void(AudioDevice&)> end; };
    for (const Case& c : {Case{"Stop", [](AudioDevice& d) { d.Stop(); }},
                          Case{"Uninit", [](AudioDevice& d) { d.Uninit(); }}}) {
        SCOPED_TRACE(c.name);
        // Declared before the device and thus destroyed after it, so the callback never refers to
        // flags that are gone.
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
        AudioDevice device;
        ASSERT_EQ(device.Init([&](float*, uint32_t) {
            // Only the first call is held. Later ones return at once and leave `finished` alone.
            if (entered.exchange(true)) {
                return;
            }
            while (!release.load()) {
                std::this_thread::yield();
            }
            finished = true;
        }), AudioResult_Success);
        device.Start();
        ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
        // The callback is held inside; let it go only a while after the main
        // thread has begun to end the device.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            release = true;
        });
        c.end(device);
        // `finished` is set at the very end of the held callback. If Stop or Uninit returned
        // without waiting, it would still be false here, since the release comes about 30 ms after
        // the wait began.
        EXPECT_TRUE(finished.load());
        releaser.join();
    }
}

TEST(AudioDevice, SilencesEachBlockAndScalesItByTheMasterVolume) {
    // Only the callbacks count here: SDL's disk driver warns on stderr at every open.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    // Writes full scale into every other block and nothing into the rest.
    int calls = 0;
    AudioDevice device;
    ASSERT_EQ(device.Init([&](float* output, uint32_t frameCount) {
        if (calls++ % 2 == 0) {
            std::fill_n(output, frameCount * kAudioChannels, 1.0f);
        }
    }), AudioResult_Success) << device.GetErrorText();
    // Refused volumes, negative or not a number, come before the valid one; the blocks below must
    // show 0.25 alone.
    EXPECT_EQ(device.SetMasterVolume(-0.5f), platform::AudioResult_InvalidArgs);
    EXPECT_EQ(device.SetMasterVolume(std::nanf("")), platform::AudioResult_InvalidArgs);
    ASSERT_EQ(device.SetMasterVolume(0.25f), AudioResult_Success);

    std::mutex lock;
    // With the quietest and the loudest sample equal, every sample of the block has that value.
    std::vector<std::pair<float, float>> blocks; // quietest and loudest sample of each
    blocks.reserve(8);
    platform::AudioTap tap;
    ASSERT_EQ(tap.Init([&](const float* input, uint32_t frameCount) {
        std::lock_guard guard(lock);
        // The device goes on calling until it is closed, so blocks after the eighth are dropped.
        if (blocks.size() < 8) {
            auto [low, high] = std::minmax_element(input, input + frameCount * kAudioChannels);
            blocks.emplace_back(*low, *high);
        }
    }), AudioResult_Success);
    // The tap has to listen before the device starts. If it missed the first block, the even and
    // odd blocks would change places below.
    tap.Start();
    device.Start();
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard guard(lock);
        return blocks.size() == 8;
    }));
    // With the device closed no more blocks arrive, so the list can be read without the lock.
    device.Uninit();
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        // Even blocks are filled with 1.0 and come out as 1.0 * 0.25. Odd ones stay untouched by
        // the callback and must be 0; a buffer that was not cleared first could still hold an
        // earlier block.
        float expected = i % 2 == 0 ? 0.25f : 0.0f;
        EXPECT_EQ(blocks[i].first, expected);
        EXPECT_EQ(blocks[i].second, expected);
    }
}

TEST(AudioDevice, WritesTheDecodersSamplesFromEverySeek) {
    const std::string output = AudioTestPath("DiskDriverAfterSeek.raw");
    std::remove(output.c_str());
    std::vector<unsigned char> bytes = ReadAudioTestFile("Sweep.mp3");
    std::vector<float> whole = DecodeWhole(bytes);
    constexpr uint64_t kFirst = 1000;   // where playback starts
    constexpr uint64_t kSecond = 88888; // where it is sought to while playing
    // Checks the left sample of the first played frame. Were it 0, the search in the written file
    // would begin too late.
    ASSERT_NE(whole[kFirst * 2], 0.0f); // the first played sample is found by being non-zero

    constexpr int kBlocksBeforeSeek = 4;
    // From frame 88888 the sweep of 132300 frames has 43412 left, enough for forty blocks of up to
    // 1085 frames.
    constexpr int kBlocksAfterSeek = 40;
    // The audio thread reads from the decoder while the main thread seeks in it.
    std::mutex decoderLock;
    platform::AudioDecoder decoder;
    ASSERT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), AudioResult_Success);
    decoder.SeekToPcmFrame(kFirst);
    std::atomic<int> blocksPlayed{0};
    std::atomic<bool> sought{false};
    {
        // The inner scope closes the device and the driver before the file is read back.
        DiskDriver driver(output);
        AudioDevice device;
        ASSERT_EQ(device.Init([&](float* out, uint32_t frameCount) {
            // The disk driver runs unthrottled: hold the audio thread until
            // the main thread has sought, so the stream cannot run out first.
            while (blocksPlayed.load() == kBlocksBeforeSeek && !sought.load()) {
                std::this_thread::yield();
            }
            std::lock_guard guard(decoderLock);
            decoder.ReadPcmFrames(out, frameCount);
            ++blocksPlayed;
        }), AudioResult_Success) << device.GetErrorText();
        device.Start();
        // The result is kept and asserted only after `sought` is set, for a callback held in its
        // loop would block the closing of the device for ever.
        bool reached = WaitFor([&] { return blocksPlayed.load() >= kBlocksBeforeSeek; });
        {
            std::lock_guard guard(decoderLock);
            decoder.SeekToPcmFrame(kSecond);
            // The callback stops before its fifth block, so exactly four have been played and the
            // seek falls on a block boundary.
            EXPECT_EQ(blocksPlayed.load(), kBlocksBeforeSeek);
        }
        sought = true; // before any way out of this scope: closing waits for the callback
        ASSERT_TRUE(reached);
        ASSERT_TRUE(WaitFor([&] { return blocksPlayed.load() >= kBlocksBeforeSeek + kBlocksAfterSeek; }));
        device.Uninit();
    }

    // Before Start the disk driver writes silence; playback begins at the
    // first non-zero sample.
    std::vector<float> written = ReadRawFloats(output);
    std::remove(output.c_str());
    auto start = std::find_if(written.begin(), written.end(), [](float s) { return s != 0.0f; });
    ASSERT_NE(start, written.end());
    // Dividing and multiplying rounds down to the start of a frame: sample 2049 belongs to the
    // frame at 2048.
    size_t first = static_cast<size_t>(start - written.begin()) / kAudioChannels * kAudioChannels;
    size_t beforeSeek = kBlocksBeforeSeek * kCallbackFrames * kAudioChannels;
    size_t afterSeek = kBlocksAfterSeek * kCallbackFrames * kAudioChannels;
    // More may have been written than is compared, because the device runs on until Uninit.
    ASSERT_GE(written.size(), first + beforeSeek + afterSeek);
    EXPECT_TRUE(std::equal(whole.begin() + kFirst * 2, whole.begin() + kFirst * 2 + beforeSeek, written.begin() + first));
    // The sample right after the fourth block must be the first one of frame 88888, at index
    // 177776 of the reference. A lost, repeated or leftover sample at the seek would shift all
    // that follows.
    EXPECT_TRUE(std::equal(whole.begin() + kSecond * 2, whole.begin() + kSecond * 2 + afterSeek,
                           written.begin() + first + beforeSeek));
}
