#include "platform/ImageDecoder.h"

#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

constexpr char kRadianceSignature[] = "#?RADIANCE\n";
constexpr char kRgbeSignature[] = "#?RGBE\n";
// The decoder's header line buffer: longer lines are cut there.
constexpr int kHeaderLineLength = 1024;

bool StartsWith(const uint8_t* bytes, int length, const char* prefix) {
    const int n = static_cast<int>(std::strlen(prefix));
    return length >= n && std::memcmp(bytes, prefix, static_cast<size_t>(n)) == 0;
}

// Reads as the decoder does: a byte past the end reads as 0.
class RadianceCursor {
public:
    RadianceCursor(const uint8_t* bytes_, int length_) : bytes(bytes_), length(length_) {}

    bool AtEnd() const { return at >= length; }
    int Left() const { return length - at; }
    uint8_t Next() { return at < length ? bytes[at++] : 0; }
    void Skip(int n) { at += n; }

    // One header line, cut as the decoder cuts it.
    std::string Line() {
        std::string line;
        char c = static_cast<char>(Next());
        while (!AtEnd() && c != '\n') {
            line += c;
            if (static_cast<int>(line.size()) == kHeaderLineLength - 1) {
                while (!AtEnd() && Next() != '\n') {
                }
                break;
            }
            c = static_cast<char>(Next());
        }
        return line;
    }

private:
    const uint8_t* bytes;
    int length;
    int at = 0;
};

// "-Y <height> +X <width>", parsed as the decoder parses it.
bool ParseRadianceSize(const std::string& line, long& width, long& height) {
    if (line.compare(0, 3, "-Y ") != 0) return false;
    char* end = nullptr;
    height = std::strtol(line.c_str() + 3, &end, 10);
    while (*end == ' ') ++end;
    if (std::strncmp(end, "+X ", 3) != 0) return false;
    width = std::strtol(end + 3, nullptr, 10);
    return true;
}

// One channel of a run-length scanline: runs (count above 128) and dumps
// (count up to 128) until `width` values; a dump of 0 never advances.
bool WalkScanlineChannel(RadianceCursor& in, long width) {
    long i = 0;
    while (i < width) {
        if (in.AtEnd()) return false;
        int count = in.Next();
        if (count > 128) {
            if (in.AtEnd()) return false;
            in.Next();
            count -= 128;
        } else {
            if (count == 0 || in.Left() < count) return false;
            in.Skip(count);
        }
        if (count > width - i) return false; // the decoder refuses it too
        i += count;
    }
    return true;
}

// Flat pixels: 4 bytes each for `pixels` pixels.
bool HasFlatPixels(const RadianceCursor& in, long pixels) { return in.Left() / 4 >= pixels; }

bool WalkRadiancePixels(RadianceCursor& in, long width, long height) {
    if (width < 8 || width >= 32768) return HasFlatPixels(in, width * height);
    for (long row = 0; row < height; ++row) {
        if (in.Left() < 4) return false;
        const uint8_t c1 = in.Next(), c2 = in.Next(), high = in.Next();
        if (c1 != 2 || c2 != 2 || (high & 0x80)) {
            // Not run-length encoded: the decoder reads the whole picture
            // flat from this scanline on (the 3 bytes read begin its first pixel).
            return in.Left() + 3 >= width * height * 4;
        }
        if (((high << 8) | in.Next()) != width) return false;
        for (int channel = 0; channel < 4; ++channel)
            if (!WalkScanlineChannel(in, width)) return false;
    }
    return true;
}

// The decoder converts the channels of a PNM file of more than 8 bits a
// sample with its 8-bit routine, then reads twice the bytes that made: past
// its own buffer. Such files are refused.
bool IsWidePnm(const uint8_t* bytes, int length) {
    return length >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6') &&
           stbi_is_16_bit_from_memory(bytes, length);
}

// What every call checks before the decoder sees the data: null when it may
// see it, else why not.
const char* Refusal(const uint8_t* bytes, int length) {
    if (!IsRadianceDataSound(bytes, length)) return "unsound Radiance data";
    // Before the 16-bit test, which reads the header with the decoder.
    if (!IsPnmHeaderSound(bytes, length)) return "a PNM header number past the decoder's range";
    if (IsWidePnm(bytes, length)) return "a PNM file of 16 bits a sample";
    if (!IsJpegDataSound(bytes, length)) return "a damaged JPEG Huffman table";
    if (!IsPngDataSound(bytes, length)) return "a PNG chunk cut short";
    return nullptr;
}

bool IsDecodable(const uint8_t* bytes, int length) { return bytes && length > 0 && !Refusal(bytes, length); }

} // namespace

void DecodedImageFree::operator()(void* pixels) const { stbi_image_free(pixels); }

bool IsRadianceData(const uint8_t* bytes, int length) {
    return bytes && (StartsWith(bytes, length, kRadianceSignature) || StartsWith(bytes, length, kRgbeSignature));
}

bool IsRadianceDataSound(const uint8_t* bytes, int length) {
    if (!IsRadianceData(bytes, length)) return true;
    RadianceCursor in(bytes, length);
    in.Line(); // the signature
    bool knownFormat = false;
    for (std::string line = in.Line(); !line.empty(); line = in.Line())
        if (line == "FORMAT=32-bit_rle_rgbe") knownFormat = true;
    long width = 0, height = 0;
    if (!knownFormat || !ParseRadianceSize(in.Line(), width, height)) return false;
    if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24)) return false;
    return WalkRadiancePixels(in, width, height);
}

bool ReadImageInfo(const uint8_t* bytes, int length, ImageInfo& info) {
    info = {};
    if (!bytes || length <= 0) return false;
    if (const char* refusal = Refusal(bytes, length)) {
        info.refusal = refusal;
        return false;
    }
    // The header reader takes a size of 0 (a PNM header cut short, say),
    // which no decode gives pixels for.
    if (stbi_info_from_memory(bytes, length, &info.width, &info.height, &info.channels) && info.width > 0 &&
        info.height > 0)
        return true;
    info = {};
    return false;
}

namespace {

// `requested` channels per pixel, or 0 for the file's own.
DecodedImage DecodeBytes(const uint8_t* bytes, int length, bool flipVertically, int requested) {
    DecodedImage image;
    if (!IsDecodable(bytes, length)) return image;
    stbi_set_flip_vertically_on_load_thread(flipVertically ? 1 : 0);
    image.pixels.reset(stbi_load_from_memory(bytes, length, &image.width, &image.height, &image.channels, requested));
    if (!image.pixels) image.width = image.height = image.channels = 0;
    return image;
}

} // namespace

DecodedImage DecodeImageRgba8(const uint8_t* bytes, int length, bool flipVertically) {
    return DecodeBytes(bytes, length, flipVertically, 4);
}

DecodedImage DecodeImage8(const uint8_t* bytes, int length, bool flipVertically) {
    return DecodeBytes(bytes, length, flipVertically, 0);
}

DecodedFloatImage DecodeImageRgbFloat(const uint8_t* bytes, int length, bool flipVertically) {
    DecodedFloatImage image;
    if (!IsDecodable(bytes, length)) return image;
    stbi_set_flip_vertically_on_load_thread(flipVertically ? 1 : 0);
    int channels = 0;
    image.pixels.reset(stbi_loadf_from_memory(bytes, length, &image.width, &image.height, &channels, 3));
    if (!image.pixels) image.width = image.height = 0;
    return image;
}

} // namespace platform
