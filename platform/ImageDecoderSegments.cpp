// The parts of the decoder's input check that walk a file's segments as the
// decoder reads them: JPEG marker segments, whose Huffman tables are checked
// against its arrays, PNG chunks, whose lengths are checked against the data,
// and the numbers of a PNM header, checked against the decoder's integers.
#include "platform/ImageDecoder.h"

#include <climits>
#include <cstring>

namespace platform {
namespace {

constexpr uint8_t kFill = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8, kEndOfImage = 0xD9, kStartOfScan = 0xDA, kHuffmanTables = 0xC4;
// The decoder's Huffman tables keep at most this many codes; it fills them
// from the counts without checking their sum.
constexpr int kMaxHuffmanCodes = 256;
constexpr int kHuffmanTableHead = 17; // class and number, then the code counts of lengths 1 to 16
constexpr int kPnmHeaderNumbers = 3;  // width, height, largest sample value

// The decoder's blanks in a PNM header: C's isspace.
bool IsPnmBlank(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Markers without a length: a stuffed zero, TEM, the restarts and SOI (EOI ends the walk).
bool StandsAlone(uint8_t marker) {
    return marker == 0x00 || marker == 0x01 || IsRestart(marker) || marker == kStartOfImage;
}

// The body of a Huffman table segment (after its length): every table's
// codes fit the decoder's arrays and the tables fill the body exactly.
bool AreHuffmanTablesSound(const uint8_t* body, int size) {
    int at = 0;
    while (at < size) {
        if (size - at < kHuffmanTableHead) return false;
        int codes = 0;
        for (int i = 1; i < kHuffmanTableHead; ++i) codes += body[at + i];
        if (codes > kMaxHuffmanCodes) return false;
        at += kHuffmanTableHead + codes;
    }
    return at == size;
}

// Reads markers as the decoder does: stray bytes and fill bytes before a
// marker are skipped.
class MarkerCursor {
public:
    MarkerCursor(const uint8_t* bytes_, int length_) : bytes(bytes_), length(length_) {}

    // The next marker; -1 at the end of the data.
    int NextMarker() {
        while (at < length && bytes[at] != kFill) ++at;
        while (at < length && bytes[at] == kFill) ++at;
        return at < length ? bytes[at++] : -1;
    }

    // A segment's declared length (its two length bytes included); -1 when
    // the data ends inside them.
    int DeclaredLength() const { return length - at < 2 ? -1 : (bytes[at] << 8) | bytes[at + 1]; }
    bool Holds(int declared) const { return declared <= length - at; }
    const uint8_t* Here() const { return bytes + at; }
    void Skip(int n) { at = n < length - at ? at + n : length; }

    // To the first marker after entropy-coded data, whose stuffed zeros and
    // restarts belong to it. The decoder may stop earlier; the walk then
    // checks segments it never reads, but misses none that it does.
    void SkipEntropyCodedData() {
        for (; at + 1 < length; ++at) {
            if (bytes[at] != kFill) continue;
            int next = at + 1;
            while (next < length && bytes[next] == kFill) ++next;
            if (next == length || (bytes[next] != 0x00 && !IsRestart(bytes[next]))) break;
            at = next;
        }
    }

private:
    const uint8_t* bytes;
    int length;
    int at = 0;
};

constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr int kPngChunkHead = 8; // length and type
constexpr uint32_t kPngEnd = 0x49454E44; // "IEND"

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

} // namespace

bool IsJpegDataSound(const uint8_t* bytes, int length) {
    MarkerCursor in(bytes, length);
    // The decoder's JPEG test: a fill byte first, then (after more fill bytes) SOI.
    if (!bytes || length < 2 || bytes[0] != kFill || in.NextMarker() != kStartOfImage) return true;
    for (int marker = in.NextMarker(); marker >= 0 && marker != kEndOfImage; marker = in.NextMarker()) {
        if (StandsAlone(static_cast<uint8_t>(marker))) continue;
        const int declared = in.DeclaredLength();
        if (marker == kHuffmanTables &&
            (declared < 2 || !in.Holds(declared) || !AreHuffmanTablesSound(in.Here() + 2, declared - 2)))
            return false;
        if (declared < 2) return true; // the decoder stops at such a segment
        in.Skip(declared);
        if (marker == kStartOfScan) in.SkipEntropyCodedData();
    }
    return true;
}

bool IsPngDataSound(const uint8_t* bytes, int length) {
    if (!bytes || length < 8 || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0) return true;
    // Each chunk's data, up to and with IEND (the decoder reads no further).
    // A chunk cut short is refused: the decoder would fail on it, but first
    // allocate the image data its length declares, up to 2 GB.
    for (int64_t at = 8; length - at >= kPngChunkHead;) {
        const uint32_t size = ReadBigEndian32(bytes + at);
        if (size > length - at - kPngChunkHead) return false;
        if (ReadBigEndian32(bytes + at + 4) == kPngEnd) return true;
        at += kPngChunkHead + int64_t{size} + 4; // and its CRC
    }
    return true;
}


bool IsPnmHeaderSound(const uint8_t* bytes, int length) {
    if (!bytes || length < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) return true;
    // As the decoder walks the header: blanks and comments ('#' to the end of
    // the line), then a run of digits, for each of the three numbers.
    int at = 2;
    for (int number = 0; number < kPnmHeaderNumbers; ++number) {
        while (at < length && (IsPnmBlank(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] != '#') {
                ++at;
                continue;
            }
            while (at < length && bytes[at] != '\n' && bytes[at] != '\r') ++at;
        }
        int64_t value = 0;
        for (; at < length && bytes[at] >= '0' && bytes[at] <= '9'; ++at) {
            value = value * 10 + (bytes[at] - '0');
            if (value > INT_MAX) return false;
        }
    }
    return true;
}

} // namespace platform
