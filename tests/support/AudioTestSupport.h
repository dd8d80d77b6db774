#pragma once
// What the audio tests share: the test streams the build makes (see
// tests/platform/audio/AudioTests.cmake), a scoped choice of SDL's audio
// driver, the disk driver's written samples, and a bounded wait for the audio
// thread.
#include "platform/audio/AudioDecoder.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

inline std::string AudioTestPath(const std::string& name) { return std::string(NIMBAR_AUDIO_TEST_DIR) + "/" + name; }

inline std::vector<unsigned char> ReadAudioTestFile(const std::string& name) {
    std::ifstream file(AudioTestPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every frame of a stream, read in one pass from the start.
inline std::vector<float> DecodeWhole(const std::vector<unsigned char>& bytes) {
    platform::AudioDecoder decoder;
    EXPECT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_Success);
    std::vector<float> samples(decoder.GetLengthInPcmFrames() * platform::kAudioChannels);
    decoder.ReadPcmFrames(samples.data(), decoder.GetLengthInPcmFrames());
    return samples;
}

// The disk driver writing to `file` as fast as the callback fills blocks.
struct DiskDriver {
    explicit DiskDriver(const std::string& file) : output("SDL_DISKAUDIOFILE", file.c_str()) {}
    ScopedEnvironment driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnvironment delay{"SDL_DISKAUDIODELAY", "0"};
    ScopedEnvironment output;
};

// The float samples the disk driver wrote to `path`.
inline std::vector<float> ReadRawFloats(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Polls until `done` holds; false after a minute, so a broken audio thread
// fails the test instead of hanging it. Nothing here measures speed.
template <class Condition>
bool WaitFor(Condition done) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
