// One pass over the text of an SVG file: tags are cut out in place and handed
// to the element handlers; content between tags is ignored.
#include "nimbar/vector/svg/SvgParser.h"

#include "nimbar/core/Log.h"

#include <cstring>
#include <new>

namespace {

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Cuts the attributes of a start tag into name and value pairs (at most
// kSvgMaxElementAttributes), ending the list with a null name. Returns true
// when the tag closes itself with "/".
bool CutAttributes(SvgParser& parser, char* s, const char** list) {
    bool empty = false;
    int count = 0;
    while (*s) {
        while (SvgIsSpace(*s)) ++s;
        if (!*s) break;
        // A slash inside a quoted value is not seen here, since the value loop below steps over
        // it.
        if (*s == '/') {
            empty = true;
            ++s;
            continue;
        }
        const char* name = s;
        while (*s && !SvgIsSpace(*s) && *s != '=') ++s;
        // Ends the name by overwriting the character after it. In x="5" the equals sign becomes
        // zero, the scan moves on to the quote, and the closing quote becomes zero in turn,
        // leaving "x" and "5" as separate strings in the same buffer.
        if (*s) *s++ = 0;
        while (*s && *s != '"' && *s != '\'') ++s;
        // A name with no quoted value after it is dropped.
        if (!*s) break;
        const char quote = *s++;
        const char* value = s;
        while (*s && *s != quote) ++s;
        if (*s) *s++ = 0;
        // Attributes beyond the limit are still scanned, so a closing slash after them is noticed.
        if (count < kSvgMaxElementAttributes) {
            list[count * 2] = name;
            list[count * 2 + 1] = value;
            ++count;
        } else {
            parser.ReachLimit(SvgLimit_ElementAttributes, "attributes of one element");
        }
    }
    // The caller's array needs one pair more than the limit: with 127 attributes stored, the null
    // pair takes entries 254 and 255.
    list[count * 2] = nullptr;
    list[count * 2 + 1] = nullptr;
    return empty;
}

// The text of one tag between "<" and ">".
void ParseElement(SvgParser& parser, char* s) {
    while (SvgIsSpace(*s)) ++s;
    bool end = false;
    if (*s == '/') {
        end = true;
        ++s;
    }
    // Declarations, comments and empty tags have no handler.
    if (!*s || *s == '?' || *s == '!') return;
    const char* name = s;
    while (*s && !SvgIsSpace(*s)) ++s;
    if (*s) *s++ = 0;
    if (end) {
        parser.EndElement(name);
        return;
    }
    const char* list[(kSvgMaxElementAttributes + 1) * 2];
    const bool empty = CutAttributes(parser, s, list);
    parser.StartElement(name, list);
    // A group that closes itself is ended at once, so its attribute record does not stay on the
    // stack for the elements that follow.
    if (empty) parser.EndElement(name);
}

} // namespace

SvgParser::SvgParser(float dotsPerInch) : dpi(dotsPerInch) { image = new SvgImage(); }

// When memory runs out during a parse, this frees the unfinished image and the paths not yet
// handed to a shape. After TakeImage the image is null and SvgDelete does nothing.
SvgParser::~SvgParser() {
    DeletePaths(elementPaths);
    SvgDelete(image);
}

void SvgParser::ReachLimit(int limit, const char* what) {
    // The limit is used as a bit index and must stay below 32; SvgLimit_Gradients is 3 and sets
    // bit 8.
    const uint32_t bit = 1u << limit;
    if (limitsLogged & bit) return;
    limitsLogged |= bit;
    Log::Get().Print("[SVG] too many %s: the rest is skipped\n", what);
}

void SvgParser::Parse(char* s) {
    while (*s) {
        if (*s != '<') {
            ++s;
            continue;
        }
        char* tag = ++s;
        while (*s && *s != '>') ++s;
        // A tag the text ends inside is not a tag.
        if (!*s) break;
        *s++ = 0;
        // The scan position already lies past the tag, so the zero bytes written while cutting it
        // cannot stop the outer loop.
        ParseElement(*this, tag);
    }
}

void SvgParser::StartElement(const char* name, const char** list) {
    // Within "defs" only gradients and their stops are read. Shapes there draw nothing and groups
    // push nothing, which EndElement relies on.
    if (defsFlag) {
        if (Is(name, "linearGradient")) ParseGradient(list, SvgPaintKind_LinearGradient);
        else if (Is(name, "radialGradient")) ParseGradient(list, SvgPaintKind_RadialGradient);
        else if (Is(name, "stop")) ParseGradientStop(list);
        return;
    }
    if (Is(name, "g")) {
        // The count pairs this group with its end tag, so that the end does not pop a record
        // belonging to an outer group.
        if (!PushAttributes()) ++refusedPushes;
        ApplyAttributes(list);
        return;
    }
    struct DrawingElement {
        const char* name;
        void (*build)(SvgParser&, const char**);
    };
    static constexpr DrawingElement kDrawing[] = {
        {"path", [](SvgParser& p, const char** a) { p.ParsePath(a); }},
        {"rect", [](SvgParser& p, const char** a) { p.ParseRect(a); }},
        {"circle", [](SvgParser& p, const char** a) { p.ParseCircle(a); }},
        {"ellipse", [](SvgParser& p, const char** a) { p.ParseEllipse(a); }},
        {"line", [](SvgParser& p, const char** a) { p.ParseLine(a); }},
        {"polyline", [](SvgParser& p, const char** a) { p.ParsePoly(a, false); }},
        {"polygon", [](SvgParser& p, const char** a) { p.ParsePoly(a, true); }},
    };
    for (const DrawingElement& element : kDrawing) {
        if (Is(name, element.name)) {
            // The element gets a record of its own, dropped again below, so its style does not
            // reach its siblings. EndElement therefore has nothing to do for drawing elements.
            PushDrawingAttributes();
            element.build(*this, list);
            PopAttributes();
            return;
        }
    }
    if (Is(name, "linearGradient")) ParseGradient(list, SvgPaintKind_LinearGradient);
    else if (Is(name, "radialGradient")) ParseGradient(list, SvgPaintKind_RadialGradient);
    else if (Is(name, "stop")) ParseGradientStop(list);
    else if (Is(name, "defs")) defsFlag = true;
    else if (Is(name, "svg")) ParseSvg(list);
}

void SvgParser::EndElement(const char* name) {
    if (Is(name, "g")) {
        // A group inside "defs" pushed nothing, nor did one opened on a full stack.
        if (defsFlag) return;
        // Refused groups are the innermost ones, so their ends arrive first. With two groups
        // opened on a full stack, the next two end tags lower the count to 0 and the third pops a
        // record.
        if (refusedPushes > 0) --refusedPushes;
        else PopAttributes();
    } else if (Is(name, "defs")) {
        defsFlag = false;
    }
}

// Call it once, after Parse. Scaling needs the image still in the parser; clearing the member then
// passes ownership to the caller and keeps the destructor from freeing it.
SvgImage* SvgParser::TakeImage() {
    ScaleToViewBox();
    SvgImage* result = image;
    image = nullptr;
    return result;
}

void SvgParser::DeletePaths(SvgPath* path) {
    while (path) {
        SvgPath* next = path->next;
        delete path;
        path = next;
    }
}

SvgImage* SvgParse(char* text, float dpi) {
    // A failed allocation unwinds through the parser's destructor, so nothing half built is left
    // behind when null is returned.
    try {
        SvgParser parser(dpi);
        parser.Parse(text);
        return parser.TakeImage();
    } catch (const std::bad_alloc&) {
        Log::Get().Print("[SVG] out of memory while reading an image\n");
        return nullptr;
    }
}

void SvgDelete(SvgImage* image) {
    if (!image) return;
    SvgShape* shape = image->shapes;
    while (shape) {
        SvgShape* next = shape->next;
        for (SvgPath* path = shape->paths; path;) {
            SvgPath* nextPath = path->next;
            delete path;
            path = nextPath;
        }
        // Deleting the shape also frees its two gradients, which its paints own.
        delete shape;
        shape = next;
    }
    delete image;
}
