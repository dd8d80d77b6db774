#pragma once
// The SVG reader's state for one parse (SvgImage.h is its public face). The
// text is scanned once and cut in place; the element handlers below build
// paths and shapes straight into the image.
//
// Hostile files are bounded by the limits below: each logs one line the first
// time a parse reaches it, and what lies beyond is skipped. Ids are found
// through hash indexes and reference chains resolved once, so the work stays
// linear in the size of the text.
#include "nimbar/vector/svg/SvgImage.h"
#include "nimbar/vector/svg/SvgValueSyntax.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

constexpr int kSvgMaxAttributeRecords = 128; // attribute stack depth; deeper groups share the last
constexpr int kSvgMaxElementAttributes = 127;
constexpr int kSvgMaxShapes = 1 << 18;
constexpr int kSvgMaxGradients = 1 << 12;
constexpr int kSvgMaxGradientStops = 256;
constexpr int kSvgMaxStyleChars = 511; // of each name and value of a "style" declaration

// The inherited style of an element: the first stack record holds the
// defaults, every group and drawing element works on a copy of its parent's.
struct SvgAttributes {
    char id[kSvgIdSize] = {};
    char className[kSvgClassSize] = {};
    SvgTransform xform = {1, 0, 0, 1, 0, 0};
    uint32_t fillColor = 0;
    uint32_t strokeColor = 0;
    float opacity = 1.0f;
    float fillOpacity = 1.0f;
    float strokeOpacity = 1.0f;
    char fillGradient[kSvgIdSize] = {};
    char strokeGradient[kSvgIdSize] = {};
    float strokeWidth = 1.0f;
    float strokeDashOffset = 0.0f;
    float strokeDashArray[kSvgMaxDashes] = {};
    int strokeDashCount = 0;
    uint8_t strokeLineJoin = SvgLineJoin_Miter;
    uint8_t strokeLineCap = SvgLineCap_Butt;
    float miterLimit = 4.0f;
    uint8_t fillRule = SvgFillRule_NonZero;
    float fontSize = 0.0f;
    uint32_t stopColor = 0;
    float stopOpacity = 1.0f;
    float stopOffset = 0.0f;
    uint8_t hasFill = 1;   // 0 none, 1 colour, 2 gradient
    uint8_t hasStroke = 0; // same codes
    uint8_t visible = 1;
};

enum SvgGradientUnits : uint8_t { SvgGradientUnits_User = 0, SvgGradientUnits_ObjectBox = 1 };

// A gradient element as read, resolved against a shape when a paint names it.
struct SvgGradientData {
    char id[kSvgIdSize] = {};
    char ref[kSvgIdSize] = {};
    uint8_t type = SvgPaintKind_LinearGradient;
    uint8_t units = SvgGradientUnits_ObjectBox;
    SvgTransform xform = {1, 0, 0, 1, 0, 0};
    uint8_t spread = SvgSpread_Pad;
    SvgCoordinate x1{0, SvgUnits_Percent}, y1{0, SvgUnits_Percent}, x2{100, SvgUnits_Percent}, y2{0, SvgUnits_Percent};
    SvgCoordinate cx{50, SvgUnits_Percent}, cy{50, SvgUnits_Percent}, r{50, SvgUnits_Percent};
    SvgCoordinate fx{0, SvgUnits_User}, fy{0, SvgUnits_User};
    std::vector<SvgGradientStop> stops; // in the order read until sorted
    bool stopsSorted = true;
    // The definition whose stops this one uses, worked out once per generation
    // of the definitions (see SvgParser::gradientGeneration).
    SvgGradientData* stopSource = nullptr;
    uint64_t stopSourceGeneration = 0;
    uint64_t visitMark = 0;
};

struct SvgParser {
    explicit SvgParser(float dpi);
    ~SvgParser();
    SvgParser(const SvgParser&) = delete;
    SvgParser& operator=(const SvgParser&) = delete;

    void Parse(char* text);
    // The image, scaled to its view box; the parser keeps nothing of it.
    SvgImage* TakeImage();

    // Element handling (SvgParser.cpp).
    void StartElement(const char* name, const char** attributes);
    void EndElement(const char* name);

    // Attributes (SvgAttributes.cpp).
    SvgAttributes& Top() { return attributes[attributeHead]; }
    bool PushAttributes();   // false (and nothing pushed) when the stack is full
    void PushDrawingAttributes();
    void PopAttributes();
    void ApplyAttributes(const char** attributes);
    bool ApplyAttribute(const char* name, const char* value);
    void ApplyStyle(char* style);
    void ParseDashArray(const char* value);
    float ConvertToPixels(SvgCoordinate c, float origin, float length) const;
    float ActualOriginX() const { return viewMinX; }
    float ActualOriginY() const { return viewMinY; }
    float ActualWidth() const { return viewWidth; }
    float ActualHeight() const { return viewHeight; }
    float ActualLength() const;

    // Path data, basic shapes and arcs (SvgPathData.cpp, SvgShapes.cpp).
    void ParsePath(const char** attributes);
    void ParsePathData(const char* d);
    void ParseRect(const char** attributes);
    void ParseCircle(const char** attributes);
    void ParseEllipse(const char** attributes);
    void ParseLine(const char** attributes);
    void ParsePoly(const char** attributes, bool closeFlag);
    enum class LengthAxis { X, Y, Width, Height, Diagonal };
    float ReadLength(const char** attributes, const char* name, LengthAxis axis, float missing) const;
    void AddEllipsePath(float cx, float cy, float rx, float ry);
    void ResetPath() { points.clear(); }
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void AddPath(bool closed);
    void AddShape();

    // Gradients (SvgGradients.cpp).
    void ParseGradient(const char** attributes, uint8_t type);
    void ParseGradientStop(const char** attributes);
    std::unique_ptr<SvgGradient> CreateGradient(const char* id, const float* localBounds, uint8_t& paintType);

    // The document's size (SvgViewBox.cpp).
    void ParseSvg(const char** attributes);
    void ScaleToViewBox();
    void ScaleShape(SvgShape& shape, float tx, float ty, float sx, float sy, float averageScale);

    // Logs `what` the first time a limit is reached in this parse.
    void ReachLimit(int limit, const char* what);

    SvgGradientData* FindGradient(const char* id);
    SvgGradientData* FindStopSource(SvgGradientData* start);
    void DeletePaths(SvgPath* list);
    void ShapeLocalBounds(const SvgPath* paths, float* bounds) const;

    // Stack of kSvgMaxAttributeRecords records and one spare, so that a
    // drawing element always works on a record of its own.
    std::array<SvgAttributes, kSvgMaxAttributeRecords + 1> attributes{};
    int attributeHead = 0;
    int refusedPushes = 0; // groups open on a full stack, whose ends pop nothing

    std::vector<SvgPoint> points; // the path under construction
    SvgPath* elementPaths = nullptr; // newest first
    SvgImage* image = nullptr; // freed with SvgDelete unless taken
    SvgShape* lastShape = nullptr;
    int shapeCount = 0;

    std::deque<SvgGradientData> gradients;  // in document order; the index finds the newest
    std::unordered_map<std::string_view, SvgGradientData*> gradientIndex;
    SvgGradientData* currentGradient = nullptr; // receives stops; null after a refused gradient
    // Grows whenever a definition or a first stop appears, so that resolved
    // reference chains are worked out again only after something changed.
    uint64_t gradientGeneration = 1;
    uint64_t visitCounter = 0;

    float viewMinX = 0.0f, viewMinY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    int alignX = 0, alignY = 0, alignType = 0;
    float imageWidth = 0.0f, imageHeight = 0.0f; // "width" and "height" of the svg element
    float dpi = 0.0f;
    bool defsFlag = false;

    uint32_t limitsLogged = 0; // one bit per limit
};

// Tight bounds of a path's cubic segments (a lone point bounds itself).
void SvgCurveBounds(const SvgPoint* points, int count, float* bounds);
// Grows `bounds` by `other`; the first call copies.
void SvgUnionBounds(float* bounds, const float* other, bool first);

enum SvgLimit : int {
    SvgLimit_AttributeRecords = 0,
    SvgLimit_ElementAttributes,
    SvgLimit_Shapes,
    SvgLimit_Gradients,
    SvgLimit_GradientStops,
};
