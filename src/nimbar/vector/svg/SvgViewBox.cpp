// The svg element's size and view box, and the scaling of the finished image
// into it.
#include "nimbar/vector/svg/SvgParser.h"

#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool IsViewBoxSeparator(char c) { return SvgIsSpace(c) || c == ',' || c == '%'; }

// Up to four numbers; reading stops at the first missing one. False when the
// box is incomplete or not finite, which leaves it as if absent.
bool ParseViewBox(const char* s, float* box) {
    // On failure `box` may be partly filled, so it must be read only after a true result.
    for (int i = 0; i < 4; ++i) {
        while (IsViewBoxSeparator(*s)) ++s;
        if (!SvgIsNumberStart(*s)) return false;
        box[i] = SvgParseNumber(s);
        if (!std::isfinite(box[i])) return false;
    }
    return true;
}

// Sets `alignType` to 0 for stretching each axis on its own, 1 for fitting the whole view in, or 2
// for covering the image. The words are searched for anywhere in the value, and an axis that is
// not mentioned keeps its alignment.
void ParseAspectRatio(SvgParser& p, const char* value) {
    if (std::strstr(value, "none")) {
        p.alignType = 0;
        return;
    }
    if (std::strstr(value, "xMin")) p.alignX = 0;
    else if (std::strstr(value, "xMid")) p.alignX = 1;
    else if (std::strstr(value, "xMax")) p.alignX = 2;
    if (std::strstr(value, "yMin")) p.alignY = 0;
    else if (std::strstr(value, "yMid")) p.alignY = 1;
    else if (std::strstr(value, "yMax")) p.alignY = 2;
    p.alignType = std::strstr(value, "slice") ? 2 : 1;
}

// The share of the free space that goes before the drawing.
float AlignFactor(int align) { return align == 0 ? 0.0f : (align == 1 ? 0.5f : 1.0f); }

// Brings a stroke length into pixels; what the scaling made infinite is 0.
float ScaleLength(float value, float scale) {
    const float scaled = value * scale;
    return std::isfinite(scaled) ? scaled : 0.0f;
}

// The shift comes before the scale, so `tx` and `ty` are in view units. When this returns false
// some points are already changed, and the caller has to drop the path.
bool ScalePoints(SvgPath& path, float tx, float ty, float sx, float sy) {
    for (SvgPoint& p : path.points) {
        p.x = (p.x + tx) * sx;
        p.y = (p.y + ty) * sy;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    // A negative scale would swap minimum and maximum, so then the box is measured again from the
    // points.
    if (sx >= 0.0f && sy >= 0.0f) {
        // Extremes stay extremes under a scale that keeps the axes' direction.
        float* b = path.bounds;
        b[0] = (b[0] + tx) * sx, b[1] = (b[1] + ty) * sy, b[2] = (b[2] + tx) * sx, b[3] = (b[3] + ty) * sy;
        if (std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3])) return true;
    }
    SvgCurveBounds(path.points.data(), path.PointCount(), path.bounds);
    return true;
}

void ScaleGradient(SvgPaint& paint, float tx, float ty, float sx, float sy) {
    if (!paint.gradient) return;
    // A transform adds its shift after scaling, while the points are shifted first, so the shift
    // is scaled here: with tx = 5 and sx = 2, x = 1 gives 12 both ways.
    SvgTransform scale = {sx, 0, 0, sy, tx * sx, ty * sy};
    SvgTransform t;
    std::memcpy(t, paint.gradient->xform, sizeof(t));
    SvgTransformThen(t, scale);
    // From here on the matrix leads from image pixels back to the gradient, the reverse of what it
    // held before. Running this twice on one paint would therefore spoil it.
    SvgInverse(paint.gradient->xform, t);
}

} // namespace

void SvgParser::ParseSvg(const char** list) {
    for (int i = 0; list[i]; i += 2) {
        const char* name = list[i];
        const char* value = list[i + 1];
        if (ApplyAttribute(name, value)) continue;
        if (Is(name, "style")) {
            ApplyStyle(const_cast<char*>(value));
        } else if (Is(name, "width") || Is(name, "height")) {
            const char* s = value;
            // With a reference length of 0, a percentage such as "100%" reads as 0, which
            // ScaleToViewBox treats as an absent size.
            const float length = ConvertToPixels(SvgParseCoordinate(s), 0.0f, 0.0f);
            // A size out of range reads as absent.
            if (std::isfinite(length)) (Is(name, "width") ? imageWidth : imageHeight) = length;
        } else if (Is(name, "viewBox")) {
            float box[4];
            if (ParseViewBox(value, box)) viewMinX = box[0], viewMinY = box[1], viewWidth = box[2], viewHeight = box[3];
        } else if (Is(name, "preserveAspectRatio")) {
            ParseAspectRatio(*this, value);
        }
    }
}

// Works on the finished list of shapes, because their bounds stand in for a size that was not
// given. The view takes the image size or else the drawing's extent, and only then does the image
// fall back on the view; a view of 100 by 50 without an image size gives a 100 by 50 image at
// scale 1.
void SvgParser::ScaleToViewBox() {
    float bounds[4] = {};
    bool first = true;
    for (const SvgShape* shape = image->shapes; shape; shape = shape->next, first = false) {
        SvgUnionBounds(bounds, shape->bounds, first);
    }
    if (viewWidth == 0.0f) {
        if (imageWidth > 0.0f) {
            viewWidth = imageWidth;
        } else {
            // The origin moves along with the width, so the drawing begins at the image's edge.
            viewMinX = bounds[0];
            viewWidth = bounds[2] - bounds[0];
        }
    }
    if (viewHeight == 0.0f) {
        if (imageHeight > 0.0f) {
            viewHeight = imageHeight;
        } else {
            viewMinY = bounds[1];
            viewHeight = bounds[3] - bounds[1];
        }
    }
    if (imageWidth == 0.0f) imageWidth = viewWidth;
    if (imageHeight == 0.0f) imageHeight = viewHeight;

    float tx = -viewMinX, ty = -viewMinY;
    float sx = viewWidth > 0.0f ? imageWidth / viewWidth : 0.0f;
    float sy = viewHeight > 0.0f ? imageHeight / viewHeight : 0.0f;
    if (alignType != 0) {
        // The smaller scale keeps the whole view visible, the larger one leaves no gap.
        const float s = alignType == 1 ? std::fmin(sx, sy) : std::fmax(sx, sy);
        sx = sy = s;
        // With no scale there is nothing to centre (and the shift would divide by 0).
        if (s != 0.0f) {
            // The free space is in image pixels but the shift is applied before scaling, hence the
            // division. A view of 100 by 100 in an image of 200 by 100 has s = 1 and 100 pixels
            // free, so centring adds 50.
            tx += (imageWidth - viewWidth * s) * AlignFactor(alignX) / s;
            ty += (imageHeight - viewHeight * s) * AlignFactor(alignY) / s;
        }
    }
    image->width = std::isfinite(imageWidth) ? imageWidth : 0.0f;
    image->height = std::isfinite(imageHeight) ? imageHeight : 0.0f;
    const float averageScale = (sx + sy) / 2.0f;
    // `link` is the pointer that leads to the current shape, so the head of the list is removed
    // like any other entry.
    SvgShape** link = &image->shapes;
    // The tail itself may be removed, so it is found again among the shapes that stay.
    lastShape = nullptr;
    while (SvgShape* shape = *link) {
        ScaleShape(*shape, tx, ty, sx, sy, averageScale);
        if (!shape->paths) {
            // Scaling pushed every path out of range.
            *link = shape->next;
            delete shape;
            continue;
        }
        lastShape = shape;
        link = &shape->next;
    }
}

// Scales the paths first and unlinks those that leave the float range; the shape's box is rebuilt
// from the rest. If none remain, `paths` is null, which tells the caller to delete the shape.
void SvgParser::ScaleShape(SvgShape& shape, float tx, float ty, float sx, float sy, float averageScale) {
    SvgPath** link = &shape.paths;
    bool first = true;
    while (SvgPath* path = *link) {
        if (!ScalePoints(*path, tx, ty, sx, sy)) {
            *link = path->next;
            delete path;
            continue;
        }
        SvgUnionBounds(shape.bounds, path->bounds, first);
        first = false;
        link = &path->next;
    }
    ScaleGradient(shape.fill, tx, ty, sx, sy);
    ScaleGradient(shape.stroke, tx, ty, sx, sy);
    // Lengths along a stroke have no axis, so they use the mean of both scales.
    shape.strokeWidth = ScaleLength(shape.strokeWidth, averageScale);
    shape.strokeDashOffset = ScaleLength(shape.strokeDashOffset, averageScale);
    for (int i = 0; i < shape.strokeDashCount; ++i) {
        shape.strokeDashArray[i] = ScaleLength(shape.strokeDashArray[i], averageScale);
    }
}
