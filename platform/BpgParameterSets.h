#pragma once
// The compact HEVC header of a BPG layer and the VPS and SPS rebuilt from it
// (see BpgContainer.h for the fixed choices).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct BpgHevcHeader {
    int log2MinCbMinus3 = 0;
    int log2DiffMaxMinCb = 0;
    int log2MinTbMinus2 = 0;
    int log2DiffMaxMinTb = 0;
    int maxTransformDepthIntra = 0; // also the inter depth
    bool sampleAdaptiveOffset = false;
    bool pcm = false;
    int pcmBitDepthLumaMinus1 = 0;
    int pcmBitDepthChromaMinus1 = 0;
    int log2MinPcmMinus3 = 0;
    int log2DiffMaxMinPcm = 0;
    bool pcmLoopFilterDisabled = false;
    bool strongIntraSmoothing = false;
    bool extension = false;
    bool rangeExtension = false;
    int rangeExtensionFlags = 0; // the nine range-extension flags, first one highest
};

// Reads a compact header from its bytes and checks every value against
// HEVC's ranges for the given bit depth; false with a reason otherwise.
bool ReadBpgHevcHeader(const uint8_t* bytes, size_t size, int bitDepth, BpgHevcHeader& out,
                       std::string& error);

struct BpgSequence {
    int width = 0, height = 0; // the picture's own size
    int chromaFormat = 1;      // chroma_format_idc
    int bitDepth = 8;
};

// VPS and SPS as NAL units, each after a 00 00 00 01 start code, with
// emulation prevention.
std::vector<uint8_t> BuildBpgParameterSets(const BpgHevcHeader& header, const BpgSequence& sequence);

} // namespace platform
