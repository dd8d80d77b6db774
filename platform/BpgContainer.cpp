/*
 * Checks a BPG file and turns it into a BpgContainer without decoding a picture. ReadBpgContainer
 * goes through the file in order: fixed header, size, data length, optional extensions, the alpha
 * and colour HEVC headers, then the picture data, which is split into NAL units and grouped by
 * layer and picture. One ByteReader carries the position through these steps, and copies of it
 * narrowed with Limit fence off the extensions and each record in them. The first failed check
 * ends the read.
 */
#include "platform/BpgContainer.h"

#include "platform/BpgParameterSets.h"

namespace platform {
namespace {

constexpr uint8_t kMagic[4] = {0x42, 0x50, 0x47, 0xfb};
constexpr uint32_t kAnimationTag = 5;
constexpr int kFirstNonVclType = 32;

// The container's bytes in order; every read is bounded by the data.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : data(bytes), end(size) {}

    bool Byte(uint8_t& value) {
        if (pos >= end) return false;
        value = data[pos++];
        return true;
    }

    // ue7(bits): big-endian groups of 7 bits, every byte but the last with its
    // high bit set. Refused when wider than the field or not in its shortest
    // form (a leading group of 0).
    bool Ue7(int bits, uint32_t& value) {
        // The 64-bit accumulator keeps the bits past the field so that the width test can see
        // them, as five groups make 35 bits. 320 is stored as 82 40: the first byte gives 2, the
        // second 2 * 128 + 64.
        uint64_t v = 0;
        for (int i = 0; i < 5; ++i) {
            uint8_t byte = 0;
            if (!Byte(byte)) return false;
            if (i == 0 && byte == 0x80) return false;
            v = (v << 7) | (byte & 0x7fu);
            if (v >> bits) return false;
            if ((byte & 0x80) == 0) {
                value = static_cast<uint32_t>(v);
                return true;
            }
        }
        return false;
    }

    bool Skip(size_t count) {
        if (count > end - pos) return false;
        pos += count;
        return true;
    }

    size_t Pos() const { return pos; }
    size_t Left() const { return end - pos; }
    const uint8_t* Here() const { return data + pos; }
    // Narrows the readable data to `count` bytes from here.
    void Limit(size_t count) { end = pos + count; }

private:
    const uint8_t* data;
    // pos must not pass end: Byte and Skip test for it, and callers of Limit check the length
    // against Left first. Otherwise end - pos would wrap to a huge size.
    size_t end;
    size_t pos = 0;
};

bool Fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}

bool ReadFixedHeader(ByteReader& r, BpgContainer& c, std::string& error) {
    uint8_t magic[4] = {};
    for (uint8_t& byte : magic) {
        if (!r.Byte(byte)) return Fail(error, "not a BPG file");
    }
    for (int i = 0; i < 4; ++i) {
        if (magic[i] != kMagic[i]) return Fail(error, "not a BPG file");
    }
    uint8_t first = 0, second = 0;
    if (!r.Byte(first) || !r.Byte(second)) return Fail(error, "header cut short");
    c.pixelFormat = first >> 5;
    const bool alpha1 = (first & 0x10) != 0;
    c.bitDepth = (first & 0x0f) + 8;
    c.colourSpace = second >> 4;
    const bool alpha2 = (second & 0x04) != 0;
    c.limitedRange = (second & 0x02) != 0;
    c.isAnimation = (second & 0x01) != 0;
    if (c.pixelFormat > BpgPixelFormat_422Video) return Fail(error, "reserved pixel format");
    if (c.bitDepth > 14) return Fail(error, "reserved bit depth");
    if (c.colourSpace > BpgColourSpace_YCbCr2020) return Fail(error, "unsupported colour space");
    // Without alpha1, alpha2 marks a fourth colour plane (CMYK), which the
    // reader does not take.
    if (alpha2 && !alpha1) return Fail(error, "unsupported fourth colour plane");
    c.hasAlpha = alpha1;
    c.premultipliedAlpha = alpha1 && alpha2;
    return true;
}

bool ReadSize(ByteReader& r, BpgContainer& c, std::string& error) {
    uint32_t width = 0, height = 0;
    if (!r.Ue7(32, width) || !r.Ue7(32, height)) return Fail(error, "bad picture size field");
    if (width == 0 || height == 0) return Fail(error, "picture size of 0");
    // The sides are tested while still unsigned, so a value past INT_MAX cannot turn negative in
    // the casts below, and the product is formed in 64 bits. At the full side of 16888 the other
    // side may be 2111 at most, as 2112 would give 35667456 samples.
    if (width > static_cast<uint32_t>(kBpgMaxSide) || height > static_cast<uint32_t>(kBpgMaxSide) ||
        int64_t{width} * height > kBpgMaxSamples)
        return Fail(error, "picture larger than HEVC level 6.2");
    c.width = static_cast<int>(width);
    c.height = static_cast<int>(height);
    return true;
}

bool ReadAnimationTag(ByteReader& r, BpgContainer& c, std::string& error) {
    uint32_t loops = 0, num = 0, den = 0;
    if (!r.Ue7(16, loops) || !r.Ue7(16, num) || !r.Ue7(16, den)) return Fail(error, "bad animation extension");
    if (num == 0 || den == 0) return Fail(error, "animation period with a 0");
    c.loopCount = static_cast<int>(loops);
    c.periodNum = static_cast<int>(num);
    c.periodDen = static_cast<int>(den);
    return true;
}

// Tagged extension records; tag 5 is the animation's, others are skipped.
bool ReadExtensions(ByteReader r, BpgContainer& c, std::string& error) {
    bool sawAnimation = false;
    while (r.Left() > 0) {
        uint32_t tag = 0, length = 0;
        if (!r.Ue7(32, tag) || !r.Ue7(32, length) || length > r.Left()) return Fail(error, "bad extension");
        // The copy ends where the record does, so an animation record that is too short fails
        // instead of borrowing bytes from the next one. r itself moves on by the stated length,
        // whatever the record holds.
        ByteReader record = r;
        record.Limit(length);
        r.Skip(length);
        if (tag != kAnimationTag) continue;
        if (!ReadAnimationTag(record, c, error)) return false;
        sawAnimation = true;
    }
    if (c.isAnimation && !sawAnimation) return Fail(error, "animation without its period");
    return true;
}

bool ReadLayerHeader(ByteReader& r, const BpgContainer& c, int chromaFormat, BpgLayer& layer,
                     std::string& error) {
    uint32_t length = 0;
    if (!r.Ue7(32, length) || length > r.Left()) return Fail(error, "bad HEVC header length");
    BpgHevcHeader header;
    if (!ReadBpgHevcHeader(r.Here(), length, c.bitDepth, header, error)) return false;
    r.Skip(length);
    layer.chromaFormat = chromaFormat;
    layer.parameterSets = BuildBpgParameterSets(header, {c.width, c.height, chromaFormat, c.bitDepth});
    return true;
}

// The two video formats differ from their plain counterparts only in where chroma sits, which
// matters to UpsampleChromaLine but not to the plane sizes.
int ChromaFormatOf(int pixelFormat) {
    switch (pixelFormat) {
    case BpgPixelFormat_Grey: return 0;
    case BpgPixelFormat_420:
    case BpgPixelFormat_420Video: return 1;
    case BpgPixelFormat_422:
    case BpgPixelFormat_422Video: return 2;
    default: return 3;
    }
}

// The NAL units of Annex B data: each after a 00 00 01 start code (a zero
// byte before it belongs to the start code, not to the unit before).
std::vector<BpgNal> SplitNals(const uint8_t* data, size_t size) {
    std::vector<BpgNal> nals;
    size_t start = SIZE_MAX;
    for (size_t i = 0; i + 3 <= size;) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start != SIZE_MAX) {
                // Zeros ahead of a start code are dropped: 00 00 01 40 01 00 00 00 01 42 gives the
                // units 40 01 and 42.
                size_t end = i;
                while (end > start && data[end - 1] == 0) --end;
                nals.push_back({data + start, end - start});
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start != SIZE_MAX && start < size) nals.push_back({data + start, size - start});
    return nals;
}

// Appends a unit to the layer's pictures: a slice whose
// first_slice_segment_in_pic_flag is set opens a picture, with the non-slice
// units (parameter sets, SEI) that came before it.
struct LayerIndex {
    std::vector<std::vector<BpgNal>> pictures;
    std::vector<BpgNal> pending;

    void Add(const BpgNal& nal) {
        const int type = (nal.data[0] >> 1) & 0x3f;
        if (type >= kFirstNonVclType) {
            pending.push_back(nal);
            return;
        }
        if (nal.size < 3) return; // a slice without its first header bit
        // The first slice opens a picture even without the flag, since back() below needs one to
        // exist.
        if ((nal.data[2] & 0x80) != 0 || pictures.empty()) {
            pictures.push_back(std::move(pending));
            // A moved-from vector is left in an unspecified state, so it is emptied explicitly
            // before it collects units for the next picture.
            pending.clear();
        }
        pictures.back().push_back(nal);
    }
};

bool IndexPictures(const uint8_t* data, size_t size, BpgContainer& c, std::string& error) {
    LayerIndex colour, alpha;
    for (const BpgNal& nal : SplitNals(data, size)) {
        if (nal.size < 2 || (nal.data[0] & 0x80) != 0) continue; // forbidden bit set
        // The layer id is split over the two header bytes: 40 09 gives 0 from the first and 9 >> 3
        // from the second, so layer 1. Layers above 1 are skipped, as is layer 1 in a file without
        // alpha.
        const int layerId = ((nal.data[0] & 1) << 5) | (nal.data[1] >> 3);
        if (layerId == 0) colour.Add(nal);
        else if (layerId == 1 && c.hasAlpha) alpha.Add(nal);
    }
    if (colour.pictures.empty()) return Fail(error, "no picture in the data");
    // Pictures of the two layers are paired by position alone, so a missing one would shift alpha
    // against colour for the rest of the clip.
    if (c.hasAlpha && alpha.pictures.size() != colour.pictures.size())
        return Fail(error, "alpha and colour picture counts differ");
    c.pictures.resize(colour.pictures.size());
    for (size_t k = 0; k < c.pictures.size(); ++k) {
        c.pictures[k].colour = std::move(colour.pictures[k]);
        if (c.hasAlpha) c.pictures[k].alpha = std::move(alpha.pictures[k]);
    }
    return true;
}

} // namespace

// Everything is collected in a local container and moved to out at the end, so a refused file
// leaves out as it was.
bool ReadBpgContainer(const uint8_t* bytes, size_t size, BpgContainer& out, std::string& error) {
    BpgContainer c;
    ByteReader r(bytes, size);
    if (!ReadFixedHeader(r, c, error) || !ReadSize(r, c, error)) return false;
    uint32_t dataLength = 0;
    if (!r.Ue7(32, dataLength)) return Fail(error, "bad picture data length");
    // bytes[5] is the second flag byte, which ReadFixedHeader has already read, so it exists. The
    // data length stands ahead of the extensions but counts from behind them, so it is checked
    // only once they are skipped.
    if ((bytes[5] & 0x08) != 0) {
        uint32_t extensionLength = 0;
        if (!r.Ue7(32, extensionLength) || extensionLength > r.Left()) return Fail(error, "bad extension length");
        ByteReader extensions = r;
        extensions.Limit(extensionLength);
        if (!ReadExtensions(extensions, c, error)) return false;
        r.Skip(extensionLength);
    } else if (c.isAnimation) {
        return Fail(error, "animation without its period");
    }
    // A length of 0 means the data runs to the end of the file.
    if (dataLength > r.Left()) return Fail(error, "picture data past the end of the file");
    if (dataLength != 0) r.Limit(dataLength);
    // The limit is set before this point because the data length covers the layer headers too.
    // Alpha's header stands before colour's in the file.
    if (c.hasAlpha && !ReadLayerHeader(r, c, 0, c.alpha, error)) return false;
    if (!ReadLayerHeader(r, c, ChromaFormatOf(c.pixelFormat), c.colour, error)) return false;
    if (!IndexPictures(r.Here(), r.Left(), c, error)) return false;
    if (!c.isAnimation) c.pictures.resize(1); // a still shows its first picture only
    out = std::move(c);
    return true;
}

} // namespace platform
