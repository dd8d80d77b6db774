/*
 * Plays a BPG file through libde265 and hands out the current picture as RGBA rows. Open parses
 * the bytes, sets up one decoder for colour and another for alpha if there is any, and decodes the
 * first picture; DecodeNext and Restart replace it. A new picture counts only once its layers have
 * decoded and fit the header's size, and until then the one before stays held. Rows come from
 * StartOutput followed by one GetLine per row, and a newly decoded picture needs StartOutput
 * again.
 */
#include "platform/BpgDecoder.h"

#include "platform/BpgColour.h"

#include <libde265/de265.h>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// de265_decode runs a step at a time; a picture of the largest size takes
// far fewer steps than this, which only stops a decoder that makes no way.
constexpr int kMaxDecodeCalls = 100000;

struct DecoderFree {
    void operator()(de265_decoder_context* context) const { de265_free_decoder(context); }
};

// One decoded plane, brought to 8 bits.
struct OwnedPlane {
    std::vector<uint8_t> samples;
    // Points into samples. Swapping two planes keeps it valid because a moved vector hands over
    // its buffer, but a copied OwnedPlane would still point at the source's samples.
    BpgPlane view;

    bool CopyFrom(const de265_image* image, int channel) {
        int stride = 0;
        const uint8_t* data = de265_get_image_plane(image, channel, &stride);
        const int width = de265_get_image_width(image, channel);
        const int height = de265_get_image_height(image, channel);
        const int bits = de265_get_bits_per_pixel(image, channel);
        if (!data || width <= 0 || height <= 0 || bits < 8 || bits > 16) return false;
        samples.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const uint8_t* line = data + static_cast<ptrdiff_t>(y) * stride;
            uint8_t* out = samples.data() + static_cast<size_t>(y) * width;
            if (bits == 8) {
                std::copy(line, line + width, out);
                continue;
            }
            const auto* wide = reinterpret_cast<const uint16_t*>(line);
            // At 10 bits the shift is 2: 515 becomes 128 and 1023 becomes 255. The min catches
            // values above the stated depth, which would otherwise wrap in the cast.
            for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(std::min(wide[x] >> (bits - 8), 255));
        }
        view = {samples.data(), width, width, height};
        return true;
    }
};

} // namespace

struct BpgDecoder::Layer {
    std::unique_ptr<de265_decoder_context, DecoderFree> context;
    // Points into the BpgDecoder's container, so Open closes the old layers before it clears that.
    const BpgLayer* info = nullptr;
    bool isAlpha = false;
    OwnedPlane planes[3];  // the picture held
    OwnedPlane decoded[3]; // the picture just decoded, until the decoder keeps it
    std::vector<uint8_t> scratch; // an alpha unit with its layer id cleared

    explicit Layer(const BpgLayer& layer, bool alphaLayer)
        : context(de265_new_decoder()), info(&layer), isAlpha(alphaLayer) {
        if (context) PushParameterSets();
    }

    void PushParameterSets() {
        de265_push_data(context.get(), info->parameterSets.data(), static_cast<int>(info->parameterSets.size()), 0,
                        nullptr);
        // No start code follows the last parameter set, so its end has to be announced.
        de265_push_end_of_NAL(context.get());
    }

    // The alpha layer's units carry nuh_layer_id 1, which a decoder of one
    // layer skips: its own decoder gets them as layer 0.
    void Push(const BpgNal& nal) {
        const uint8_t* data = nal.data;
        if (isAlpha) {
            // IndexPictures lets through only units of at least 2 bytes, so both header bytes
            // exist. The masks clear the six id bits and keep the rest: 40 09 becomes 40 01.
            // Working on a copy leaves the caller's bytes untouched.
            scratch.assign(nal.data, nal.data + nal.size);
            scratch[0] &= 0xfe;
            scratch[1] &= 0x07;
            data = scratch.data();
        }
        de265_push_NAL(context.get(), data, static_cast<int>(nal.size), 0, nullptr);
    }

    bool Decode(const std::vector<BpgNal>& nals) {
        for (const BpgNal& nal : nals) Push(nal);
        // Tells the decoder that the picture is complete, so it need not wait for the next
        // picture's first slice to finish this one.
        de265_push_end_of_frame(context.get());
        for (int call = 0; call < kMaxDecodeCalls; ++call) {
            int more = 0;
            const de265_error result = de265_decode(context.get(), &more);
            // The image is asked for before result is looked at, so a picture delivered along with
            // an error code is still taken.
            if (const de265_image* image = de265_get_next_picture(context.get())) return Take(image);
            if (!more || result == DE265_ERROR_WAITING_FOR_INPUT_DATA) break;
        }
        return false;
    }

    bool Take(const de265_image* image) {
        const int channels = info->chromaFormat == 0 ? 1 : 3;
        for (int c = 0; c < channels; ++c) {
            if (!decoded[c].CopyFrom(image, c)) return false;
        }
        return true;
    }

    // The decoded picture becomes the one held.
    void Keep() { std::swap(planes, decoded); }

    void Reset() {
        de265_reset(context.get());
        PushParameterSets();
    }
};

BpgDecoder::BpgDecoder() = default;
BpgDecoder::~BpgDecoder() = default;

// error and container are left as they are, which lets Open set a reason and then close.
void BpgDecoder::Close() {
    colour.reset();
    alpha.reset();
    holdsPicture = false;
    outputLine = -1;
    nextPicture = 0;
}

bool BpgDecoder::Open(const uint8_t* bytes, size_t size) {
    Close();
    error.clear();
    container = {};
    if (!bytes || !ReadBpgContainer(bytes, size, container, error)) return false;
    converter = BpgColourConverter(container.colourSpace, container.limitedRange);
    de265_set_verbosity(0);
    colour = std::make_unique<Layer>(container.colour, false);
    if (container.hasAlpha) alpha = std::make_unique<Layer>(container.alpha, true);
    if (!colour->context || (alpha && !alpha->context)) {
        error = "no decoder";
        Close();
        return false;
    }
    if (!DecodePicture(0)) {
        if (error.empty()) error = "first picture does not decode";
        Close();
        return false;
    }
    return true;
}

bool BpgDecoder::DecodePicture(int index) {
    // Moved on before the attempt, so a picture that fails is passed over and the next DecodeNext
    // tries the one after it.
    nextPicture = index + 1;
    const BpgPicture& picture = container.pictures[static_cast<size_t>(index)];
    if (!colour->Decode(picture.colour)) return false;
    if (alpha && !alpha->Decode(picture.alpha)) return false;
    if (!FitsContainer()) return false;
    // Both layers change over together, after the checks, so the held colour and alpha come from
    // the same picture.
    colour->Keep();
    if (alpha) alpha->Keep();
    holdsPicture = true;
    outputLine = -1;
    return true;
}

// The decoder crops to the conformance window. A picture smaller than the
// header says, in any plane, is not shown: damaged data, or parameter sets of
// another size sent inside the picture's own units.
bool BpgDecoder::FitsContainer() const {
    const auto covers = [](const BpgPlane& plane, int width, int height) {
        return plane.width >= width && plane.height >= height;
    };
    if (!covers(colour->decoded[0].view, container.width, container.height)) return false;
    if (alpha && !covers(alpha->decoded[0].view, container.width, container.height)) return false;
    if (container.colour.chromaFormat == 0) return true;
    // Odd sizes round up: a row of 321 pixels needs 161 chroma samples.
    const int chromaWidth = container.pixelFormat == BpgPixelFormat_444 ? container.width : (container.width + 1) / 2;
    const bool halfHeight =
        container.pixelFormat == BpgPixelFormat_420 || container.pixelFormat == BpgPixelFormat_420Video;
    const int chromaHeight = halfHeight ? (container.height + 1) / 2 : container.height;
    return covers(colour->decoded[1].view, chromaWidth, chromaHeight) &&
           covers(colour->decoded[2].view, chromaWidth, chromaHeight);
}

bool BpgDecoder::StartOutput() {
    if (!holdsPicture) return false;
    outputLine = 0;
    cbLine.resize(static_cast<size_t>(container.width));
    crLine.resize(static_cast<size_t>(container.width));
    return true;
}

bool BpgDecoder::GetLine(uint8_t* rgba) {
    if (outputLine < 0 || outputLine >= container.height || !holdsPicture) return false;
    const int y = outputLine++;
    const BpgPlane& luma = colour->planes[0].view;
    const bool grey = container.colour.chromaFormat == 0;
    if (!grey) {
        UpsampleChromaLine(container.pixelFormat, colour->planes[1].view, y, container.width, cbLine.data());
        UpsampleChromaLine(container.pixelFormat, colour->planes[2].view, y, container.width, crLine.data());
    }
    const uint8_t* alphaLine = alpha ? alpha->planes[0].view.data + static_cast<ptrdiff_t>(y) * alpha->planes[0].view.stride
                                     : nullptr;
    converter.ConvertLine(luma.data + static_cast<ptrdiff_t>(y) * luma.stride, grey ? nullptr : cbLine.data(),
                          grey ? nullptr : crLine.data(), alphaLine, container.width, rgba);
    if (container.premultipliedAlpha && alphaLine) {
        for (int x = 0; x < container.width; ++x) {
            uint8_t* p = rgba + 4 * x;
            // Fully transparent pixels keep their colour, as there is no alpha to divide by.
            if (p[3] == 0) continue;
            // Divides the colour by alpha, rounded: 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. A colour above its alpha would pass 255 and is capped: 200 at alpha 100 gives
            // 510 before the min.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255, (p[c] * 255 + p[3] / 2) / p[3]));
        }
    }
    return true;
}

bool BpgDecoder::IsAtEnd() const { return nextPicture >= GetPictureCount(); }

bool BpgDecoder::DecodeNext() {
    if (!colour || IsAtEnd()) return false;
    return DecodePicture(nextPicture);
}

// Both decoders start afresh so that colour and alpha stay in step. The picture held stays until
// picture 0 has decoded, and remains if that fails.
bool BpgDecoder::Restart() {
    if (!colour) return false;
    colour->Reset();
    if (alpha) alpha->Reset();
    return DecodePicture(0);
}

} // namespace platform
