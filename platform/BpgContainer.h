#pragma once
// The BPG container, read without any HEVC decoder: its header, the compact
// HEVC headers of the colour and alpha layers, the VPS and SPS rebuilt from
// them, and an index of the NAL units of every picture.
//
//   platform::BpgContainer clip;
//   std::string error;
//   if (platform::ReadBpgContainer(bytes, size, clip, error)) {
//       feed(clip.colour.parameterSets); for each picture: feed(clip.pictures[k].colour);
//   }
//
// A BPG file carries no VPS and SPS: the reader rebuilds them from the
// compact header, with the format's stated assumptions (a 2-picture DPB,
// 8-bit picture order count, AMP and temporal motion vector prediction on)
// and choices of ours that tools/bpg_writer.py checks against the encoder's
// own SPS (no reordering, no VUI, no scaling lists or long-term references,
// reference sets in the slice headers), the picture padded to whole minimum
// coding blocks and cropped back to its size.
//
// Everything a decoder would later trust is checked here first: sizes of 0
// or past HEVC level 6.2, animation periods with a 0, ue7 values wider than
// their field or not in their shortest form, lengths past the data, HEVC
// header values outside HEVC's ranges, reserved values and data without a
// picture are refused with a reason. Ranges point into the caller's bytes,
// which must outlive the container.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum BpgPixelFormat {
    BpgPixelFormat_Grey = 0,
    BpgPixelFormat_420 = 1,      // chroma centred between the luma samples
    BpgPixelFormat_422 = 2,
    BpgPixelFormat_444 = 3,
    BpgPixelFormat_420Video = 4, // chroma on the left luma column
    BpgPixelFormat_422Video = 5,
};

enum BpgColourSpace {
    BpgColourSpace_YCbCr601 = 0,
    BpgColourSpace_Rgb = 1, // planes G, B, R
    BpgColourSpace_YCgCo = 2,
    BpgColourSpace_YCbCr709 = 3,
    BpgColourSpace_YCbCr2020 = 4,
};

// One NAL unit: its header and payload, without the start code.
struct BpgNal {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct BpgLayer {
    int chromaFormat = 0; // HEVC chroma_format_idc
    std::vector<uint8_t> parameterSets; // VPS and SPS, each after a 4-byte start code
};

struct BpgPicture {
    std::vector<BpgNal> colour;
    std::vector<BpgNal> alpha; // nuh_layer_id 1 in the file
};

struct BpgContainer {
    int width = 0, height = 0;
    int pixelFormat = BpgPixelFormat_420;
    int bitDepth = 8;
    int colourSpace = BpgColourSpace_YCbCr601;
    bool limitedRange = false;
    bool hasAlpha = false;
    bool premultipliedAlpha = false;
    bool isAnimation = false;
    int loopCount = 0; // 0: for ever
    int periodNum = 0, periodDen = 0; // seconds per picture, animations only
    BpgLayer colour;
    BpgLayer alpha;
    std::vector<BpgPicture> pictures;
};

// Largest picture: HEVC level 6.2's luma sample count and side length.
constexpr int64_t kBpgMaxSamples = 35651584;
constexpr int kBpgMaxSide = 16888;

bool ReadBpgContainer(const uint8_t* bytes, size_t size, BpgContainer& out, std::string& error);

} // namespace platform
