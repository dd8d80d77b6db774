// The basic shapes as paths, and the paths and shapes an element creates.
#include "nimbar/vector/svg/SvgParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Control length of a cubic quarter circle of radius 1, and its complement
// (how far the controls of a rounded corner lie short of the corner).
constexpr float kKappa90 = 0.5522848f;
constexpr float kKappaShort = 0.44771522f;

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The box is min x, min y, max x, max y and can only grow here, so it must already hold a real
// point or box.
void ExpandBounds(float* bounds, float x, float y) {
    bounds[0] = std::min(bounds[0], x);
    bounds[1] = std::min(bounds[1], y);
    bounds[2] = std::max(bounds[2], x);
    bounds[3] = std::max(bounds[3], y);
}

double EvaluateCubic(double t, double p0, double p1, double p2, double p3) {
    const double it = 1.0 - t;
    return it * it * it * p0 + 3.0 * it * it * t * p1 + 3.0 * it * t * t * p2 + t * t * t * p3;
}

// Extremes of one axis of a cubic segment: its end points and where its
// derivative is zero inside the segment.
void AxisExtremes(double p0, double p1, double p2, double p3, float& low, float& high) {
    // The curve passes through its end points but in general not through its controls, so the
    // range starts from the ends alone.
    low = static_cast<float>(std::min(p0, p3));
    high = static_cast<float>(std::max(p0, p3));
    // The derivative in power form, a t² + b t + c, whose roots are the candidates for a turning
    // point.
    const double a = -3.0 * p0 + 9.0 * p1 - 9.0 * p2 + 3.0 * p3;
    const double b = 6.0 * p0 - 12.0 * p1 + 6.0 * p2;
    const double c = 3.0 * p1 - 3.0 * p0;
    double roots[2];
    int count = 0;
    // Dividing by a vanishing `a` would blow up, so the derivative is solved as a line instead.
    // For 0, 1, 1, 0 it gives a = 0, b = -6, c = 3, so t = 0.5, where the curve reaches 0.75, well
    // short of its controls at 1. When `b` vanishes too, the axis has no turning point.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) roots[count++] = -c / b;
    } else {
        const double discriminant = b * b - 4.0 * c * a;
        if (discriminant >= 0.0) {
            const double root = std::sqrt(discriminant);
            roots[count++] = (-b + root) / (2.0 * a);
            roots[count++] = (-b - root) / (2.0 * a);
        }
    }
    for (int i = 0; i < count; ++i) {
        // Roots at 0 or 1 are the end points, already counted; roots outside belong to the curve's
        // extension beyond the segment.
        if (roots[i] > 0.0 && roots[i] < 1.0) {
            const float v = static_cast<float>(EvaluateCubic(roots[i], p0, p1, p2, p3));
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
}

} // namespace

// Takes a chain of cubics that share their ends: one start point, then three points per segment,
// so 4 points are one segment and 7 are two. Points left over after the last whole segment do not
// count, and a chain of fewer than 4 points gives the empty box at its first point.
void SvgCurveBounds(const SvgPoint* points, int count, float* bounds) {
    if (count <= 0) {
        std::fill(bounds, bounds + 4, 0.0f);
        return;
    }
    bounds[0] = bounds[2] = points[0].x;
    bounds[1] = bounds[3] = points[0].y;
    for (int i = 0; i + 3 < count; i += 3) {
        const SvgPoint* p = points + i;
        float low, high;
        AxisExtremes(p[0].x, p[1].x, p[2].x, p[3].x, low, high);
        bounds[0] = std::min(bounds[0], low);
        bounds[2] = std::max(bounds[2], high);
        AxisExtremes(p[0].y, p[1].y, p[2].y, p[3].y, low, high);
        bounds[1] = std::min(bounds[1], low);
        bounds[3] = std::max(bounds[3], high);
    }
}

// The first box is copied, not merged, so `bounds` needs no start value. Merging into a zeroed box
// would pull the origin in: a shape spanning 10 to 20 would come out as 0 to 20.
void SvgUnionBounds(float* bounds, const float* other, bool first) {
    if (first) {
        std::copy(other, other + 4, bounds);
        return;
    }
    ExpandBounds(bounds, other[0], other[1]);
    ExpandBounds(bounds, other[2], other[3]);
}

// Turns the points gathered since ResetPath into a path of the current element. The points are
// stored already transformed by the top record, so later steps work in the coordinates of the
// whole image.
void SvgParser::AddPath(bool closed) {
    if (points.empty()) return;
    // Short paths only survive as markers of an element with an id.
    if (points.size() < 4 && Top().id[0] == 0) return;
    // The closing line is added before the transform, while all points are still in the element's
    // own coordinates.
    if (closed) LineTo(points[0].x, points[0].y);
    auto path = std::make_unique<SvgPath>();
    std::memcpy(path->id, Top().id, sizeof(path->id));
    path->closed = closed ? 1 : 0;
    path->points.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        SvgPoint& p = path->points[i];
        SvgApply(Top().xform, points[i].x, points[i].y, p.x, p.y);
        // A point out of range would poison every bound and fit built on it.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    }
    SvgCurveBounds(path->points.data(), path->PointCount(), path->bounds);
    // Linking in front reverses the order of creation. From here the raw list owns the path, until
    // AddShape hands it to a shape or deletes it.
    path->next = elementPaths;
    elementPaths = path.release();
}

// Bounds in the element's own coordinates, which the gradients are created from. The stored points
// are taken back through the inverse transform and measured anew, because turning a finished box
// back would give a looser one. If the transform has no inverse, SvgInverse yields the identity
// and the result is the box of the stored points. An empty list leaves `bounds` untouched.
void SvgParser::ShapeLocalBounds(const SvgPath* paths, float* bounds) const {
    SvgTransform inverse;
    SvgInverse(inverse, attributes[attributeHead].xform);
    std::vector<SvgPoint> local;
    bool first = true;
    for (const SvgPath* path = paths; path; path = path->next) {
        local.resize(path->points.size());
        for (size_t i = 0; i < local.size(); ++i) {
            SvgApply(inverse, path->points[i].x, path->points[i].y, local[i].x, local[i].y);
        }
        float pathBounds[4];
        SvgCurveBounds(local.data(), static_cast<int>(local.size()), pathBounds);
        SvgUnionBounds(bounds, pathBounds, first);
        first = false;
    }
}

namespace {

// A paint of the top record: none, a colour with its opacity in the top byte, or a gradient.
void SetPaint(SvgPaint& paint, uint8_t kind, uint32_t color, float opacity, std::unique_ptr<SvgGradient> gradient,
              uint8_t gradientType) {
    if (kind == 1) {
        paint.type = SvgPaintKind_Color;
        // The product is cut, not rounded: opacity 0.5 gives 127, so the top byte is 0x7F. The OR
        // relies on a colour whose top byte is 0 and on an opacity from 0 to 1.
        paint.color = color | (static_cast<uint32_t>(opacity * 255.0f) << 24);
    } else if (kind == 2 && gradient) {
        paint.type = gradientType;
        paint.gradient = std::move(gradient);
    }
}

} // namespace

// Makes one shape of all paths gathered for the element, with the style of the top record. On each
// way out `elementPaths` is null, so the next element starts with an empty list.
void SvgParser::AddShape() {
    if (!elementPaths) return;
    if (shapeCount >= kSvgMaxShapes) {
        ReachLimit(SvgLimit_Shapes, "shapes");
        // No shape will take over these paths, so they are freed here; the pointer must be cleared
        // as well, or the next AddPath would link to freed memory.
        DeletePaths(elementPaths);
        elementPaths = nullptr;
        return;
    }
    const SvgAttributes& attr = Top();
    auto shape = std::make_unique<SvgShape>();
    std::memcpy(shape->id, attr.id, sizeof(shape->id));
    std::memcpy(shape->className, attr.className, sizeof(shape->className));
    const SvgTransform& t = attr.xform;
    // A stroke has one width and cannot follow unequal scales, so it takes the mean of the two
    // axes: a scale of 2 by 4 turns width 1 into 3. A pure rotation gives 1 and leaves widths
    // alone.
    const float scale = (std::sqrt(t[0] * t[0] + t[2] * t[2]) + std::sqrt(t[1] * t[1] + t[3] * t[3])) / 2.0f;
    shape->opacity = attr.opacity;
    shape->strokeWidth = attr.strokeWidth * scale;
    shape->strokeDashOffset = attr.strokeDashOffset * scale;
    shape->strokeDashCount = static_cast<uint8_t>(attr.strokeDashCount);
    for (int i = 0; i < attr.strokeDashCount; ++i) shape->strokeDashArray[i] = attr.strokeDashArray[i] * scale;
    shape->strokeLineJoin = attr.strokeLineJoin;
    shape->strokeLineCap = attr.strokeLineCap;
    shape->miterLimit = attr.miterLimit;
    shape->fillRule = attr.fillRule;
    shape->flags = attr.visible ? SvgShapeFlags_Visible : 0;

    bool first = true;
    // The path boxes are in transformed coordinates already, so they are simply joined.
    for (const SvgPath* path = elementPaths; path; path = path->next, first = false) {
        SvgUnionBounds(shape->bounds, path->bounds, first);
    }
    float localBounds[4] = {};
    // Fill and stroke share this box, and it is worked out only when one of them is a gradient,
    // since it visits each point again. It has to happen while `elementPaths` still holds the
    // list.
    if (attr.hasFill == 2 || attr.hasStroke == 2) ShapeLocalBounds(elementPaths, localBounds);
    uint8_t type = 0;
    std::unique_ptr<SvgGradient> gradient;
    if (attr.hasFill == 2) gradient = CreateGradient(attr.fillGradient, localBounds, type);
    SetPaint(shape->fill, attr.hasFill, attr.fillColor, attr.fillOpacity, std::move(gradient), type);
    gradient.reset();
    if (attr.hasStroke == 2) gradient = CreateGradient(attr.strokeGradient, localBounds, type);
    SetPaint(shape->stroke, attr.hasStroke, attr.strokeColor, attr.strokeOpacity, std::move(gradient), type);

    // The shape now owns the list.
    shape->paths = elementPaths;
    elementPaths = nullptr;
    SvgShape* added = shape.release();
    // Shapes are appended, unlike paths, so the image keeps them in the order they were created.
    if (lastShape) lastShape->next = added;
    else image->shapes = added;
    lastShape = added;
    ++shapeCount;
}

namespace {

// The value of attribute `name` as a coordinate; false when it is missing.
bool FindCoordinate(const char** list, const char* name, SvgCoordinate& c) {
    for (int i = 0; list[i]; i += 2) {
        if (Is(list[i], name)) {
            // Parsing advances its pointer, so it gets a copy and the list stays as it was.
            const char* s = list[i + 1];
            c = SvgParseCoordinate(s);
            return true;
        }
    }
    return false;
}

} // namespace

// The axis decides what a percentage refers to. Positions start at the view's origin, sizes do
// not: with a view from 10 and 200 wide, x="50%" is 110 but width="50%" is 100. `missing` is
// returned as it is, without conversion.
float SvgParser::ReadLength(const char** list, const char* name, LengthAxis axis, float missing) const {
    SvgCoordinate c;
    if (!FindCoordinate(list, name, c)) return missing;
    switch (axis) {
    case LengthAxis::X: return ConvertToPixels(c, viewMinX, viewWidth);
    case LengthAxis::Y: return ConvertToPixels(c, viewMinY, viewHeight);
    case LengthAxis::Width: return ConvertToPixels(c, 0.0f, viewWidth);
    case LengthAxis::Height: return ConvertToPixels(c, 0.0f, viewHeight);
    default: return ConvertToPixels(c, 0.0f, ActualLength());
    }
}

void SvgParser::ParseRect(const char** list) {
    ApplyAttributes(list);
    const float x = ReadLength(list, "x", LengthAxis::X, 0.0f);
    const float y = ReadLength(list, "y", LengthAxis::Y, 0.0f);
    const float w = ReadLength(list, "width", LengthAxis::Width, 0.0f);
    const float h = ReadLength(list, "height", LengthAxis::Height, 0.0f);
    // Missing radii read as -1, so that they take the other one.
    SvgCoordinate c;
    float rx = FindCoordinate(list, "rx", c) ? std::fabs(ConvertToPixels(c, 0.0f, viewWidth)) : -1.0f;
    float ry = FindCoordinate(list, "ry", c) ? std::fabs(ConvertToPixels(c, 0.0f, viewHeight)) : -1.0f;
    // A single positive radius serves both axes. If the only one given is 0, the other stays -1
    // and the clamp below makes it 0, which means square corners.
    if (rx < 0.0f && ry > 0.0f) rx = ry;
    if (ry < 0.0f && rx > 0.0f) ry = rx;
    // A radius ends at half the side, where the two corners meet: rx = 30 on a width of 40 becomes
    // 20, and the straight top edge shrinks to nothing.
    rx = std::min(std::max(rx, 0.0f), w / 2.0f);
    ry = std::min(std::max(ry, 0.0f), h / 2.0f);
    if (w == 0.0f || h == 0.0f) return;
    ResetPath();
    // A corner without extent on either axis has no curve, so plain lines do.
    if (rx < 0.00001f || ry < 0.0001f) {
        MoveTo(x, y);
        LineTo(x + w, y);
        LineTo(x + w, y + h);
        LineTo(x, y + h);
    } else {
        // The outline starts after the top left corner and alternates edges with corners. For rx =
        // 10 the controls lie 4.48 short of the corner, which is 5.52 from the start of the arc.
        const float kx = rx * kKappaShort, ky = ry * kKappaShort;
        MoveTo(x + rx, y);
        LineTo(x + w - rx, y);
        CubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
        LineTo(x + w, y + h - ry);
        CubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
        LineTo(x + rx, y + h);
        CubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
        LineTo(x, y + ry);
        CubicTo(x, y + ky, x + kx, y, x + rx, y);
    }
    AddPath(true);
    AddShape();
}

// Four quarter arcs, starting and ending at the rightmost point. Each control lies on the tangent
// of its end point, so the arcs join without a kink. Both callers pass positive radii only.
void SvgParser::AddEllipsePath(float cx, float cy, float rx, float ry) {
    const float kx = rx * kKappa90, ky = ry * kKappa90;
    ResetPath();
    MoveTo(cx + rx, cy);
    CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
    CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
    CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
    AddPath(true);
    AddShape();
}

void SvgParser::ParseCircle(const char** list) {
    ApplyAttributes(list);
    const float cx = ReadLength(list, "cx", LengthAxis::X, 0.0f);
    const float cy = ReadLength(list, "cy", LengthAxis::Y, 0.0f);
    const float r = std::fabs(ReadLength(list, "r", LengthAxis::Diagonal, 0.0f));
    if (r > 0.0f) AddEllipsePath(cx, cy, r, r);
}

void SvgParser::ParseEllipse(const char** list) {
    ApplyAttributes(list);
    const float cx = ReadLength(list, "cx", LengthAxis::X, 0.0f);
    const float cy = ReadLength(list, "cy", LengthAxis::Y, 0.0f);
    const float rx = ReadLength(list, "rx", LengthAxis::Width, 0.0f);
    const float ry = ReadLength(list, "ry", LengthAxis::Height, 0.0f);
    if (rx > 0.0f && ry > 0.0f) AddEllipsePath(cx, cy, rx, ry);
}

// The path stays open, so no line runs back to the start.
void SvgParser::ParseLine(const char** list) {
    ApplyAttributes(list);
    ResetPath();
    MoveTo(ReadLength(list, "x1", LengthAxis::X, 0.0f), ReadLength(list, "y1", LengthAxis::Y, 0.0f));
    LineTo(ReadLength(list, "x2", LengthAxis::X, 0.0f), ReadLength(list, "y2", LengthAxis::Y, 0.0f));
    AddPath(false);
    AddShape();
}

void SvgParser::ParsePoly(const char** list, bool closeFlag) {
    ApplyAttributes(list);
    ResetPath();
    for (int i = 0; list[i]; i += 2) {
        if (!Is(list[i], "points")) continue;
        const char* s = list[i + 1];
        float pair[2];
        int n = 0;
        // Coordinates are taken in pairs and a last one without a partner is dropped: "0,0 10,0 5"
        // gives two points.
        while (*s) {
            if (SvgIsSpace(*s) || *s == ',') {
                ++s;
                continue;
            }
            // A character that starts no number reads as a 0.
            if (SvgIsNumberStart(*s)) pair[n++] = SvgParseNumber(s);
            else pair[n++] = 0.0f, ++s;
            if (n < 2) continue;
            // ResetPath ran before the loop, so an empty list marks the first pair.
            if (points.empty()) MoveTo(pair[0], pair[1]);
            else LineTo(pair[0], pair[1]);
            n = 0;
        }
    }
    AddPath(closeFlag);
    AddShape();
}
