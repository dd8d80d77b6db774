#pragma once
// Turns decoded BPG planes into RGBA lines: chroma brought to full
// resolution, then YCbCr (BT.601, BT.709, BT.2020), YCgCo or GBR samples
// into 8-bit RGB, full or limited range.
//
//   platform::BpgColourConverter converter(clip.colourSpace, clip.limitedRange);
//   platform::UpsampleChromaLine(format, cbPlane, ..., y, width, cbLine);
//   converter.ConvertLine(luma, cbLine, crLine, alpha, width, rgba);
#include <cstdint>

namespace platform {

// One 8-bit plane of a decoded picture.
struct BpgPlane {
    const uint8_t* data = nullptr;
    int stride = 0;
    int width = 0, height = 0;
};

class BpgColourConverter {
public:
    BpgColourConverter(int colourSpace, bool limitedRange);

    // cb and cr at full resolution, or null for a grey picture; alpha null
    // gives opaque pixels.
    void ConvertLine(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, const uint8_t* alpha,
                     int width, uint8_t* rgba) const;

private:
    int lumaOffset = 0;    // subtracted from luma (16 in limited range)
    int chromaOffset = 128; // subtracted from cb and cr (GBR: as luma)
    int matrix[3][3] = {};  // R, G, B from (luma, cb, cr), 16.16 fixed point
};

// Line `y` of a chroma plane at the luma width: centred chroma (BPG's 4:2:0
// and 4:2:2) interpolated 3:1 from its two nearest samples, left-sited
// chroma (the "video" formats) between its neighbours, 4:4:4 copied.
void UpsampleChromaLine(int pixelFormat, const BpgPlane& plane, int y, int width, uint8_t* out);

} // namespace platform
