/*
 * Turns decoded picture planes into rows of RGBA bytes with integer arithmetic. The constructor
 * folds range expansion and the colour matrix into nine 16.16 factors and two offsets, which
 * ConvertLine then only reads. Chroma stored at half size goes through UpsampleChromaLine first,
 * once for cb and once for cr, because ConvertLine reads its planes at the same x.
 */
#include "platform/BpgColour.h"

#include "platform/BpgContainer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

int Fixed(double value) { return static_cast<int>(std::lround(value * 65536.0)); }

struct LumaWeights {
    double kr, kb;
};

LumaWeights WeightsOf(int colourSpace) {
    switch (colourSpace) {
    case BpgColourSpace_YCbCr709: return {0.2126, 0.0722};
    case BpgColourSpace_YCbCr2020: return {0.2627, 0.0593};
    default: return {0.299, 0.114};
    }
}

// Adding 32768, half of 1.0 in 16.16, rounds to nearest before the shift. The clamp takes sums
// outside the byte range: -0.6 is -39322, gives -1 after the shift and ends as 0.
uint8_t Clamp8(int fixed) { return static_cast<uint8_t>(std::clamp((fixed + 32768) >> 16, 0, 255)); }

} // namespace

BpgColourConverter::BpgColourConverter(int colourSpace, bool limitedRange) {
    // Limited range spans 16..235 for luma (and GBR), 16..240 for chroma.
    const double ys = limitedRange ? 255.0 / 219.0 : 1.0;
    const double cs = limitedRange ? 255.0 / 224.0 : 1.0;
    lumaOffset = limitedRange ? 16 : 0;
    double m[3][3] = {};
    if (colourSpace == BpgColourSpace_Rgb) {
        // GBR planes all span the luma range, so the 128 that centres signed chroma must not be
        // subtracted here.
        chromaOffset = lumaOffset;
        m[0][2] = ys; // R is in the cr plane
        m[1][0] = ys; // G in the luma plane
        m[2][1] = ys; // B in the cb plane
    } else if (colourSpace == BpgColourSpace_YCgCo) {
        // cb holds Cg, cr holds Co: t = Y - Cg; G = Y + Cg; B = t - Co; R = t + Co.
        const double rows[3][3] = {{ys, -cs, cs}, {ys, cs, 0.0}, {ys, -cs, -cs}};
        std::copy(&rows[0][0], &rows[0][0] + 9, &m[0][0]);
    } else {
        const LumaWeights w = WeightsOf(colourSpace);
        const double kg = 1.0 - w.kr - w.kb;
        const double rows[3][3] = {{ys, 0.0, 2.0 * (1.0 - w.kr) * cs},
                                   {ys, -2.0 * w.kb * (1.0 - w.kb) / kg * cs, -2.0 * w.kr * (1.0 - w.kr) / kg * cs},
                                   {ys, 2.0 * (1.0 - w.kb) * cs, 0.0}};
        std::copy(&rows[0][0], &rows[0][0] + 9, &m[0][0]);
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) matrix[i][j] = Fixed(m[i][j]);
    }
}

void BpgColourConverter::ConvertLine(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                                     const uint8_t* alpha, int width, uint8_t* rgba) const {
    for (int x = 0; x < width; ++x) {
        const int y = luma[x] - lumaOffset;
        const int u = cb ? cb[x] - chromaOffset : 0;
        const int v = cr ? cr[x] - chromaOffset : 0;
        uint8_t* out = rgba + 4 * x;
        if (!cb) { // grey: every channel from luma
            // Row 1 has the luma factor ys in every colour space. Rows 0 and 2 have 0 there for
            // RGB, so using them would turn a grey RGB picture black.
            out[0] = out[1] = out[2] = Clamp8(matrix[1][0] * y);
        } else {
            for (int c = 0; c < 3; ++c) out[c] = Clamp8(matrix[c][0] * y + matrix[c][1] * u + matrix[c][2] * v);
        }
        out[3] = alpha ? alpha[x] : 255;
    }
}

void UpsampleChromaLine(int pixelFormat, const BpgPlane& plane, int y, int width, uint8_t* out) {
    const bool halfWidth = pixelFormat != BpgPixelFormat_444;
    const bool halfHeight = pixelFormat == BpgPixelFormat_420 || pixelFormat == BpgPixelFormat_420Video;
    const bool centred = pixelFormat == BpgPixelFormat_420 || pixelFormat == BpgPixelFormat_422;
    const int lastRow = plane.height - 1, lastColumn = plane.width - 1;
    // Vertically (4:2:0 only, centred in both kinds): the nearest chroma row
    // weighs 3, the next nearest 1.
    const int nearRow = std::min(halfHeight ? y >> 1 : y, lastRow);
    // An odd y lies nearer the chroma row below, an even one nearer the row above: y 5 pairs row 2
    // with row 3, y 4 pairs row 2 with row 1. At the top and bottom the clamp repeats the edge
    // row.
    const int farRow = !halfHeight ? nearRow : std::clamp((y & 1) ? nearRow + 1 : nearRow - 1, 0, lastRow);
    const uint8_t* nearLine = plane.data + static_cast<ptrdiff_t>(nearRow) * plane.stride;
    const uint8_t* farLine = plane.data + static_cast<ptrdiff_t>(farRow) * plane.stride;
    auto column = [&](int cx) {
        cx = std::clamp(cx, 0, lastColumn);
        return 3 * nearLine[cx] + farLine[cx]; // four times the sample
    };
    for (int x = 0; x < width; ++x) {
        int sum16 = 0;
        if (!halfWidth) {
            sum16 = 4 * column(x);
        } else if (centred) {
            const int near = x >> 1;
            sum16 = 3 * column(near) + column((x & 1) ? near + 1 : near - 1);
        } else {
            const int left = x >> 1;
            sum16 = (x & 1) ? 2 * column(left) + 2 * column(left + 1) : 4 * column(left);
        }
        // Row and column weights each add up to 4, so sum16 is 16 times the sample and the 8
        // rounds it. With 100 in the near row and 60 in the far one, column gives 360, sum16 is
        // 1440 and the result 90.
        out[x] = static_cast<uint8_t>((sum16 + 8) >> 4);
    }
}

} // namespace platform
