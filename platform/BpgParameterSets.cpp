/*
 * Turns a layer's compact header into a VPS and an SPS that an HEVC decoder can take. BitReader
 * unpacks the fields, and two range checks vet them before the header is handed out. BitWriter
 * then lays them out again in the order of the HEVC syntax, among values fixed here or taken from
 * the BpgSequence, and AppendNal wraps each payload. Building checks nothing, so the header has to
 * pass ReadBpgHevcHeader first, with the bit depth the sequence carries.
 */
#include "platform/BpgParameterSets.h"

#include <algorithm>

namespace platform {
namespace {

// Bits of the compact header, most significant first; reading past the end
// sets `failed` and yields zeros.
class BitReader {
public:
    BitReader(const uint8_t* bytes, size_t size) : data(bytes), bits(size * 8) {}

    // A field cut off midway gives 0 rather than its partial bits, and `failed` stays set, so
    // callers can read several fields and test it once.
    uint32_t U(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (pos >= bits) {
                failed = true;
                return 0;
            }
            value = (value << 1) | ((data[pos >> 3] >> (7 - (pos & 7))) & 1u);
            ++pos;
        }
        return value;
    }

    // Exp-Golomb; values past 2^16 are refused (no field here comes near).
    int Ue() {
        // Counts the zeros before the first one bit, then reads that many bits after it: 00101 has
        // two zeros, so the value is 3 + 1 = 4.
        int zeros = 0;
        while (U(1) == 0) {
            // The limit keeps the shift below in range and the result within an int.
            if (failed || ++zeros > 16) {
                failed = true;
                return 0;
            }
        }
        return static_cast<int>((1u << zeros) - 1u + U(zeros));
    }

    bool failed = false;

private:
    const uint8_t* data;
    size_t bits;
    size_t pos = 0;
};

class BitWriter {
public:
    void U(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1u);
    }
    // The inverse of BitReader::Ue: 4 becomes 5, binary 101, and two zeros in front give 00101. A
    // 0 takes the single bit 1.
    void Ue(uint32_t value) {
        const uint32_t coded = value + 1;
        int length = 0;
        while ((coded >> length) > 1) ++length;
        U(0, length);
        U(coded, length + 1);
    }
    void Flag(bool value) { Bit(value ? 1u : 0u); }
    // rbsp_trailing_bits
    std::vector<uint8_t> Finish() {
        // The stop bit is written even when the payload already ends on a byte boundary, which
        // then gains a whole byte 0x80.
        Bit(1);
        while (count != 0) Bit(0);
        return bytes;
    }

private:
    void Bit(uint32_t bit) {
        current = static_cast<uint8_t>((current << 1) | bit);
        if (++count == 8) {
            bytes.push_back(current);
            current = 0;
            count = 0;
        }
    }
    std::vector<uint8_t> bytes;
    uint8_t current = 0;
    int count = 0;
};

bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

// Works on log2 sizes. Fields 0, 3, 0, 3 give coding blocks of 8 to 64 and transform blocks of 4
// to 32, and then allow a depth of up to 6 - 2 = 4.
bool CheckBlockRanges(const BpgHevcHeader& h, std::string& error) {
    const int minCb = h.log2MinCbMinus3 + 3;
    const int ctb = minCb + h.log2DiffMaxMinCb;
    const int minTb = h.log2MinTbMinus2 + 2;
    const int maxTb = minTb + h.log2DiffMaxMinTb;
    if (minCb > 6 || ctb < 4 || ctb > 6) return Fail(error, "coding block sizes out of range");
    if (minTb >= minCb || maxTb > std::min(ctb, 5)) return Fail(error, "transform block sizes out of range");
    if (h.maxTransformDepthIntra > ctb - minTb) return Fail(error, "transform depth out of range");
    return true;
}

bool CheckPcmRanges(const BpgHevcHeader& h, int bitDepth, std::string& error) {
    const int minCb = h.log2MinCbMinus3 + 3;
    const int ctb = minCb + h.log2DiffMaxMinCb;
    if (h.pcm) {
        const int minPcm = h.log2MinPcmMinus3 + 3;
        const int maxPcm = minPcm + h.log2DiffMaxMinPcm;
        if (h.pcmBitDepthLumaMinus1 + 1 > bitDepth || h.pcmBitDepthChromaMinus1 + 1 > bitDepth)
            return Fail(error, "PCM bit depth out of range");
        // PCM blocks are at most 32 samples wide, so both limits are capped at 5 even where coding
        // blocks reach 64.
        if (minPcm < std::min(minCb, 5) || maxPcm > std::min(ctb, 5))
            return Fail(error, "PCM block sizes out of range");
    }
    return true;
}

// Writes exactly 96 bits into both parameter sets; a field of another width would displace
// everything after it.
void WriteProfileTierLevel(BitWriter& w, const BpgSequence& s) {
    const bool main = s.chromaFormat == 1 && s.bitDepth == 8;
    const int profile = main ? 1 : 4; // Main, or the format range extensions
    w.U(0, 2);                        // general_profile_space
    w.Flag(false);                    // general_tier_flag
    w.U(static_cast<uint32_t>(profile), 5);
    // Flag 0 is the highest bit, so profile 1 sets 0x40000000 and profile 4 sets 0x08000000.
    w.U(1u << (31 - profile), 32); // general_profile_compatibility_flag[profile]
    w.Flag(true);                  // progressive source
    w.U(0, 3);                     // interlaced, non-packed, frame-only
    w.U(0, 32);                    // 43 reserved or constraint bits and the inbld bit
    w.U(0, 12);
    w.U(186, 8); // general_level_idc: level 6.2, the largest picture the reader takes
}

std::vector<uint8_t> BuildVps(const BpgSequence& s) {
    BitWriter w;
    w.U(0, 4);      // vps_video_parameter_set_id
    w.U(3, 2);      // base layer internal and available
    w.U(0, 6);      // vps_max_layers_minus1
    w.U(0, 3);      // vps_max_sub_layers_minus1
    w.Flag(true);   // vps_temporal_id_nesting_flag
    w.U(0xffff, 16);
    WriteProfileTierLevel(w, s);
    w.Flag(true); // sub-layer ordering info
    w.Ue(1);      // a 2-picture DPB
    w.Ue(0);      // no reordering
    w.Ue(0);      // no latency limit
    w.U(0, 6);    // vps_max_layer_id
    w.Ue(0);      // vps_num_layer_sets_minus1
    w.Flag(false); // no timing info
    w.Flag(false); // no extension
    return w.Finish();
}

std::vector<uint8_t> BuildSps(const BpgHevcHeader& h, const BpgSequence& s) {
    const int minCbSize = 1 << (h.log2MinCbMinus3 + 3);
    // HEVC codes whole minimum coding blocks, so the size is rounded up: with blocks of 8, a width
    // of 100 becomes 104.
    const int paddedWidth = (s.width + minCbSize - 1) / minCbSize * minCbSize;
    const int paddedHeight = (s.height + minCbSize - 1) / minCbSize * minCbSize;
    const int subWidth = (s.chromaFormat == 1 || s.chromaFormat == 2) ? 2 : 1;
    const int subHeight = s.chromaFormat == 1 ? 2 : 1;
    // Crop offsets count chroma units: the 4 surplus columns of that example give 2 at 4:2:0. An
    // odd surplus rounds down there, leaving the cropped picture one column wider than s.width.
    const int cropRight = (paddedWidth - s.width) / subWidth;
    const int cropBottom = (paddedHeight - s.height) / subHeight;
    BitWriter w;
    w.U(0, 4);    // sps_video_parameter_set_id
    w.U(0, 3);    // sps_max_sub_layers_minus1
    w.Flag(true); // sps_temporal_id_nesting_flag
    WriteProfileTierLevel(w, s);
    w.Ue(0); // sps_seq_parameter_set_id
    w.Ue(static_cast<uint32_t>(s.chromaFormat));
    // The syntax has this bit only for 4:4:4; writing it for other formats would displace every
    // later field.
    if (s.chromaFormat == 3) w.Flag(false); // separate_colour_plane_flag
    w.Ue(static_cast<uint32_t>(paddedWidth));
    w.Ue(static_cast<uint32_t>(paddedHeight));
    const bool crop = cropRight != 0 || cropBottom != 0;
    w.Flag(crop);
    if (crop) {
        w.Ue(0);
        w.Ue(static_cast<uint32_t>(cropRight));
        w.Ue(0);
        w.Ue(static_cast<uint32_t>(cropBottom));
    }
    // The depth must be at least 8, as a negative difference would turn into a huge unsigned
    // number.
    w.Ue(static_cast<uint32_t>(s.bitDepth - 8)); // luma
    w.Ue(static_cast<uint32_t>(s.bitDepth - 8)); // chroma
    w.Ue(4);      // log2_max_pic_order_cnt_lsb_minus4: 8 bits
    w.Flag(true); // sub-layer ordering info
    w.Ue(1);      // a 2-picture DPB
    w.Ue(0);      // no reordering
    w.Ue(0);      // no latency limit
    w.Ue(static_cast<uint32_t>(h.log2MinCbMinus3));
    w.Ue(static_cast<uint32_t>(h.log2DiffMaxMinCb));
    w.Ue(static_cast<uint32_t>(h.log2MinTbMinus2));
    w.Ue(static_cast<uint32_t>(h.log2DiffMaxMinTb));
    w.Ue(static_cast<uint32_t>(h.maxTransformDepthIntra)); // inter
    w.Ue(static_cast<uint32_t>(h.maxTransformDepthIntra)); // intra
    w.Flag(false); // scaling_list_enabled_flag
    w.Flag(true);  // amp_enabled_flag
    w.Flag(h.sampleAdaptiveOffset);
    w.Flag(h.pcm);
    if (h.pcm) {
        w.U(static_cast<uint32_t>(h.pcmBitDepthLumaMinus1), 4);
        w.U(static_cast<uint32_t>(h.pcmBitDepthChromaMinus1), 4);
        w.Ue(static_cast<uint32_t>(h.log2MinPcmMinus3));
        w.Ue(static_cast<uint32_t>(h.log2DiffMaxMinPcm));
        w.Flag(h.pcmLoopFilterDisabled);
    }
    w.Ue(0);       // num_short_term_ref_pic_sets: every slice carries its own
    w.Flag(false); // long_term_ref_pics_present_flag
    w.Flag(true);  // sps_temporal_mvp_enabled_flag
    w.Flag(h.strongIntraSmoothing);
    w.Flag(false); // vui_parameters_present_flag
    w.Flag(h.extension);
    if (h.extension) {
        w.Flag(h.rangeExtension);
        // ReadBpgHevcHeader refuses a header with any of these seven bits set, so writing zeros
        // loses nothing.
        w.U(0, 7);
        if (h.rangeExtension) w.U(static_cast<uint32_t>(h.rangeExtensionFlags), 9);
    }
    return w.Finish();
}

// A NAL unit after a start code: the 2-byte header, then the payload with an
// emulation prevention byte wherever two zeros precede a byte of 0..3.
void AppendNal(std::vector<uint8_t>& out, int type, const std::vector<uint8_t>& payload) {
    // The type sits above the lowest bit of its byte, so 32 gives 0x40 and 33 gives 0x42. The
    // start code bypasses the escaping below, which would break it up.
    out.insert(out.end(), {0, 0, 0, 1, static_cast<uint8_t>(type << 1), 1});
    int zeros = 0;
    for (const uint8_t byte : payload) {
        // Payload 00 00 01 comes out as 00 00 03 01 and cannot pass for a start code. The count
        // restarts after the inserted byte, so four zeros become 00 00 03 00 00.
        if (zeros >= 2 && byte <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
}

} // namespace

bool ReadBpgHevcHeader(const uint8_t* bytes, size_t size, int bitDepth, BpgHevcHeader& out,
                       std::string& error) {
    BitReader r(bytes, size);
    BpgHevcHeader h;
    h.log2MinCbMinus3 = r.Ue();
    h.log2DiffMaxMinCb = r.Ue();
    h.log2MinTbMinus2 = r.Ue();
    h.log2DiffMaxMinTb = r.Ue();
    h.maxTransformDepthIntra = r.Ue();
    // Tested before the ranges, because zeros read past the end would otherwise be judged as real
    // sizes.
    if (r.failed) return Fail(error, "HEVC header cut short");
    if (!CheckBlockRanges(h, error)) return false;
    h.sampleAdaptiveOffset = r.U(1) != 0;
    h.pcm = r.U(1) != 0;
    if (h.pcm) {
        h.pcmBitDepthLumaMinus1 = static_cast<int>(r.U(4));
        h.pcmBitDepthChromaMinus1 = static_cast<int>(r.U(4));
        h.log2MinPcmMinus3 = r.Ue();
        h.log2DiffMaxMinPcm = r.Ue();
        h.pcmLoopFilterDisabled = r.U(1) != 0;
    }
    h.strongIntraSmoothing = r.U(1) != 0;
    h.extension = r.U(1) != 0;
    if (h.extension) {
        h.rangeExtension = r.U(1) != 0;
        if (r.U(7) != 0) return Fail(error, "reserved extension bits set");
        if (h.rangeExtension) h.rangeExtensionFlags = static_cast<int>(r.U(9));
    }
    if (r.failed) return Fail(error, "HEVC header cut short");
    if (!CheckPcmRanges(h, bitDepth, error)) return false;
    // Copied only after the last check, so a failed read leaves `out` untouched.
    out = h;
    return true;
}

std::vector<uint8_t> BuildBpgParameterSets(const BpgHevcHeader& header, const BpgSequence& sequence) {
    std::vector<uint8_t> out;
    // The VPS goes first because the SPS refers to it by its id, 0.
    AppendNal(out, 32, BuildVps(sequence));
    AppendNal(out, 33, BuildSps(header, sequence));
    return out;
}

} // namespace platform
