#pragma once
// Image decoding from memory (PNG, JPEG, Radiance and the other formats the
// decoder reads), for the texture loaders.
//
//   platform::ImageInfo info;
//   if (platform::ReadImageInfo(bytes, length, info) && info.width <= limit) {
//       platform::DecodedImage image = platform::DecodeImageRgba8(bytes, length, true);
//       if (image.pixels) upload(image.pixels.get(), image.width, image.height);
//   }
//
// Pixels come as RGBA bytes, bytes of the file's own channels or RGB floats,
// rows from the top of the file,
// or from its bottom when `flipVertically` is set (the setting is per call
// and per thread). Nothing here keeps the input bytes.
//
// The decoder trusts Radiance data: a run-length count of 0 inside a scanline
// (also what it reads past the end of the data) makes it loop forever. Every
// call here first walks Radiance scanlines by the decoder's own rules and
// refuses a zero count or data that ends early (IsRadianceDataSound). It also
// reads past its own buffer for binary PNM files of 16 bits a sample, which
// every call refuses, and writes past two arrays of its own for a JPEG
// Huffman table of more than 256 codes: every call walks the JPEG marker
// segments first and refuses such a table (IsJpegDataSound). It allocates
// what a PNG chunk's length declares before it finds the data shorter:
// every call refuses a PNG chunk cut short (IsPngDataSound). It reads a PNM
// header's numbers into an int without a bound: every call refuses one past
// that range (IsPnmHeaderSound). ReadImageInfo names what it refused, for
// the caller's log.
#include <cstdint>
#include <memory>

namespace platform {

struct ImageInfo {
    int width = 0;
    int height = 0;
    int channels = 0; // the file's own channel count
    const char* refusal = nullptr; // why the data was refused before decoding; null when it was not
};

// Pixels of the decoder's allocation.
struct DecodedImageFree {
    void operator()(void* pixels) const;
};

// Null pixels when the data does not decode.
struct DecodedImage {
    std::unique_ptr<uint8_t[], DecodedImageFree> pixels; // width x height x 4 bytes (x channels from DecodeImage8)
    int width = 0, height = 0;
    int channels = 0; // the file's own
};

struct DecodedFloatImage {
    std::unique_ptr<float[], DecodedImageFree> pixels; // width x height x 3 floats
    int width = 0, height = 0;
};

// The size and channel count from the header, without decoding; false (and
// all zeros) when the data is not an image the decoder reads, its size is not
// positive, or it fails the checks above (then with the refusal set).
bool ReadImageInfo(const uint8_t* bytes, int length, ImageInfo& info);
DecodedImage DecodeImageRgba8(const uint8_t* bytes, int length, bool flipVertically);
// Bytes in the file's own channel count (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA).
DecodedImage DecodeImage8(const uint8_t* bytes, int length, bool flipVertically);
// Radiance data as it is; other formats converted to linear floats.
DecodedFloatImage DecodeImageRgbFloat(const uint8_t* bytes, int length, bool flipVertically);

// True when the bytes begin with a Radiance signature.
bool IsRadianceData(const uint8_t* bytes, int length);
// False for Radiance data the decoder could hang or read garbage on: a
// scanline run count of 0, data that ends before the last scanline, a size
// that is not positive. Anything without a Radiance signature is sound here.
bool IsRadianceDataSound(const uint8_t* bytes, int length);
// False for JPEG data with a Huffman table segment the decoder would write
// past its arrays for, or that does not hold what it declares: codes that
// sum past 256 in one table, tables that do not fill the segment exactly, a
// segment running past the end of the data. Segments are walked as the
// decoder reads them, those after entropy-coded data included. Anything that
// is not JPEG data is sound here.
bool IsJpegDataSound(const uint8_t* bytes, int length);
// False for PNG data with a chunk, up to IEND, that runs past the end of the
// data. Anything that is not PNG data is sound here.
bool IsPngDataSound(const uint8_t* bytes, int length);
// False for a binary PNM file (P5, P6) whose header holds a width, height or
// largest sample value past the range of an int: the decoder reads them into
// one without a bound. Anything that is not such a file is sound here.
bool IsPnmHeaderSound(const uint8_t* bytes, int length);

} // namespace platform
