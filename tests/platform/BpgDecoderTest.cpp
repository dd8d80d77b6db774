/*
 * Tests the BPG clip reader at three levels: parsing the container header, converting YCbCr and
 * related colours to RGB, and decoding whole clips. Decoder tests follow one order: Open leaves
 * picture 0 held, Output copies the held picture out line by line, DecodeNext moves on, and
 * Restart goes back to the start. Expected colours come from the formulas in bpg_pattern, so no
 * reference images are stored. Damaged input is covered twice, by clips that must be refused with
 * a given reason and by clips that must merely play through and loop.
 */
#include "platform/BpgDecoder.h"

#include "platform/BpgColour.h"
#include "platform/BpgContainer.h"
#include "platform/BpgClipPattern.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

using bpg_pattern::ReadClip;

// Pixels are tightly packed RGBA, four bytes each, with no padding between rows. The picture owns
// its bytes, so it stays unchanged when the decoder moves on.
struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The cast comes before the multiplication so that the offset is computed in size_t. In a
    // picture 64 wide, pixel (3, 2) starts at byte (2 * 64 + 3) * 4 = 524. Coordinates are not
    // checked.
    const uint8_t* At(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Copies out the picture the decoder holds without advancing it, so a test may call this before
// and after a DecodeNext and compare the two results.
DecodedPicture Output(platform::BpgDecoder& decoder) {
    DecodedPicture p{decoder.GetWidth(), decoder.GetHeight(), {}};
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    // The EXPECT forms are used because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(decoder.StartOutput());
    int lines = 0;
    while (decoder.GetLine(p.rgba.data() + static_cast<size_t>(lines) * p.width * 4)) ++lines;
    // The loop runs until GetLine returns false, so the count shows that the decoder delivers as
    // many lines as its reported height.
    EXPECT_EQ(lines, p.height);
    return p;
}

// Every pixel of picture k away from region borders within `tolerance` of
// the generator's colour (and alpha, when `alpha`).
void ExpectPattern(const DecodedPicture& p, int k, int tolerance, bool alpha) {
    int wrong = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (!bpg_pattern::AwayFromBorders(k, p.width, p.height, x, y)) continue;
            const bpg_pattern::Rgb want = bpg_pattern::Colour(k, p.width, x, y);
            const uint8_t* got = p.At(x, y);
            bool ok = true;
            for (int c = 0; c < 3; ++c) ok = ok && std::abs(got[c] - want[c]) <= tolerance;
            // A clip without alpha must come out fully opaque, exactly 255, while one with alpha
            // may be off by 1. In picture 2 of a clip 48 wide, columns 0 to 23 want 255 and the
            // rest want 40 + 16 * 2 = 72, so 71 to 73 pass.
            const int wantAlpha = alpha ? bpg_pattern::Alpha(k, p.width, x) : 255;
            ok = ok && std::abs(got[3] - wantAlpha) <= (alpha ? 1 : 0);
            // The short circuit makes wrong count bad pixels only. The first three are printed in
            // detail and the rest are just counted, which keeps a wholly wrong picture from
            // flooding the log.
            if (!ok && ++wrong <= 3) {
                ADD_FAILURE() << "picture " << k << " at " << x << "," << y << ": " << int(got[0]) << " " << int(got[1])
                              << " " << int(got[2]) << " " << int(got[3]) << ", want " << want[0] << " " << want[1]
                              << " " << want[2] << " " << wantAlpha;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "picture " << k;
}

// Decodes a clip to its end and round once more, touching every line; a
// bounded number of calls whatever the data.
void PlayThrough(const std::vector<uint8_t>& bytes) {
    platform::BpgDecoder decoder;
    // Refusing the data is a valid outcome here; the callers only need the call to return.
    if (!decoder.Open(bytes.data(), bytes.size())) return;
    std::vector<uint8_t> line(static_cast<size_t>(decoder.GetWidth()) * 4);
    // The bound depends on the picture count alone, so a decoder that keeps failing cannot hold
    // the loop. With 4 pictures there are 10 steps: three DecodeNext calls and a Restart make one
    // round of four, two rounds take eight, and two steps are left over.
    for (int step = 0; step < 2 * decoder.GetPictureCount() + 2; ++step) {
        if (decoder.StartOutput()) {
            while (decoder.GetLine(line.data())) {
            }
        }
        if (decoder.IsAtEnd()) decoder.Restart();
        else decoder.DecodeNext();
    }
}

} // namespace

TEST(BpgContainer, ReadsEachClipsHeaderAndPictureCount) {
    struct Case {
        const char* file;
        int width, height;
        bool alpha, animation;
        int periodNum, periodDen, pictures;
    };
    // The still is the one clip that is not an animation, so its period is 0/0 and it has a single
    // picture. Pixel format and colour space are the same for all these clips and are checked
    // outside the table.
    for (const Case& c : std::initializer_list<Case>{{"clip64x36.bpg", 64, 36, false, true, 1, 25, 12},
                                                     {"clip100x50.bpg", 100, 50, false, true, 1, 25, 4},
                                                     {"clip200x80.bpg", 200, 80, false, true, 1, 25, 4},
                                                     {"still.bpg", 32, 32, false, false, 0, 0, 1},
                                                     {"alpha.bpg", 48, 32, true, true, 1, 25, 4},
                                                     {"noise320x180.bpg", 320, 180, false, true, 1, 25, 24}}) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadClip(c.file);
        platform::BpgContainer clip;
        std::string error;
        ASSERT_TRUE(platform::ReadBpgContainer(bytes.data(), bytes.size(), clip, error)) << error;
        EXPECT_EQ(clip.width, c.width);
        EXPECT_EQ(clip.height, c.height);
        EXPECT_EQ(clip.hasAlpha, c.alpha);
        EXPECT_EQ(clip.isAnimation, c.animation);
        EXPECT_EQ(clip.periodNum, c.periodNum);
        EXPECT_EQ(clip.periodDen, c.periodDen);
        EXPECT_EQ(static_cast<int>(clip.pictures.size()), c.pictures);
        EXPECT_EQ(clip.pixelFormat, platform::BpgPixelFormat_420);
        EXPECT_EQ(clip.colourSpace, platform::BpgColourSpace_YCbCr601);
    }
}

// Damaged headers are refused before any HEVC decoder sees them.
TEST(BpgContainer, RefusesDamagedHeadersWithAReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"broken/period-zero.bpg", "period with a 0"},
             {"broken/period-zero-num.bpg", "period with a 0"},
             {"broken/size-zero.bpg", "size of 0"},
             {"broken/size-huge.bpg", "level 6.2"},
             {"broken/side-too-long.bpg", "level 6.2"},
             {"broken/ue7-not-shortest.bpg", "bad picture size"},
             {"broken/ue7-too-wide.bpg", "bad picture size"},
             {"broken/length-past-data.bpg", "past the end"},
             {"broken/pixel-format-reserved.bpg", "reserved pixel format"},
             {"broken/colour-space-reserved.bpg", "colour space"},
             {"broken/hevc-header-range.bpg", "out of range"},
             {"broken/no-picture.bpg", "no picture"}}) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadClip(c.file);
        // ReadClip gives an empty vector when it cannot open the file, so this tells a missing
        // clip apart from a refused one.
        ASSERT_FALSE(bytes.empty());
        platform::BpgContainer clip;
        std::string error;
        EXPECT_FALSE(platform::ReadBpgContainer(bytes.data(), bytes.size(), clip, error));
        // Only a fragment of the message has to match, but the decoder must then report exactly
        // the same text as the container reader.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        platform::BpgDecoder decoder;
        EXPECT_FALSE(decoder.Open(bytes.data(), bytes.size()));
        EXPECT_EQ(decoder.GetError(), error);
    }
}

// Lossless clips decode to the generator's colours, picture after picture,
// and again after a restart; alpha too.
TEST(BpgDecoder, LosslessClipsGiveTheGeneratorsColours) {
    for (const char* file : {"clip64x36.bpg", "alpha.bpg", "still.bpg"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadClip(file);
        platform::BpgDecoder decoder;
        ASSERT_TRUE(decoder.Open(bytes.data(), bytes.size())) << decoder.GetError();
        const bool alpha = decoder.HasAlpha();
        for (int k = 0; k < decoder.GetPictureCount(); ++k) {
            // Open has already decoded picture 0, so a clip of n pictures takes n - 1 calls to
            // DecodeNext.
            if (k > 0) {
                ASSERT_TRUE(decoder.DecodeNext());
            }
            ExpectPattern(Output(decoder), k, 1, alpha);
        }
        EXPECT_TRUE(decoder.IsAtEnd());
        EXPECT_FALSE(decoder.DecodeNext());
        ASSERT_TRUE(decoder.Restart());
        // In a clip of one picture the first is also the last, so the still is at its end even
        // right after a restart. Longer clips must not be.
        EXPECT_FALSE(decoder.IsAtEnd() && decoder.GetPictureCount() > 1);
        ExpectPattern(Output(decoder), 0, 1, alpha);
    }
}

TEST(BpgDecoder, LossyClipsComeCloseToTheGeneratorsColours) {
    for (const char* file : {"clip100x50.bpg", "clip200x80.bpg"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadClip(file);
        platform::BpgDecoder decoder;
        ASSERT_TRUE(decoder.Open(bytes.data(), bytes.size())) << decoder.GetError();
        for (int k = 0; k < decoder.GetPictureCount(); ++k) {
            if (k > 0) {
                ASSERT_TRUE(decoder.DecodeNext());
            }
            const DecodedPicture p = Output(decoder);
            // The centre is background, far from the block's edges.
            const uint8_t* centre = p.At(p.width / 2, p.height / 2 + 4);
            // The palette index needs no wrap at 12 because both clips have 4 pictures. The
            // tolerance of 12 leaves room for coding loss, where the lossless clips are allowed 1.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], bpg_pattern::kPalette[k][static_cast<size_t>(c)], 12);
        }
    }
}

// Reference values of each colour space, full and limited range.
TEST(BpgColour, ConvertsEachColourSpaceToRgb) {
    struct Case {
        int space;
        bool limited;
        int y, cb, cr;
        int r, g, b;
    };
    // The y, cb and cr columns are simply the three planes in order, whatever the space. For Rgb
    // they hold green, blue and red, so 10, 20, 30 gives red 30, green 10, blue 20; in limited
    // range 126 becomes (126 - 16) * 255 / 219, about 128. For YCgCo, 100, 148, 118 means Cg = 20
    // and Co = -10, so green is 100 + 20 = 120, red 80 - 10 = 70 and blue 80 + 10 = 90.
    for (const Case& c : std::initializer_list<Case>{
             {platform::BpgColourSpace_YCbCr601, false, 128, 128, 128, 128, 128, 128},
             {platform::BpgColourSpace_YCbCr601, false, 76, 85, 255, 254, 0, 0},
             {platform::BpgColourSpace_YCbCr601, false, 29, 255, 107, 0, 0, 255},
             {platform::BpgColourSpace_YCbCr601, true, 16, 128, 128, 0, 0, 0},
             {platform::BpgColourSpace_YCbCr601, true, 235, 128, 128, 255, 255, 255},
             {platform::BpgColourSpace_YCbCr601, true, 81, 90, 240, 255, 0, 0},
             {platform::BpgColourSpace_Rgb, false, 10, 20, 30, 30, 10, 20},
             {platform::BpgColourSpace_Rgb, true, 16, 235, 126, 128, 0, 255},
             {platform::BpgColourSpace_YCgCo, false, 100, 148, 118, 70, 120, 90},
             {platform::BpgColourSpace_YCbCr709, false, 54, 99, 255, 255, 0, 0},
             {platform::BpgColourSpace_YCbCr709, true, 63, 102, 240, 255, 0, 0},
             {platform::BpgColourSpace_YCbCr2020, false, 67, 92, 255, 255, 0, 0},
             {platform::BpgColourSpace_YCbCr2020, true, 74, 97, 240, 255, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "space " << c.space << (c.limited ? " limited" : " full") << " " << c.y
                                        << "," << c.cb << "," << c.cr);
        const platform::BpgColourConverter converter(c.space, c.limited);
        const uint8_t y = static_cast<uint8_t>(c.y), cb = static_cast<uint8_t>(c.cb), cr = static_cast<uint8_t>(c.cr);
        uint8_t rgba[4] = {};
        // Converts a line of one pixel. With a null alpha plane the output must be opaque, which
        // is checked exactly, while the colours may round by 1.
        converter.ConvertLine(&y, &cb, &cr, nullptr, 1, rgba);
        EXPECT_NEAR(rgba[0], c.r, 1);
        EXPECT_NEAR(rgba[1], c.g, 1);
        EXPECT_NEAR(rgba[2], c.b, 1);
        EXPECT_EQ(rgba[3], 255);
    }
}

// A picture damaged in the middle of a clip is skipped or shown damaged;
// the clip still plays to its end and loops.
TEST(BpgDecoder, ACorruptPictureMidClipStillLoops) {
    const std::vector<uint8_t> bytes = ReadClip("broken/corrupt-picture.bpg");
    platform::BpgDecoder decoder;
    ASSERT_TRUE(decoder.Open(bytes.data(), bytes.size())) << decoder.GetError();
    int steps = 0;
    while (!decoder.IsAtEnd() && steps < 100) {
        // The result is ignored because the damaged picture may fail to decode. The limit of 100
        // steps ends the loop if the decoder never reaches its end.
        decoder.DecodeNext();
        ++steps;
    }
    // Each call must move on by one picture, failed or not, so the end comes after exactly count -
    // 1 steps.
    EXPECT_EQ(steps, decoder.GetPictureCount() - 1);
    ASSERT_TRUE(decoder.Restart());
    ExpectPattern(Output(decoder), 0, 1, false);
}

// The BPG fuzz corpus's 64 x 64 animation whose third picture brings
// parameter sets of its own, for a 256 x 32 stream (tools/make_fuzz_clips.py):
// the decoder gives a picture of another size, which is refused while the
// picture held before stays as it was, and the clip loops.
TEST(BpgDecoder, APictureOfAnotherSizeLeavesTheHeldPictureAsItWas) {
    std::ifstream file(NIMBAR_SOURCE_DIR "/tests/fuzz/corpus/bpg_picture/resized-third-picture.bpg", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    platform::BpgDecoder decoder;
    ASSERT_TRUE(decoder.Open(bytes.data(), bytes.size())) << decoder.GetError();
    ASSERT_EQ(decoder.GetPictureCount(), 3);
    ASSERT_TRUE(decoder.DecodeNext());
    const DecodedPicture held = Output(decoder);
    EXPECT_FALSE(decoder.DecodeNext());
    // The refused third picture still counts as passed; otherwise a player would wait on it and
    // never loop.
    EXPECT_TRUE(decoder.IsAtEnd());
    EXPECT_TRUE(Output(decoder).rgba == held.rgba);
    ASSERT_TRUE(decoder.Restart());
    EXPECT_EQ(Output(decoder).rgba.size(), held.rgba.size());
}

// Every prefix of a clip and every header byte flipped open, play and loop
// without a crash or a hang.
TEST(BpgDecoder, CutAndFlippedClipsNeverCrash) {
    for (const char* file : {"still.bpg", "alpha.bpg", "clip64x36.bpg"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadClip(file);
        // Files over 1000 bytes are cut at every 41st length only, to limit the number of decodes;
        // a file of 2050 bytes gives 50 prefixes. Length 0, an empty clip, is always among them.
        const size_t step = bytes.size() > 1000 ? 41 : 1;
        for (size_t length = 0; length < bytes.size(); length += step) {
            PlayThrough(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)));
        }
        for (size_t i = 0; i < 24 && i < bytes.size(); ++i) {
            // The masks flip the lowest bit, bit 4, the highest bit and then the whole byte. Each
            // flip starts from a fresh copy, so one byte at a time is damaged.
            for (const uint8_t mask : {0x01, 0x10, 0x80, 0xff}) {
                std::vector<uint8_t> flipped = bytes;
                flipped[i] ^= mask;
                PlayThrough(flipped);
            }
        }
    }
}
