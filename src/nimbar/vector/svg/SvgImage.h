#pragma once
// A parsed SVG file: shapes made of paths of cubic Bezier segments in pixel
// units, with their paint and stroke settings, ids and classes.
//
//   std::string copy = text;                        // the reader cuts its text in place
//   SvgImage* image = SvgParse(copy.data(), 96.0f);  // null only when memory runs out
//   for (SvgShape* shape = image->shapes; shape; shape = shape->next) ...
//   SvgDelete(image);
//
// The reader never fails on malformed text: what it does not understand it
// skips, numbers that do not parse read as 0. It reads the subset drawing
// programs export for flat artwork (groups, paths, the basic shapes, linear and
// radial gradients, inline styles, transforms). Every coordinate it stores is
// finite. Reading a file through the engine's file system: SvgParseFile.h.
#include <cstdint>
#include <memory>
#include <vector>

// Colours are 32-bit values with red in the lowest byte, then green, blue and
// alpha in the highest byte.
enum SvgPaintKind : uint8_t {
    SvgPaintKind_None = 0,
    SvgPaintKind_Color = 1,
    SvgPaintKind_LinearGradient = 2,
    SvgPaintKind_RadialGradient = 3,
};

enum SvgSpread : uint8_t { SvgSpread_Pad = 0, SvgSpread_Reflect = 1, SvgSpread_Repeat = 2 };
enum SvgLineJoin : uint8_t { SvgLineJoin_Miter = 0, SvgLineJoin_Round = 1, SvgLineJoin_Bevel = 2 };
enum SvgLineCap : uint8_t { SvgLineCap_Butt = 0, SvgLineCap_Round = 1, SvgLineCap_Square = 2 };
enum SvgFillRule : uint8_t { SvgFillRule_NonZero = 0, SvgFillRule_EvenOdd = 1 };
enum SvgShapeFlags : uint8_t { SvgShapeFlags_Visible = 1 };

constexpr int kSvgIdSize = 64;    // 63 characters and the terminating zero
constexpr int kSvgClassSize = 20; // 19 characters and the terminating zero
constexpr int kSvgMaxDashes = 8;

struct SvgGradientStop {
    uint32_t color = 0;
    float offset = 0.0f;
};

struct SvgGradient {
    float xform[6] = {1, 0, 0, 1, 0, 0}; // from paint space to gradient space
    uint8_t spread = SvgSpread_Pad;
    float fx = 0.0f, fy = 0.0f;          // focal point (radial)
    std::vector<SvgGradientStop> stops;  // ascending by offset
};

struct SvgPaint {
    uint8_t type = SvgPaintKind_None;
    uint32_t color = 0;                    // kind colour
    std::unique_ptr<SvgGradient> gradient; // kinds linear and radial
};

struct SvgPoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct SvgPath {
    char id[kSvgIdSize] = {};
    std::vector<SvgPoint> points; // a start point, then control, control, end per cubic segment
    uint8_t closed = 0;
    float bounds[4] = {};         // min x, min y, max x, max y of the curve itself
    SvgPath* next = nullptr;

    int PointCount() const { return static_cast<int>(points.size()); }
    int SegmentCount() const { return points.empty() ? 0 : (PointCount() - 1) / 3; }
};

struct SvgShapeGroup; // the shape groups of nanoSVGBase

struct SvgShape {
    char id[kSvgIdSize] = {};
    char className[kSvgClassSize] = {};
    SvgPaint fill;
    SvgPaint stroke;
    float opacity = 1.0f;
    float strokeWidth = 0.0f;
    float strokeDashOffset = 0.0f;
    float strokeDashArray[kSvgMaxDashes] = {};
    uint8_t strokeDashCount = 0;
    uint8_t strokeLineJoin = SvgLineJoin_Miter;
    uint8_t strokeLineCap = SvgLineCap_Butt;
    float miterLimit = 4.0f;
    uint8_t fillRule = SvgFillRule_NonZero;
    uint8_t flags = 0;
    float bounds[4] = {};
    // The lists below are owned by the image and freed by SvgDelete one element
    // at a time: artwork holds hundreds of thousands of them, more than a chain
    // of destructors can recurse through.
    SvgPath* paths = nullptr;
    SvgShape* next = nullptr;
    SvgShapeGroup* group = nullptr; // set by nanoSVGBase's grouping, null after parsing
};

struct SvgImage {
    float width = 0.0f;  // pixels, after view-box scaling
    float height = 0.0f;
    SvgShape* shapes = nullptr; // in document order
};

// Parses `text` (zero-terminated, cut in place with zero bytes, so hand in a
// private copy). Lengths with physical units are converted at `dpi`. Returns
// null only when memory runs out.
SvgImage* SvgParse(char* text, float dpi);
// Frees every shape, path and gradient, then the image; null is accepted.
void SvgDelete(SvgImage* image);
