// Gradient definitions ("linearGradient", "radialGradient", "stop") and their
// resolution when a shape's paint names one.
#include "nimbar/vector/svg/SvgParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Copies up to maxChars characters and then writes the terminator at target[n], so a longer source
// is cut short and an empty one leaves an empty string. maxChars must stay at or below N - 1, or
// the terminator lands past the array.
template <size_t N>
void CopyCut(char (&target)[N], const char* source, size_t maxChars = N - 1) {
    size_t n = 0;
    for (; n < maxChars && source[n]; ++n) target[n] = source[n];
    target[n] = 0;
}

struct CoordinateAttribute {
    const char* name;
    SvgCoordinate SvgGradientData::*field;
};
constexpr CoordinateAttribute kCoordinates[] = {
    {"cx", &SvgGradientData::cx}, {"cy", &SvgGradientData::cy}, {"r", &SvgGradientData::r},
    {"fx", &SvgGradientData::fx}, {"fy", &SvgGradientData::fy}, {"x1", &SvgGradientData::x1},
    {"y1", &SvgGradientData::y1}, {"x2", &SvgGradientData::x2}, {"y2", &SvgGradientData::y2},
};

// Reads one attribute of a gradient element; false for the others.
bool ParseGradientAttribute(SvgGradientData& g, const char* name, const char* value) {
    if (Is(name, "id")) {
        CopyCut(g.id, value);
    } else if (Is(name, "gradientUnits")) {
        // Any value other than "objectBoundingBox" counts as user space. Without the attribute the
        // object box default of SvgGradientData stays.
        g.units = Is(value, "objectBoundingBox") ? SvgGradientUnits_ObjectBox : SvgGradientUnits_User;
    } else if (Is(name, "gradientTransform")) {
        SvgParseTransform(g.xform, value);
    } else if (Is(name, "spreadMethod")) {
        // An unknown spread method leaves g.spread as it was.
        if (Is(value, "pad")) g.spread = SvgSpread_Pad;
        else if (Is(value, "reflect")) g.spread = SvgSpread_Reflect;
        else if (Is(value, "repeat")) g.spread = SvgSpread_Repeat;
    } else if (Is(name, "xlink:href")) {
        // The id less its first character, normally "#".
        if (*value) CopyCut(g.ref, value + 1, kSvgIdSize - 2);
    } else {
        for (const CoordinateAttribute& attribute : kCoordinates) {
            if (!Is(name, attribute.name)) continue;
            const char* s = value;
            g.*attribute.field = SvgParseCoordinate(s);
            return true;
        }
        return false;
    }
    return true;
}

} // namespace

void SvgParser::ParseGradient(const char** list, uint8_t type) {
    if (gradients.size() >= static_cast<size_t>(kSvgMaxGradients)) {
        ReachLimit(SvgLimit_Gradients, "gradients");
        currentGradient = nullptr; // its stops are skipped with it
        return;
    }
    // The index and the cached stop sources hold pointers into this container. A deque keeps its
    // elements in place when it grows at the end; a vector would move them and leave those
    // pointers dangling.
    SvgGradientData& g = gradients.emplace_back();
    g.type = type;
    for (int i = 0; list[i]; i += 2) {
        if (ParseGradientAttribute(g, list[i], list[i + 1])) continue;
        // The cast is sound because the values point into the writable text that the tag was cut
        // from.
        if (Is(list[i], "style")) ApplyStyle(const_cast<char*>(list[i + 1]));
        else ApplyAttribute(list[i], list[i + 1]);
    }
    // The newest definition of an id wins.
    gradientIndex.insert_or_assign(std::string_view(g.id), &g);
    currentGradient = &g;
    // A new definition may replace one that a resolved chain went through, so every cached stop
    // source goes stale here.
    ++gradientGeneration;
}

void SvgParser::ParseGradientStop(const char** list) {
    SvgAttributes& attr = Top();
    // A stop pushes no attribute record, so the values the previous stop left in the top record
    // are reset before its own are applied.
    attr.stopColor = 0;
    attr.stopOpacity = 1.0f;
    attr.stopOffset = 0.0f;
    ApplyAttributes(list);
    if (!currentGradient) return;
    std::vector<SvgGradientStop>& stops = currentGradient->stops;
    if (stops.size() >= static_cast<size_t>(kSvgMaxGradientStops)) {
        ReachLimit(SvgLimit_GradientStops, "stops in one gradient");
        return;
    }
    // The fraction is dropped: opacity 0.5 gives 127.5, stored as 127. With red 0x000000FF the
    // stop becomes 0x7F0000FF. The OR relies on stopColor having a zero top byte.
    const uint32_t alpha = static_cast<uint32_t>(attr.stopOpacity * 255.0f);
    stops.push_back({attr.stopColor | (alpha << 24), attr.stopOffset});
    // Sorting waits until CreateGradient needs the stops, so reading many stops costs one sort and
    // not one per stop.
    currentGradient->stopsSorted = false;
    // A first stop can change which definition a chain takes its stops from.
    if (stops.size() == 1) ++gradientGeneration;
}

SvgGradientData* SvgParser::FindGradient(const char* id) {
    const auto found = gradientIndex.find(std::string_view(id));
    return found == gradientIndex.end() ? nullptr : found->second;
}

// Returns the definition that supplies the stops for start, or null when the chain has none. With
// a -> b -> c and stops in c alone, the first loop marks a and b and breaks at c, and the second
// stores c in both. A null answer is stored too, so a chain without stops is not walked again in
// the same generation.
SvgGradientData* SvgParser::FindStopSource(SvgGradientData* start) {
    // Walk the references until a definition with stops, a resolved one, the
    // end of the chain or a definition seen before (a cycle).
    const uint64_t mark = ++visitCounter;
    SvgGradientData* source = nullptr;
    for (SvgGradientData* g = start; g; g = FindGradient(g->ref)) {
        // Generations start at 1 and a new definition holds 0, so an unresolved one cannot pass
        // for resolved.
        if (g->stopSourceGeneration == gradientGeneration) {
            source = g->stopSource;
            break;
        }
        if (!g->stops.empty()) {
            source = g;
            break;
        }
        if (g->visitMark == mark) break;
        g->visitMark = mark;
    }
    // Every definition walked through shares the answer until something changes.
    for (SvgGradientData* g = start; g && g->visitMark == mark && g->stopSourceGeneration != gradientGeneration;
         g = FindGradient(g->ref)) {
        g->stopSource = source;
        g->stopSourceGeneration = gradientGeneration;
    }
    return source;
}

// Just the stops come from the reference chain; kind, units, coordinates, spread and transform are
// those of the named definition itself. When the id is unknown or no stops are found, the result
// is null and paintType is left untouched.
std::unique_ptr<SvgGradient> SvgParser::CreateGradient(const char* id, const float* localBounds, uint8_t& paintType) {
    SvgGradientData* data = FindGradient(id);
    if (!data) return nullptr;
    SvgGradientData* source = FindStopSource(data);
    if (!source) return nullptr;
    if (!source->stopsSorted) {
        // Equal offsets keep the order they were read in.
        std::stable_sort(source->stops.begin(), source->stops.end(),
                         [](const SvgGradientStop& a, const SvgGradientStop& b) { return a.offset < b.offset; });
        source->stopsSorted = true;
    }

    // The origin and size that coordinates are resolved against: the view box for user space, the
    // shape's box otherwise. Local bounds 10, 20, 110, 70 give origin 10, 20 and size 100 by 50.
    float ox = viewMinX, oy = viewMinY, sw = viewWidth, sh = viewHeight;
    if (data->units == SvgGradientUnits_ObjectBox) {
        ox = localBounds[0], oy = localBounds[1];
        sw = localBounds[2] - localBounds[0], sh = localBounds[3] - localBounds[1];
    }
    // The diagonal divided by the square root of two, used as the reference length of the radius.
    // A square of side 100 gives 100 again.
    const float sl = std::sqrt(sw * sw + sh * sh) / std::sqrt(2.0f);
    auto gradient = std::make_unique<SvgGradient>();
    SvgTransform& t = gradient->xform;
    if (data->type == SvgPaintKind_LinearGradient) {
        const float x1 = ConvertToPixels(data->x1, ox, sw), y1 = ConvertToPixels(data->y1, oy, sh);
        const float x2 = ConvertToPixels(data->x2, ox, sw), y2 = ConvertToPixels(data->y2, oy, sh);
        const float dx = x2 - x1, dy = y2 - y1;
        // In SVG's matrix order this takes (0, 0) to the start point and (0, 1) to the end point.
        // A gradient from (10, 0) to (110, 0) gives 0, -100, 100, 0, 10, 0, which puts (0, 1) at
        // (110, 0).
        t[0] = dy, t[1] = -dx, t[2] = dx, t[3] = dy, t[4] = x1, t[5] = y1;
    } else {
        const float cx = ConvertToPixels(data->cx, ox, sw), cy = ConvertToPixels(data->cy, oy, sh);
        const float fx = ConvertToPixels(data->fx, ox, sw), fy = ConvertToPixels(data->fy, oy, sh);
        const float r = ConvertToPixels(data->r, 0.0f, sl);
        t[0] = r, t[1] = 0, t[2] = 0, t[3] = r, t[4] = cx, t[5] = cy;
        // A zero radius has no focal point to scale.
        gradient->fx = r != 0.0f ? fx / r : 0.0f;
        gradient->fy = r != 0.0f ? fy / r : 0.0f;
    }
    // The gradient's own transform comes first, then that of the top record, so the shape's record
    // must still be on top when this runs.
    SvgTransformThen(t, data->xform);
    SvgTransformThen(t, Top().xform);
    gradient->spread = data->spread;
    // Copied rather than moved, because other shapes and other gradients may draw on the same
    // source.
    gradient->stops = source->stops;
    paintType = data->type;
    return gradient;
}
