/*
 * Checks the reading of picture files from memory: size and channels alone, pixels as bytes, and
 * pixels as floats. Ahead of the decoder stand checks of the raw bytes for Radiance, JPEG, PNG and
 * PNM data, each answering only whether its own format holds something the decoder must not be
 * given. Data of another format passes such a check, so "sound" does not mean that a picture
 * decodes. The tests feed whole, cut and damaged files, and byte sequences built piece by piece,
 * and expect the checks and the decoding calls to agree.
 */
#include "platform/ImageDecoder.h"

#include "nimbar/core/FileSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A failed read marks the test as failed but lets it go on with the bytes as they are.
std::vector<uint8_t> ReadTestFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector(path, bytes)) << path;
    return bytes;
}

// The length is separate from the vector so that a test can offer just the start of a file without
// copying it.
bool IsSound(const std::vector<uint8_t>& bytes, size_t length) {
    return platform::IsRadianceDataSound(bytes.data(), static_cast<int>(length));
}

// Steps four bytes a pixel, so it fits only what DecodeImageRgba8 returns. `channels` must not be
// used for the step: it gives the file's count, which can be 3 while the pixels hold 4.
std::vector<uint8_t> Pixel(const platform::DecodedImage& image, int x, int y) {
    const uint8_t* p = image.pixels.get() + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace

// Run-length Radiance data cut anywhere in its pixels would make the decoder
// loop forever (a count it reads past the end is 0): every cut is refused
// before the decoder sees it, the whole file and a flat one are not.
TEST(ImageDecoder, RefusesEveryCutOfRunLengthRadianceDataAndAZeroCount) {
    const std::vector<uint8_t> ramp = ReadTestFile("img/ramp-envmap.hdr");
    ASSERT_FALSE(ramp.empty());
    EXPECT_TRUE(IsSound(ramp, ramp.size()));
    const std::string text(ramp.begin(), ramp.end());
    // The size line is the last line of the header, and 6 is the length of the text searched for,
    // so this is the offset of the first pixel byte.
    const size_t pixels = text.find("+X 16\n") + 6;
    // Runs from no pixel bytes at all up to a file that lacks only its last byte.
    for (size_t length = pixels; length < ramp.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(IsSound(ramp, length));
        platform::ImageInfo info;
        // The size call and both decoding calls must refuse the cut as well, so no way to the
        // decoder stays open.
        EXPECT_FALSE(platform::ReadImageInfo(ramp.data(), static_cast<int>(length), info));
        EXPECT_FALSE(platform::DecodeImageRgbFloat(ramp.data(), static_cast<int>(length), true).pixels);
        EXPECT_FALSE(platform::DecodeImageRgba8(ramp.data(), static_cast<int>(length), true).pixels);
    }
    for (const char* damaged : {"img/zero-envmap.hdr", "img/cut-envmap.hdr", "img/cut.hdr"}) {
        SCOPED_TRACE(damaged);
        const std::vector<uint8_t> bytes = ReadTestFile(damaged);
        EXPECT_FALSE(IsSound(bytes, bytes.size()));
        EXPECT_FALSE(platform::DecodeImageRgbFloat(bytes.data(), static_cast<int>(bytes.size()), true).pixels);
    }
    // The other side of the check: complete files must not be refused.
    for (const char* whole : {"img/flat-envmap.hdr", "img/const-envmap.hdr", "img/sky.hdr", "img/wide-envmap.hdr"}) {
        SCOPED_TRACE(whole);
        const std::vector<uint8_t> bytes = ReadTestFile(whole);
        EXPECT_TRUE(IsSound(bytes, bytes.size()));
    }
    const std::vector<uint8_t> flat = ReadTestFile("img/flat-envmap.hdr");
    EXPECT_FALSE(IsSound(flat, flat.size() - 1)) << "flat pixels that end early";
}

TEST(ImageDecoder, AnythingWithoutARadianceSignatureIsLeftToTheDecoder) {
    const std::vector<uint8_t> png = ReadTestFile("img/quadrants.png");
    EXPECT_FALSE(platform::IsRadianceData(png.data(), static_cast<int>(png.size())));
    // True here means that the Radiance check has no objection, not that the PNG is intact.
    EXPECT_TRUE(IsSound(png, png.size()));
    // "#?RGBE" is accepted as a signature too. The header promises one pixel and the data ends
    // right after it.
    const std::string rgbe = "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n";
    EXPECT_TRUE(platform::IsRadianceData(reinterpret_cast<const uint8_t*>(rgbe.data()), static_cast<int>(rgbe.size())));
    EXPECT_FALSE(platform::IsRadianceDataSound(reinterpret_cast<const uint8_t*>(rgbe.data()),
                                               static_cast<int>(rgbe.size())))
        << "the pixel is missing";
}

TEST(ImageDecoder, ReadsSizesAndChannelsWithoutDecoding) {
    struct Case {
        const char* file;
        int width, height, channels;
    };
    for (const Case& c : std::initializer_list<Case>{{"img/quadrants.png", 8, 8, 4},
                                                     {"img/rgb.png", 8, 8, 3},
                                                     {"img/rgb.jpg", 16, 16, 3},
                                                     {"img/wide.png", 17000, 1000, 3},
                                                     {"img/wide.jpg", 17000, 16, 3},
                                                     {"img/const-envmap.hdr", 64, 32, 3}}) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = ReadTestFile(c.file);
        platform::ImageInfo info;
        ASSERT_TRUE(platform::ReadImageInfo(bytes.data(), static_cast<int>(bytes.size()), info));
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.channels, c.channels);
    }
    platform::ImageInfo info;
    // No data at all is answered like data of an unknown format.
    EXPECT_FALSE(platform::ReadImageInfo(nullptr, 0, info));
    const uint8_t text[] = "not an image";
    EXPECT_FALSE(platform::ReadImageInfo(text, sizeof(text), info));
}

TEST(ImageDecoder, RefusesBinaryPnmOfSixteenBitsASampleAndDecodesEightBits) {
    struct Case {
        std::string bytes;
        bool decodes;
    };
    // In binary PNM a largest value above 255 means two bytes a sample, so 1000 is refused just as
    // 65535 is. The last case has one byte a sample: two grey pixels, two bytes.
    for (const Case& c : {Case{std::string("P5\n2 1\n65535\n\x01\x02\x03\x04", 15), false},
                          Case{std::string("P6\n1 1\n1000\n\x01\x02\x03\x04\x05\x06", 16), false},
                          Case{"P550 84\n10946\n", false}, // what the fuzzer found: no pixels at all
                          Case{std::string("P5\n2 1\n255\n\x10\x20", 13), true}}) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        const int length = static_cast<int>(c.bytes.size());
        platform::ImageInfo info;
        // All three calls must give the same answer, so a caller that reads the size first is not
        // told of a picture that then fails to decode.
        EXPECT_EQ(platform::ReadImageInfo(bytes, length, info), c.decodes);
        EXPECT_EQ(platform::DecodeImageRgba8(bytes, length, false).pixels != nullptr, c.decodes);
        EXPECT_EQ(platform::DecodeImageRgbFloat(bytes, length, true).pixels != nullptr, c.decodes);
    }
}

TEST(ImageDecoder, AHeaderOfNoSizeReadsAsNoImage) {
    // PNM headers whose size reads as 0: cut short, or 0 as written.
    for (const std::string header : {"P5\nINRW[`nrw{", "P6\n0 4\n255\n", "P5\n8 0\n255\n"}) {
        SCOPED_TRACE(header);
        // Starts with ones, so the zeros below must have been written by the call.
        platform::ImageInfo info{1, 1, 1};
        EXPECT_FALSE(platform::ReadImageInfo(reinterpret_cast<const uint8_t*>(header.data()),
                                             static_cast<int>(header.size()), info));
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(info.height, 0);
        EXPECT_EQ(info.channels, 0);
    }
}

TEST(ImageDecoder, DecodesRowsFromTheBottomWhenFlipped) {
    const std::vector<uint8_t> bytes = ReadTestFile("img/quadrants.png");
    const int length = static_cast<int>(bytes.size());
    const platform::DecodedImage asStored = platform::DecodeImageRgba8(bytes.data(), length, false);
    const platform::DecodedImage flipped = platform::DecodeImageRgba8(bytes.data(), length, true);
    ASSERT_TRUE(asStored.pixels && flipped.pixels);
    EXPECT_EQ(asStored.channels, 4);
    EXPECT_EQ(Pixel(asStored, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255})) << "the file's top left: red";
    EXPECT_EQ(Pixel(flipped, 0, 0), (std::vector<uint8_t>{0, 0, 255, 255})) << "the file's bottom left: blue";
    // In the flipped picture of 8 rows, row 7 is the file's row 0, so (7, 7) is its top right
    // corner.
    EXPECT_EQ(Pixel(flipped, 7, 7), (std::vector<uint8_t>{0, 255, 0, 255})) << "the file's top right: green";

    const std::vector<uint8_t> rgb = ReadTestFile("img/rgb.png");
    const platform::DecodedImage three = platform::DecodeImageRgba8(rgb.data(), static_cast<int>(rgb.size()), true);
    // `channels` tells what the file has, not how the pixels are laid out: these still take four
    // bytes each.
    EXPECT_EQ(three.channels, 3) << "the file's own count";
    EXPECT_EQ(Pixel(three, 7, 0), (std::vector<uint8_t>{255, 255, 255, 255})) << "alpha filled in";
}

TEST(ImageDecoder, DecodesInTheFilesOwnChannels) {
    struct Case {
        const char* path;
        int channels;
        // Its length is the channel count, as this call neither adds an alpha value nor drops one.
        std::vector<uint8_t> topLeft; // as stored, top row first
    };
    for (const Case& c : std::initializer_list<Case>{{"img/rgb.png", 3, {255, 0, 0}},
                                                     {"img/quadrants.png", 4, {255, 0, 0, 255}}}) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> bytes = ReadTestFile(c.path);
        const platform::DecodedImage image = platform::DecodeImage8(bytes.data(), static_cast<int>(bytes.size()), false);
        ASSERT_TRUE(image.pixels);
        EXPECT_EQ(image.channels, c.channels);
        // The first `channels` bytes are exactly the first pixel, since pixels here are packed in
        // the file's own count.
        EXPECT_EQ(std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + c.channels), c.topLeft);
    }
}

TEST(ImageDecoder, KeepsRadianceValuesAboveOne) {
    const std::vector<uint8_t> bytes = ReadTestFile("img/split-envmap.hdr");
    const platform::DecodedFloatImage image =
        platform::DecodeImageRgbFloat(bytes.data(), static_cast<int>(bytes.size()), true);
    ASSERT_TRUE(image.pixels);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    const float* bottom = image.pixels.get();                            // flipped: the file's last row
    // Row 31 of 32, column 5, with three floats a pixel and 64 pixels a row.
    const float* top = image.pixels.get() + (31 * 64 + 5) * 3;           // the file's first row
    EXPECT_FLOAT_EQ(bottom[0], 0.5f);
    EXPECT_FLOAT_EQ(bottom[2], 3.0f);
    EXPECT_FLOAT_EQ(top[0], 4.0f);
    EXPECT_FLOAT_EQ(top[1], 1.0f);
    EXPECT_FLOAT_EQ(top[2], 0.5f);
}

TEST(ImageDecoder, DamagedPngAndJpegFilesFailOrDecodeWithinTheirSize) {
    // The test does not say whether each file decodes. It asks only that the call returns and that
    // any picture has the full 64 x 64 size, so readers of the pixels stay within it.
    for (const char* file : {"img/cut-noise.png", "img/garbled-noise.png", "img/cut-noise.jpg",
                             "img/garbled-noise.jpg"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadTestFile(file);
        const platform::DecodedImage image =
            platform::DecodeImageRgba8(bytes.data(), static_cast<int>(bytes.size()), true);
        // JPEG decoders fill what is missing; what counts is a bounded, safe return.
        if (image.pixels) {
            EXPECT_EQ(image.width, 64);
            EXPECT_EQ(image.height, 64);
        }
    }
}

namespace {

using Bytes = std::vector<uint8_t>;

// Puts byte groups one after another, so that the cases below read as a list of the segments in a
// file.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A marker segment: its marker, a length that counts itself, its body.
Bytes Segment(uint8_t marker, const Bytes& body) {
    // The two length bytes count themselves but not the marker, and the high byte comes first: a
    // body of 23 bytes gives 25, written 0x00, 0x19.
    const size_t length = body.size() + 2;
    return Join({{0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}, body});
}

// One Huffman table: class and number, 16 code counts, as many values.
Bytes HuffmanTable(std::initializer_list<uint8_t> counts) {
    // Missing counts are filled up with 0 and the values are all 0x01, as only their number
    // matters here. HuffmanTable({0, 1, 5}) has 6 codes and so takes 1 + 16 + 6 = 23 bytes.
    Bytes table{0x00};
    table.insert(table.end(), counts.begin(), counts.end());
    table.resize(17, 0);
    size_t codes = 0;
    for (size_t i = 1; i < 17; ++i) codes += table[i];
    table.resize(17 + codes, 0x01);
    return table;
}

// One check's verdict on the bytes, as every call sees it: a refusal names
// `reason`, and nothing decodes.
void ExpectScreened(bool (*sound)(const uint8_t*, int), const Bytes& bytes, bool expected, const char* reason) {
    const int length = static_cast<int>(bytes.size());
    EXPECT_EQ(sound(bytes.data(), length), expected);
    platform::ImageInfo info;
    // The result is ignored on purpose: bytes that pass the check may still hold no complete
    // picture. What counts is whether a refusal is named.
    platform::ReadImageInfo(bytes.data(), length, info);
    EXPECT_EQ(info.refusal != nullptr, !expected);
    // Passing the check promises nothing about decoding, so there is no more to ask of these
    // bytes.
    if (expected) return;
    EXPECT_STREQ(info.refusal, reason);
    EXPECT_FALSE(platform::DecodeImageRgba8(bytes.data(), length, false).pixels);
    EXPECT_FALSE(platform::DecodeImageRgbFloat(bytes.data(), length, false).pixels);
}

const Bytes kStart{0xFF, 0xD8};
const Bytes kEnd{0xFF, 0xD9};
const Bytes kScanHeader{0x01, 0x01, 0x00, 0x00, 0x3F, 0x00}; // one component, tables 0, the whole band
const Bytes kNineBytes{0xFF, 0xD8, 0xFF, 0xC4, 0xD9, 0x15, 0x00, 0xC6, 0xD9};

} // namespace

// The decoder fills a Huffman table's arrays from its code counts without
// checking their sum: more than 256 codes write past them. Such segments,
// and ones that do not hold what they declare, are refused wherever the
// decoder would read them, with a reason for the log; what it never reads
// as a marker is left alone.
TEST(ImageDecoder, RefusesJpegHuffmanTableSegmentsTheDecoderWouldOverrun) {
    const Bytes tooMany = Segment(0xC4, HuffmanTable({198, 217}));
    const Bytes good = Segment(0xC4, HuffmanTable({0, 1, 5, 1, 1, 1, 1, 1, 1}));
    // 1 + 1 + 255 = 257 codes, one too many, while the next one has 1 + 255 = 256, the most
    // allowed. Together they fix the bound, and they show that the counts are summed over all
    // sixteen lengths.
    const Bytes codes257 = Segment(0xC4, HuffmanTable({1, 0, 0, 0, 0, 0, 0, 0, 1, 255}));
    const Bytes codes256 = Segment(0xC4, HuffmanTable({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 255}));
    // One segment may hold several tables. The first is fine with 6 codes and the second has 300,
    // so the check must go on past the first.
    const Bytes secondTooMany = Segment(0xC4, Join({HuffmanTable({0, 1, 5}), HuffmanTable({200, 100})}));
    const Bytes bytesOver = Segment(0xC4, Join({HuffmanTable({0, 1, 5}), Bytes(5, 0)}));
    Bytes pastTheData = Segment(0xC4, HuffmanTable({0, 1, 5}));
    // Byte 3 is the low byte of the length, after the two marker bytes. It goes from 25 to 29,
    // four bytes more than the segment has.
    pastTheData[3] += 4;
    // Scan data after a scan header. 0xFF, 0x00 is a data byte of 0xFF and 0xFF, 0xD0 is a restart
    // marker; neither ends the scan, so the check has to step over both to find a table segment
    // behind it.
    const Bytes scan = Join({Segment(0xDA, kScanHeader), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56}});
    struct Case {
        const char* name;
        Bytes bytes;
        bool sound;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"the fuzzer's nine bytes: 198 + 217 codes, a length past the data", kNineBytes, false},
             {"198 + 217 codes with all their values", Join({kStart, tooMany, kEnd}), false},
             {"257 codes over the sixteen lengths", Join({kStart, codes257, kEnd}), false},
             {"256 codes", Join({kStart, codes256, kEnd}), true},
             {"a second table of too many codes", Join({kStart, secondTooMany, kEnd}), false},
             {"tables that leave bytes of the segment over", Join({kStart, bytesOver, kEnd}), false},
             {"a segment declared past the end of the data", Join({kStart, pastTheData}), false},
             {"data that ends inside the length", Bytes{0xFF, 0xD8, 0xFF, 0xC4, 0x01}, false},
             {"fill bytes before the marker", Join({kStart, {0xFF, 0xFF}, tooMany}), false},
             {"stray bytes before the marker", Join({kStart, {0x00, 0x12}, tooMany}), false},
             {"fill bytes before SOI", Join({{0xFF}, kStart, tooMany}), false},
             {"after a scan with stuffed zeros and restarts", Join({kStart, good, scan, tooMany, kEnd}), false},
             {"a good table", Join({kStart, good, kEnd}), true},
             {"the bytes inside another segment", Join({kStart, Segment(0xE1, kNineBytes), kEnd}), true},
             {"after the end of the image", Join({kStart, kEnd, tooMany}), true},
             {"no JPEG data", Join({{0x00}, kNineBytes}), true}}) {
        SCOPED_TRACE(c.name);
        ExpectScreened(&platform::IsJpegDataSound, c.bytes, c.sound, "a damaged JPEG Huffman table");
    }
    // Even the cut and the garbled file pass, because this check judges only Huffman table
    // segments. Other damage is left to the decoder.
    for (const char* file :
         {"img/rgb.jpg", "img/noise.jpg", "img/wide.jpg", "img/cut-noise.jpg", "img/garbled-noise.jpg"}) {
        SCOPED_TRACE(file);
        const Bytes bytes = ReadTestFile(file);
        EXPECT_TRUE(platform::IsJpegDataSound(bytes.data(), static_cast<int>(bytes.size())));
    }
}

// The decoder allocates what a PNG chunk's length declares before it reads
// the chunk: a chunk that runs past the data (the fuzzer's: 2 GB of image
// data declared in a file of 126 bytes) is refused. A file cut between
// chunks, or inside the end chunk's checksum, is left to the decoder, which
// fails on it or reads no further.
// The decoder reads a binary PNM header's width, height and largest sample
// value into an int without a bound (an overflow there); numbers past that
// range are refused wherever it would read them, comments and other formats
// left alone.
TEST(ImageDecoder, RefusesPnmHeaderNumbersPastTheDecodersRange) {
    // Takes its length from the string, so a literal passed in must not contain a zero byte: the
    // string would end there.
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    struct Case {
        const char* name;
        Bytes bytes;
        bool sound;
    };
    // 2147483647 is the largest 32-bit int and 2147483648 the first number past it. The width at
    // the range's end passes although no such picture follows, since only the numbers are judged.
    // All three numbers are checked, and a comment between them is skipped.
    for (const Case& c : std::initializer_list<Case>{
             {"a small grey picture", text("P5\n2 1\n255\n\x10\x20"), true},
             {"a width at the range's end", text("P6 2147483647 1 255\n"), true},
             {"a width one past it", text("P6 2147483648 1 255\n"), false},
             {"a height past it, after a comment", text("P5\n# made by hand\n8 4444444444444444\t\n.255"), false},
             {"a largest value past it", text("P5 2 2 99999999999\n"), false},
             {"a long number inside a comment", text("P5 # 99999999999\n2 2 255\n\x01\x02\x03\x04"), true},
             {"an ASCII PNM file, which the decoder does not read", text("P2 99999999999 1 255\n"), true}}) {
        SCOPED_TRACE(c.name);
        ExpectScreened(&platform::IsPnmHeaderSound, c.bytes, c.sound, "a PNM header number past the decoder's range");
    }
}

TEST(ImageDecoder, RefusesPngChunksThatRunPastTheData) {
    const Bytes whole = ReadTestFile("img/rgb.png"); // IHDR at 8, IDAT (30 bytes) at 33, IEND at 75, 87 bytes
    // The offsets used below hold for exactly this file, so another size must stop the test.
    ASSERT_EQ(whole.size(), 87u);
    // A copy of the first `length` bytes, which must not be more than the file's 87.
    const auto cut = [&whole](size_t length) { return Bytes(whole.begin(), whole.begin() + length); };
    Bytes hugeData = whole;
    // PNG lengths start with the high byte, so changing this one turns 30 into more than two
    // billion while the rest of the file stays the same.
    hugeData[33] = 0x7E; // the image data's length: 0x7E00001E
    struct Case {
        const char* name;
        Bytes bytes;
        bool sound;
    };
    // A chunk is a length and a type of four bytes each, its data, and a checksum of four. The cut
    // at 51 keeps 10 of the 30 data bytes and is refused. The cut at 35 leaves only two of the
    // four length bytes, so there is no declared length to exceed. The cut at 85 falls in the
    // checksum at 83 to 86 of a chunk without data.
    for (const Case& c : std::initializer_list<Case>{{"the whole file", whole, true},
                                                     {"cut between two chunks", cut(33), true},
                                                     {"cut inside the image data", cut(33 + 8 + 10), false},
                                                     {"cut inside a chunk's length", cut(35), true},
                                                     {"cut inside the end chunk's checksum", cut(85), true},
                                                     {"image data declared past the end", hugeData, false}}) {
        SCOPED_TRACE(c.name);
        ExpectScreened(&platform::IsPngDataSound, c.bytes, c.sound, "a PNG chunk cut short");
    }
    // Passing the check is not enough here: the cut file must also give a picture.
    const platform::DecodedImage decoded = platform::DecodeImageRgba8(cut(85).data(), 85, false);
    EXPECT_TRUE(decoded.pixels) << "the decoder stops at the end chunk";
}
