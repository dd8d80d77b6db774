// Image decoding as the texture loaders use it: the header read first, then,
// for a picture of a size a texture may have, the pixels as RGBA bytes and as
// RGB floats, each the right way up and flipped. Radiance data passes its
// soundness check first inside every call. What decodes has the size its
// header gave.
#include "FuzzSupport.h"
#include "platform/ImageDecoder.h"

#include <climits>

namespace {

// Texels decoded at most: 16 MB of RGBA bytes. The engine's own limit is the
// GL texture size, far above what a fuzz program may allocate per input.
constexpr int64_t kMaxTexels = int64_t{1} << 22;

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    if (size == 0 || size > INT_MAX) return;
    const int length = static_cast<int>(size);
    const bool radiance = platform::IsRadianceData(data, length);
    const bool sound = platform::IsRadianceDataSound(data, length);
    FUZZ_CHECK(radiance || sound);
    platform::ImageInfo info;
    if (!platform::ReadImageInfo(data, length, info)) return;
    FUZZ_CHECK(sound && info.width > 0 && info.height > 0);
    if (int64_t{info.width} * info.height > kMaxTexels) return;
    for (const bool flip : {false, true}) {
        const platform::DecodedImage bytes = platform::DecodeImageRgba8(data, length, flip);
        if (bytes.pixels) FUZZ_CHECK(bytes.width == info.width && bytes.height == info.height);
        const platform::DecodedFloatImage floats = platform::DecodeImageRgbFloat(data, length, flip);
        if (floats.pixels) FUZZ_CHECK(floats.width == info.width && floats.height == info.height);
    }
}
