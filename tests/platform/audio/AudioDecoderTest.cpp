/*
 * Tests platform::AudioDecoder on MP3 bytes held in memory: opening, reading, seeking, the end of
 * the stream, refused input and conversion to 44.1 kHz stereo. Decoding a stream once from front
 * to back gives the reference, and reads after a seek must match the same stretch of it bit for
 * bit. Slice cuts that stretch out and pads it with silence, as the decoder does past its end.
 * Positions and lengths count frames, while the buffers hold kAudioChannels interleaved samples
 * for each frame.
 */
#include "platform/audio/AudioDecoder.h"

#include "support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using platform::AudioDecoder;
using platform::kAudioChannels;

namespace {

// Three seconds at 44100 frames each, 132300 in all.
constexpr uint64_t kSweepFrames = 3 * 44100; // the stream's length in the sox command

// The frames [first, first + count) of a whole decode; silence past its end.
std::vector<float> Slice(const std::vector<float>& whole, uint64_t first, uint64_t count) {
    std::vector<float> slice(count * kAudioChannels, 0.0f);
    // The inner minimum keeps the unsigned subtraction from wrapping when `first` is past the end.
    // With 132300 frames, first = 132290 and count = 100 leave 10 frames to copy and 90 of
    // silence.
    uint64_t available = std::min<uint64_t>(count, whole.size() / kAudioChannels - std::min<uint64_t>(first, whole.size() / kAudioChannels));
    // Only the count is limited, not the start, so `first` may be at most the number of frames in
    // `whole`.
    std::copy_n(whole.begin() + static_cast<long>(first * kAudioChannels), available * kAudioChannels, slice.begin());
    return slice;
}

bool BitwiseEqual(const std::vector<float>& a, const std::vector<float>& b) {
    // Comparing bytes allows no tolerance and even tells 0.0 from -0.0. The sizes are compared
    // first, so memcmp stays inside both buffers.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

TEST(AudioDecoder, DecodesTheWholeStreamToItsExactLengthAndThenReportsTheEnd) {
    std::vector<unsigned char> bytes = ReadAudioTestFile("Sweep.mp3");
    AudioDecoder decoder;
    ASSERT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_Success);
    EXPECT_EQ(decoder.GetLengthInPcmFrames(), kSweepFrames); // the encoder's padding is gone

    std::vector<float> block(1000 * kAudioChannels);
    uint64_t total = 0;
    uint64_t read = 0;
    platform::AudioResult result = platform::AudioResult_Success;
    float loudest = 0.0f;
    float channelDifference = 0.0f;
    while (result == platform::AudioResult_Success) {
        // 132300 frames make 132 full blocks and a last one of 300. That short block already
        // reports the end, so its frames must be counted before the loop tests the result.
        result = decoder.ReadPcmFrames(block.data(), 1000, &read);
        total += read;
        for (uint64_t i = 0; i < read; ++i) {
            loudest = std::max(loudest, std::fabs(block[i * 2]));
            // Left and right alternate in the buffer, so frame i is at 2i and 2i + 1.
            channelDifference = std::max(channelDifference, std::fabs(block[i * 2] - block[i * 2 + 1]));
        }
    }
    EXPECT_EQ(result, platform::AudioResult_AtEnd);
    EXPECT_EQ(total, kSweepFrames);
    EXPECT_GT(loudest, 0.3f);            // -6 dB sweeps, not silence
    EXPECT_GT(channelDifference, 0.1f);  // each channel keeps its own sweep
}

TEST(AudioDecoder, SeekThenReadEqualsSequentialDecoding) {
    std::vector<unsigned char> bytes = ReadAudioTestFile("Sweep.mp3");
    std::vector<float> whole = DecodeWhole(bytes);
    AudioDecoder decoder;
    ASSERT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_Success);
    constexpr uint64_t kCount = 3000;
    // Out of order, so that seeks go back as well as forth; 1152 is one MP3 frame.
    for (uint64_t frame : {uint64_t{66157}, uint64_t{1}, uint64_t{1152}, uint64_t{1151}, uint64_t{0},
                           kSweepFrames - kCount, uint64_t{100000}, uint64_t{44100}}) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(decoder.SeekToPcmFrame(frame), platform::AudioResult_Success);
        std::vector<float> block(kCount * kAudioChannels);
        // The seek to 132300 - 3000 reads up to the very last frame. That still counts as success,
        // since the block was filled completely.
        ASSERT_EQ(decoder.ReadPcmFrames(block.data(), kCount), platform::AudioResult_Success);
        EXPECT_TRUE(BitwiseEqual(block, Slice(whole, frame, kCount)));
    }
}

TEST(AudioDecoder, GivesSilencePastTheEndOfTheStream) {
    std::vector<unsigned char> bytes = ReadAudioTestFile("Sweep.mp3");
    std::vector<float> whole = DecodeWhole(bytes);
    AudioDecoder decoder;
    ASSERT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_Success);
    // The seek succeeds even far past the end; it is the read that reports the end and how many
    // real frames it gave.
    struct Case { uint64_t seekTo; uint64_t expectRead; };
    for (const Case& c : std::initializer_list<Case>{{kSweepFrames - 10, 10},
                                                     {kSweepFrames, 0},
                                                     {kSweepFrames + 12345, 0},
                                                     {std::numeric_limits<uint64_t>::max(), 0}}) {
        SCOPED_TRACE(c.seekTo);
        ASSERT_EQ(decoder.SeekToPcmFrame(c.seekTo), platform::AudioResult_Success);
        // Garbage first, so that the silence is seen to be written.
        std::vector<float> block(100 * kAudioChannels, std::numeric_limits<float>::quiet_NaN());
        // Starts at a value no case expects, so a count that was never written is noticed.
        uint64_t read = 99;
        EXPECT_EQ(decoder.ReadPcmFrames(block.data(), 100, &read), platform::AudioResult_AtEnd);
        EXPECT_EQ(read, c.expectRead);
        // Positions past the end are brought back to the stream's length, which Slice needs; from
        // there it gives pure silence.
        EXPECT_TRUE(BitwiseEqual(block, Slice(whole, std::min(c.seekTo, kSweepFrames), 100)));
    }
}

TEST(AudioDecoder, RefusesBytesWithoutAnMp3StreamAndStaysClosed) {
    const char text[] = "Plain text is no MPEG audio, however long it goes on. Plain text is no MPEG audio.";
    struct Case { const void* bytes; size_t size; platform::AudioResult expected; };
    for (const Case& c : std::initializer_list<Case>{{nullptr, 0, platform::AudioResult_InvalidArgs},
                                                     {text, 0, platform::AudioResult_InvalidArgs},
                                                     {text, sizeof(text), platform::AudioResult_InvalidData}}) {
        SCOPED_TRACE(c.size);
        // A new decoder for each case, because the good stream opened at the end of the loop body
        // would make the next InitFromMemory fail.
        AudioDecoder decoder;
        EXPECT_EQ(decoder.InitFromMemory(c.bytes, c.size), c.expected);
        EXPECT_FALSE(decoder.IsInitialized());
        EXPECT_FALSE(decoder.GetErrorText().empty());
        EXPECT_EQ(decoder.GetLengthInPcmFrames(), 0u);
        EXPECT_EQ(decoder.SeekToPcmFrame(10), platform::AudioResult_InvalidOperation);
        std::vector<float> block(64 * kAudioChannels, 1.0f);
        EXPECT_EQ(decoder.ReadPcmFrames(block.data(), 64), platform::AudioResult_InvalidOperation);
        // The block was filled with 1.0, so a largest sample of 0 shows that a closed decoder
        // still overwrites the buffer. A caller that ignores the error then does not play old
        // data.
        EXPECT_EQ(*std::max_element(block.begin(), block.end()), 0.0f);

        // A refused stream leaves nothing behind: the same decoder opens a good one.
        std::vector<unsigned char> bytes = ReadAudioTestFile("Sweep.mp3");
        EXPECT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_Success);
        // An open decoder does not replace its stream.
        EXPECT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_InvalidOperation);
    }
}

TEST(AudioDecoder, ConvertsOtherRatesAndMonoToStereoAt44100) {
    std::vector<unsigned char> bytes = ReadAudioTestFile("MonoAt22050.mp3");
    std::vector<float> whole = DecodeWhole(bytes);
    // One second at 22.05 kHz is one second at 44.1 kHz, give or take the
    // resampler's edge.
    EXPECT_NEAR(static_cast<double>(whole.size() / kAudioChannels), 44100.0, 4.0);
    float loudest = 0.0f;
    bool channelsEqual = true;
    for (size_t i = 0; i < whole.size(); i += 2) {
        loudest = std::max(loudest, std::fabs(whole[i]));
        // The one mono channel goes to both sides, so the samples must be equal exactly, not just
        // nearly.
        channelsEqual = channelsEqual && whole[i] == whole[i + 1];
    }
    EXPECT_GT(loudest, 0.3f);
    EXPECT_TRUE(channelsEqual);
}
