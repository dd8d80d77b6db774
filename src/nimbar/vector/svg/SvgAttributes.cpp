// The attribute stack and the rules that apply an attribute (or a "style"
// declaration) to its top record.
#include "nimbar/vector/svg/SvgParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Copies at most size - 1 characters and always terminates.
template <size_t N>
void CopyCut(char (&target)[N], const char* source) {
    // The test on n + 1 keeps the last slot for the terminator: "abcdef" into four chars gives
    // "abc".
    size_t n = 0;
    for (; n + 1 < N && source[n]; ++n) target[n] = source[n];
    target[n] = 0;
}

// A number clamped to 0..1.
float ParseOpacity(const char* s) { return std::clamp(SvgParseNumber(s), 0.0f, 1.0f); }

// The id inside "url(#id)" or "url(id)".
void ParseUrl(char (&id)[kSvgIdSize], const char* s) {
    // The caller must have matched the four characters of "url(", since they are skipped
    // unchecked.
    s += 4;
    if (*s == '#') ++s;
    size_t n = 0;
    for (; n + 1 < kSvgIdSize && s[n] && s[n] != ')'; ++n) id[n] = s[n];
    id[n] = 0;
}

// "fill" and "stroke": none, a gradient by id, or a colour.
void ParsePaint(const char* value, uint8_t& kind, uint32_t& color, char (&gradient)[kSvgIdSize]) {
    // Only the kind is set in each case: with "none" the colour and gradient id keep their earlier
    // values.
    const char* s = value;
    while (SvgIsSpace(*s)) ++s;
    if (Is(s, "none")) {
        kind = 0;
    } else if (std::strncmp(s, "url(", 4) == 0) {
        kind = 2;
        ParseUrl(gradient, s);
    } else {
        kind = 1;
        color = SvgParseColor(s);
    }
}

// The result is the position in the list, so the order of names at the call fixes the stored
// number. Passing the current value as `otherwise` makes an unknown keyword change nothing.
int FindName(const char* value, std::initializer_list<const char*> names, int otherwise) {
    int index = 0;
    for (const char* name : names) {
        if (Is(value, name)) return index;
        ++index;
    }
    return otherwise;
}

bool IsDashSeparator(char c) { return SvgIsSpace(c) || c == ','; }

// The trimmed text between `begin` and `end`, cut at kSvgMaxStyleChars.
char* Trim(char* begin, char* end) {
    while (begin < end && (SvgIsSpace(*begin) || *begin == ':')) ++begin;
    while (end > begin && (SvgIsSpace(end[-1]) || end[-1] == ':')) --end;
    // The terminator below is written into the caller's buffer, at the latest on the delimiter
    // that `end` pointed to.
    if (end - begin > kSvgMaxStyleChars) end = begin + kSvgMaxStyleChars;
    *end = 0;
    return begin;
}

} // namespace

// Copies the top record upwards, so a child starts from its parent's values and its changes vanish
// at the pop. On false the head has not moved, and a matching pop would remove the parent's
// record.
bool SvgParser::PushAttributes() {
    if (attributeHead + 1 >= kSvgMaxAttributeRecords) {
        ReachLimit(SvgLimit_AttributeRecords, "nested groups");
        return false;
    }
    attributes[attributeHead + 1] = attributes[attributeHead];
    ++attributeHead;
    return true;
}

// There is no limit check here, so at most one such push may stand above the deepest group.
void SvgParser::PushDrawingAttributes() {
    // The spare record past the last group's keeps a drawing element at any
    // depth from writing into a record its ancestors share.
    attributes[attributeHead + 1] = attributes[attributeHead];
    ++attributeHead;
}

void SvgParser::PopAttributes() {
    // Record 0 stays, whatever the number of pops.
    if (attributeHead > 0) --attributeHead;
}

float SvgParser::ActualLength() const {
    // The view's diagonal over the root of two: a 100 x 100 view gives 100, a 300 x 400 view 500 /
    // 1.414, about 354.
    return std::sqrt(viewWidth * viewWidth + viewHeight * viewHeight) / std::sqrt(2.0f);
}

float SvgParser::ConvertToPixels(SvgCoordinate c, float origin, float length) const {
    // The font size is read from the top record at each call, so a "font-size" applied earlier in
    // a list affects the conversions after it.
    return SvgConvertToPixels(c, SvgLengthContext{dpi, attributes[attributeHead].fontSize}, origin, length);
}

// The list holds name and value pairs and ends at a null name. Pairs apply in order, so a later
// one overwrites what an earlier one, "style" included, has set.
void SvgParser::ApplyAttributes(const char** list) {
    for (int i = 0; list[i]; i += 2) {
        if (Is(list[i], "style")) ApplyStyle(const_cast<char*>(list[i + 1]));
        else ApplyAttribute(list[i], list[i + 1]);
    }
}

// Splits the text in place by writing terminators, so it must be writable and is cut up
// afterwards. " fill : red ; opacity:1" applies "fill" with "red", then "opacity" with "1".
void SvgParser::ApplyStyle(char* s) {
    while (*s) {
        char* end = s;
        while (*end && *end != ';') ++end;
        // Read before trimming, because Trim may overwrite the semicolon at `end` with a
        // terminator.
        const bool last = *end == 0;
        char* colon = s;
        while (colon < end && *colon != ':') ++colon;
        // Without a colon the value starts at the end and comes out empty.
        char* value = colon < end ? colon + 1 : end;
        char* name = Trim(s, colon);
        value = Trim(value, end);
        // A "style" declaration does not nest another: each level would recurse.
        if (*name && !Is(name, "style")) ApplyAttribute(name, value);
        if (last) break;
        s = end + 1;
    }
}

bool SvgParser::ApplyAttribute(const char* name, const char* value) {
    SvgAttributes& attr = Top();
    const char* s = value;
    if (Is(name, "display")) {
        // Other values do not set it back, so a record copied from a hidden parent stays hidden.
        if (Is(value, "none")) attr.visible = 0;
    } else if (Is(name, "fill")) {
        ParsePaint(value, attr.hasFill, attr.fillColor, attr.fillGradient);
    } else if (Is(name, "stroke")) {
        ParsePaint(value, attr.hasStroke, attr.strokeColor, attr.strokeGradient);
    } else if (Is(name, "opacity")) {
        attr.opacity = ParseOpacity(value);
    } else if (Is(name, "fill-opacity")) {
        attr.fillOpacity = ParseOpacity(value);
    } else if (Is(name, "stroke-opacity")) {
        attr.strokeOpacity = ParseOpacity(value);
    } else if (Is(name, "stop-opacity")) {
        attr.stopOpacity = ParseOpacity(value);
    } else if (Is(name, "stroke-width")) {
        attr.strokeWidth = ConvertToPixels(SvgParseCoordinate(s), 0.0f, ActualLength());
    } else if (Is(name, "stroke-dashoffset")) {
        attr.strokeDashOffset = ConvertToPixels(SvgParseCoordinate(s), 0.0f, ActualLength());
    } else if (Is(name, "font-size")) {
        // The conversion still uses the old font size, as the assignment comes after it.
        attr.fontSize = ConvertToPixels(SvgParseCoordinate(s), 0.0f, ActualLength());
    } else if (Is(name, "stroke-dasharray")) {
        ParseDashArray(value);
    } else if (Is(name, "stroke-linecap")) {
        attr.strokeLineCap = static_cast<uint8_t>(FindName(value, {"butt", "round", "square"}, attr.strokeLineCap));
    } else if (Is(name, "stroke-linejoin")) {
        attr.strokeLineJoin = static_cast<uint8_t>(FindName(value, {"miter", "round", "bevel"}, attr.strokeLineJoin));
    } else if (Is(name, "stroke-miterlimit")) {
        attr.miterLimit = std::max(SvgParseNumber(s), 0.0f);
    } else if (Is(name, "fill-rule")) {
        // Unlike the line caps and joins, an unknown keyword does not keep the present rule but
        // selects non-zero.
        attr.fillRule = Is(value, "evenodd") ? SvgFillRule_EvenOdd : SvgFillRule_NonZero;
    } else if (Is(name, "transform")) {
        SvgTransform t;
        SvgParseTransform(t, value);
        // Combined with the matrix already in the record, not put in its place, so the parent's
        // transform stays in effect.
        SvgTransformAfter(attr.xform, t);
    } else if (Is(name, "stop-color")) {
        attr.stopColor = SvgParseColor(value);
    } else if (Is(name, "offset")) {
        const SvgCoordinate offset = SvgParseCoordinate(s);
        // "25%" and "0.25" both store 0.25.
        attr.stopOffset = offset.units == SvgUnits_Percent ? offset.value / 100.0f : offset.value;
    } else if (Is(name, "class")) {
        CopyCut(attr.className, value);
    } else if (Is(name, "id")) {
        CopyCut(attr.id, value);
    } else {
        // An unknown name leaves the record untouched.
        return false;
    }
    return true;
}

void SvgParser::ParseDashArray(const char* s) {
    SvgAttributes& attr = Top();
    // The first letter is enough to tell "none" from a list of numbers.
    if (*s == 'n') {
        attr.strokeDashCount = 0;
        return;
    }
    int count = 0;
    float sum = 0.0f;
    // Dashes beyond kSvgMaxDashes are ignored.
    while (*s && count < kSvgMaxDashes) {
        while (IsDashSeparator(*s)) ++s;
        if (!*s) break;
        if (!SvgIsNumberStart(*s)) {
            // Stepping over a character that starts no number keeps the loop moving.
            ++s;
            continue;
        }
        const float dash = std::fabs(ConvertToPixels(SvgParseCoordinate(s), 0.0f, ActualLength()));
        attr.strokeDashArray[count++] = dash;
        sum += dash;
    }
    // A pattern whose dashes add up to nothing counts as no dashes: "5, 3" sums to 8 and keeps two
    // entries, "0 0" keeps none.
    attr.strokeDashCount = sum > 1e-6f ? count : 0;
}
