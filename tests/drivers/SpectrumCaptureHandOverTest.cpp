// The spectrum capture's hand-over: an audio thread delivering blocks of
// varying length through the tap while the main thread transforms the window,
// changes the amplification and finally destroys the capture. With
// NIMBAR_TSAN this file also builds alone as `spectrum_tests`, which
// ThreadSanitizer checks.
#include "nimbar/drivers/SpectrumCapture.h"

#include "support/SpectrumTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

TEST(SpectrumCaptureHandOver, ADeliveringThreadAndTheTransformingMainThreadShareTheWindowCleanly) {
    SpectrumTestAudio audio;
    auto capture = std::make_unique<SpectrumCapture>();
    ASSERT_TRUE(capture->StartCapture());
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Until told to stop, also after the capture is gone (the tap no longer
    // calls it then).
    std::thread audioThread([&] {
        // The sine goes on from block to block where the window does (it
        // keeps a block's first 512 frames only), so once the window has
        // filled it holds the whole sine, whatever the main thread catches.
        const std::vector<float> sine = Sine(12, 0.5f);
        size_t phase = 0;
        for (int i = 0; !stop.load(); ++i) {
            std::vector<float> block(64 + static_cast<size_t>(i * 37 % 900));
            for (size_t k = 0; k < block.size(); ++k) block[k] = sine[(phase + k) % sine.size()];
            phase += std::min(block.size(), sine.size());
            DeliverMono(block);
            blocks.fetch_add(1);
        }
    });
    float magnitudes[SpectrumCapture::kBinCount];
    float loudest = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        capture->SetAmplification(frame % 2 == 0 ? 1.0f : 2.0f);
        capture->Transform(magnitudes);
        ASSERT_TRUE(std::isfinite(magnitudes[12]));
        loudest = std::max(loudest, magnitudes[12]);
        if (frame % 50 == 0) {
            ASSERT_TRUE(WaitFor([&] { return blocks.load() > frame; }));
        }
    }
    capture.reset(); // while the thread still delivers
    const int after = blocks.load();
    ASSERT_TRUE(WaitFor([&] { return blocks.load() > after + 10; }));
    stop = true;
    audioThread.join();
    // A full window of the sine reads at least 1, whatever amplification each block had.
    EXPECT_GT(loudest, 0.9f) << "the window heard the sine";
}

TEST(SpectrumCapture, GivesZerosBeforeItStarted) {
    SpectrumTestAudio audio;
    SpectrumCapture idle;
    float magnitudes[SpectrumCapture::kBinCount];
    std::fill(std::begin(magnitudes), std::end(magnitudes), 5.0f);
    DeliverMono(Sine(12, 0.5f));
    idle.Transform(magnitudes);
    for (float m : magnitudes) ASSERT_EQ(m, 0.0f);
}
