#include "platform/FontCheckCff.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The rasteriser reads the table as if it were this long, whatever its length.
constexpr uint64_t kRasteriserTableLength = uint64_t{512} << 20;
// The charstring interpreter's limits, which are the CFF format's own.
constexpr int kMaxOperands = 48;
constexpr int kMaxSubroutineDepth = 10;
// Work, in steps (one operand or operator each): subroutines that call each
// other many times over could make one glyph, or the check of every glyph,
// take minutes. Real glyphs take a few hundred steps.
constexpr uint32_t kMaxGlyphSteps = 1 << 16;
constexpr uint64_t kMaxFontSteps = uint64_t{1} << 25;
// Points one glyph may come to, as for TrueType glyphs: the rasteriser
// allocates and flattens them all.
constexpr uint32_t kMaxGlyphVertices = 65536;

// DICT operators the rasteriser reads; two-byte ones as 0x100 | their second byte.
constexpr int kOpCharStrings = 17, kOpPrivate = 18, kOpSubrs = 19, kOpEscape = 12;
constexpr int kOpCharstringType = 0x100 | 6, kOpFdArray = 0x100 | 36, kOpFdSelect = 0x100 | 37;
constexpr uint32_t kDrawnCharstringType = 2;

// Charstring operators, and the second bytes of the escaped ones that are drawn.
enum : uint8_t {
    kHStem = 0x01, kVStem = 0x03, kVMoveTo = 0x04, kRLineTo = 0x05, kHLineTo = 0x06, kVLineTo = 0x07,
    kRRCurveTo = 0x08, kCallSubr = 0x0A, kReturn = 0x0B, kEscape = 0x0C, kEndChar = 0x0E, kHStemHm = 0x12,
    kHintMask = 0x13, kCntrMask = 0x14, kRMoveTo = 0x15, kHMoveTo = 0x16, kVStemHm = 0x17, kRCurveLine = 0x18,
    kRLineCurve = 0x19, kVVCurveTo = 0x1A, kHHCurveTo = 0x1B, kShortInt = 0x1C, kCallGSubr = 0x1D,
    kVHCurveTo = 0x1E, kHVCurveTo = 0x1F, kFirstShortNumber = 0x20, kFixed = 0xFF
};
enum : uint8_t { kHFlex = 0x22, kFlex = 0x23, kHFlex1 = 0x24, kFlex1 = 0x25 };
// DICT operand bytes that start a real number, and those that start nothing.
constexpr uint8_t kRealOperand = 30, kReservedOperand = 31, kReservedOperandHigh = 255, kFirstOperand = 28;

// A stretch of the table read with a cursor. Reads past its end give 0, as
// the rasteriser's do.
struct Run {
    uint64_t start = 0;
    uint64_t size = 0;
    uint64_t cursor = 0;
};

// An INDEX whose offsets are in order and whose objects lie in the table.
struct Index {
    uint64_t at = 0; // its count field
    uint32_t count = 0;
    uint32_t offSize = 0;
    uint64_t base = 0; // where offset 0 would point: object offsets count from 1
    uint64_t end = 0;  // the first byte after it
};

// A DICT entry: its operator and operands, integers as the rasteriser reads them.
struct Operand {
    uint32_t value = 0;
    bool real = false;
};
struct DictEntry {
    int op = 0;
    std::vector<Operand> operands;
};
using Dict = std::vector<DictEntry>;

// The outline drawn so far: the pen, where its contour started and the
// points it came to.
struct Pen {
    float x = 0.0f, y = 0.0f;
    float firstX = 0.0f, firstY = 0.0f;
    uint32_t vertices = 0;
};

class CffChecker {
public:
    CffChecker(const uint8_t* table_, size_t length_, uint32_t glyphCount_, int64_t coordinateLimit_)
        : table(table_), length(length_), glyphCount(glyphCount_),
          coordinateLimit(static_cast<float>(coordinateLimit_)) {}

    std::string Check() {
        if (ReadTopDict() && CheckCharstrings()) return {};
        return problem;
    }

private:
    bool Fail(std::string why) {
        problem = std::move(why);
        return false;
    }
    bool Fits(uint64_t at, uint64_t count) const { return at <= length && count <= length - at; }
    uint32_t U8(uint64_t at) const { return table[at]; }
    uint32_t U16(uint64_t at) const { return U8(at) << 8 | U8(at + 1); }
    uint8_t Peek8(const Run& r) const { return r.cursor < r.size ? table[r.start + r.cursor] : 0; }
    uint8_t Get8(Run& r) const { return r.cursor < r.size ? table[r.start + r.cursor++] : 0; }
    uint32_t Get(Run& r, int bytes) const {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | Get8(r);
        return v;
    }
    bool ReadInteger(Run& r, uint32_t& value);

    bool ReadTopDict();
    bool ReadIndex(uint64_t at, Index& index);
    uint32_t Offset(const Index& index, uint32_t k) const;
    Run Object(const Index& index, uint32_t i) const;
    bool ReadDict(Run r, Dict& dict);
    bool GetIntegers(const Dict& dict, int op, size_t count, uint32_t* out);
    bool ReadSubroutines(const Dict& dict, Index& subroutines);
    bool ReadFontDicts(uint32_t fdArrayAt, uint32_t fdSelectAt);
    bool ReadFontSelector(uint64_t at, uint32_t fontDicts);

    bool CheckCharstrings();
    bool RunGlyph(uint32_t glyph);
    bool RunEscape(Run& r, const float* s, int sp);
    Run Subroutine(const Index& subroutines, int n) const;
    bool Stop(const char* why) { return Fail(std::string("a glyph's charstring ") + why); }

    bool AddVertex(std::initializer_list<float> coordinates);
    bool Close();
    bool MoveTo(float dx, float dy);
    bool LineTo(float dx, float dy);
    bool CurveTo(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3);

    const uint8_t* table;
    uint64_t length;
    uint32_t glyphCount;
    float coordinateLimit;
    std::string problem;

    Index globalSubroutines, charstrings;
    Index topSubroutines;                        // the private DICT's subroutines
    bool cid = false;                            // glyphs take subroutines of their font DICT
    std::vector<Index> fontDictSubroutines;      // CID fonts: of each font DICT
    std::vector<uint8_t> fontDictOfGlyph;        // CID fonts: the font DICT of each glyph
    Pen pen;
    uint64_t fontSteps = 0;
};

// A DICT or charstring integer as the rasteriser reads it: negative values
// wrap to large unsigned ones. False for the bytes that start no integer.
bool CffChecker::ReadInteger(Run& r, uint32_t& value) {
    const uint32_t b0 = Get8(r);
    if (b0 >= 32 && b0 <= 246) value = b0 - 139;
    else if (b0 >= 247 && b0 <= 250) value = (b0 - 247) * 256 + Get8(r) + 108;
    else if (b0 >= 251 && b0 <= 254) value = static_cast<uint32_t>(-static_cast<int32_t>((b0 - 251) * 256 + Get8(r) + 108));
    else if (b0 == 28) value = Get(r, 2);
    else if (b0 == 29) value = Get(r, 4);
    else return false;
    return true;
}

// The header, the name, top DICT, string and global subroutine INDEXes one
// after the other, then what the first top DICT points to.
bool CffChecker::ReadTopDict() {
    if (length >= kRasteriserTableLength) return Fail("the CFF table is longer than the rasteriser reads");
    if (length < 4) return Fail("the CFF table is too short");
    if (U8(0) != 1) return Fail("unknown CFF version " + std::to_string(U8(0)));
    const uint32_t headerSize = U8(2);
    if (headerSize < 4) return Fail("the CFF header is too short");
    Index names, topDicts, strings;
    if (!ReadIndex(headerSize, names) || !ReadIndex(names.end, topDicts) || !ReadIndex(topDicts.end, strings) ||
        !ReadIndex(strings.end, globalSubroutines))
        return false;
    if (topDicts.count == 0) return Fail("no top DICT");
    Dict top;
    if (!ReadDict(Object(topDicts, 0), top)) return false;
    uint32_t charstringsAt = 0, type = kDrawnCharstringType, fdArrayAt = 0, fdSelectAt = 0;
    if (!GetIntegers(top, kOpCharStrings, 1, &charstringsAt) || !GetIntegers(top, kOpCharstringType, 1, &type) ||
        !GetIntegers(top, kOpFdArray, 1, &fdArrayAt) || !GetIntegers(top, kOpFdSelect, 1, &fdSelectAt) ||
        !ReadSubroutines(top, topSubroutines))
        return false;
    if (type != kDrawnCharstringType) return Fail("charstrings of type " + std::to_string(type) + " are not read");
    if (charstringsAt == 0) return Fail("no charstrings");
    if (fdArrayAt != 0 && !ReadFontDicts(fdArrayAt, fdSelectAt)) return false;
    if (!ReadIndex(charstringsAt, charstrings)) return false;
    if (charstrings.count < glyphCount) return Fail("fewer charstrings than glyphs");
    return true;
}

// Count, offset size, count + 1 offsets from 1 upwards, then the objects.
bool CffChecker::ReadIndex(uint64_t at, Index& index) {
    if (!Fits(at, 2)) return Fail("an INDEX lies outside the CFF table");
    index = {at, U16(at), 0, 0, at + 2};
    if (index.count == 0) return true;
    if (!Fits(at + 2, 1)) return Fail("an INDEX lies outside the CFF table");
    index.offSize = U8(at + 2);
    if (index.offSize < 1 || index.offSize > 4)
        return Fail("an INDEX has offsets of " + std::to_string(index.offSize) + " bytes");
    const uint64_t offsetBytes = (uint64_t{index.count} + 1) * index.offSize;
    if (!Fits(at + 3, offsetBytes)) return Fail("an INDEX lies outside the CFF table");
    if (Offset(index, 0) != 1) return Fail("an INDEX's first offset is not 1");
    uint32_t last = 1;
    for (uint32_t k = 1; k <= index.count; ++k) {
        const uint32_t offset = Offset(index, k);
        if (offset < last) return Fail("an INDEX's offsets are out of order");
        last = offset;
    }
    index.base = at + 3 + offsetBytes - 1;
    if (!Fits(index.base, last)) return Fail("an INDEX's objects lie outside the CFF table");
    index.end = index.base + last;
    return true;
}

uint32_t CffChecker::Offset(const Index& index, uint32_t k) const {
    uint32_t v = 0;
    const uint64_t at = index.at + 3 + uint64_t{k} * index.offSize;
    for (uint32_t i = 0; i < index.offSize; ++i) v = v << 8 | U8(at + i);
    return v;
}

Run CffChecker::Object(const Index& index, uint32_t i) const {
    const uint32_t start = Offset(index, i);
    return {index.base + start, uint64_t{Offset(index, i + 1)} - start, 0};
}

// Operands then their operator, as the rasteriser's DICT lookup walks them;
// a DICT that ends in operands gives them to operator 0.
bool CffChecker::ReadDict(Run r, Dict& dict) {
    dict.clear();
    while (r.cursor < r.size) {
        DictEntry entry;
        while (Peek8(r) >= kFirstOperand) {
            Operand operand;
            if (Peek8(r) == kRealOperand) {
                // Nibbles up to the one that ends the number.
                operand.real = true;
                ++r.cursor;
                while (r.cursor < r.size) {
                    const uint8_t v = Get8(r);
                    if ((v & 0xF) == 0xF || (v >> 4) == 0xF) break;
                }
            } else if (Peek8(r) == kReservedOperand || Peek8(r) == kReservedOperandHigh ||
                       !ReadInteger(r, operand.value)) {
                return Fail("a DICT holds a reserved operand");
            }
            entry.operands.push_back(operand);
        }
        entry.op = Get8(r);
        if (entry.op == kOpEscape) entry.op = 0x100 | Get8(r);
        dict.push_back(std::move(entry));
    }
    return true;
}

// The first `count` operands of the first entry of `op`; `out` keeps its
// defaults without one. The rasteriser cannot read a real number there.
bool CffChecker::GetIntegers(const Dict& dict, int op, size_t count, uint32_t* out) {
    for (const DictEntry& entry : dict) {
        if (entry.op != op) continue;
        for (size_t i = 0; i < count && i < entry.operands.size(); ++i) {
            if (entry.operands[i].real) return Fail("a DICT gives a real number where an integer is read");
            out[i] = entry.operands[i].value;
        }
        return true;
    }
    return true;
}

// The private DICT (size, offset) and its subroutines, at an offset from it;
// none when either is missing.
bool CffChecker::ReadSubroutines(const Dict& dict, Index& subroutines) {
    subroutines = {};
    uint32_t place[2] = {0, 0};
    if (!GetIntegers(dict, kOpPrivate, 2, place)) return false;
    const uint64_t size = place[0], at = place[1];
    if (size == 0 || at == 0) return true;
    if (!Fits(at, size)) return Fail("a private DICT lies outside the CFF table");
    Dict privateDict;
    uint32_t offset = 0;
    if (!ReadDict({at, size, 0}, privateDict) || !GetIntegers(privateDict, kOpSubrs, 1, &offset)) return false;
    return offset == 0 || ReadIndex(at + offset, subroutines);
}

// CID fonts: an INDEX of font DICTs, each with its subroutines, and the
// selector that gives each glyph one of them.
bool CffChecker::ReadFontDicts(uint32_t fdArrayAt, uint32_t fdSelectAt) {
    cid = true;
    if (fdSelectAt == 0) return Fail("a CID font without a font selector");
    Index fontDicts;
    if (!ReadIndex(fdArrayAt, fontDicts)) return false;
    fontDictSubroutines.assign(fontDicts.count, {});
    Dict dict;
    for (uint32_t i = 0; i < fontDicts.count; ++i)
        if (!ReadDict(Object(fontDicts, i), dict) || !ReadSubroutines(dict, fontDictSubroutines[i])) return false;
    return ReadFontSelector(fdSelectAt, fontDicts.count);
}

// Format 0: one font DICT number per glyph. Format 3: ranges from glyph 0,
// each a first glyph and a number, closed by the glyph after the last. Every
// glyph must find its font DICT: the rasteriser aborts on one that does not.
bool CffChecker::ReadFontSelector(uint64_t at, uint32_t fontDicts) {
    if (!Fits(at, 1)) return Fail("the font selector lies outside the CFF table");
    fontDictOfGlyph.assign(glyphCount, 0);
    const uint32_t format = U8(at);
    if (format == 0) {
        if (!Fits(at + 1, glyphCount)) return Fail("the font selector lies outside the CFF table");
        for (uint32_t g = 0; g < glyphCount; ++g) {
            fontDictOfGlyph[g] = static_cast<uint8_t>(U8(at + 1 + g));
            if (fontDictOfGlyph[g] >= fontDicts) return Fail("the font selector names a font DICT the font lacks");
        }
        return true;
    }
    if (format != 3) return Fail("font selector format " + std::to_string(format) + " is not read");
    if (!Fits(at + 1, 4)) return Fail("the font selector lies outside the CFF table");
    const uint32_t ranges = U16(at + 1);
    if (!Fits(at, 5 + 3 * uint64_t{ranges})) return Fail("the font selector lies outside the CFF table");
    uint32_t first = U16(at + 3);
    if (first != 0) return Fail("the font selector leaves glyphs without a font DICT");
    for (uint32_t i = 0; i < ranges; ++i) {
        const uint32_t fontDict = U8(at + 5 + 3 * i), next = U16(at + 6 + 3 * i);
        if (next <= first) return Fail("the font selector's ranges are out of order");
        if (fontDict >= fontDicts) return Fail("the font selector names a font DICT the font lacks");
        for (uint32_t g = first; g < next && g < glyphCount; ++g) fontDictOfGlyph[g] = static_cast<uint8_t>(fontDict);
        first = next;
    }
    if (first < glyphCount) return Fail("the font selector leaves glyphs without a font DICT");
    return true;
}

bool CffChecker::CheckCharstrings() {
    for (uint32_t glyph = 0; glyph < glyphCount; ++glyph)
        if (!RunGlyph(glyph)) return false;
    return true;
}

// Subroutine numbers are biased by an amount that depends on their count.
Run CffChecker::Subroutine(const Index& subroutines, int n) const {
    const int count = static_cast<int>(subroutines.count);
    n += count >= 33900 ? 32768 : count >= 1240 ? 1131 : 107;
    if (n < 0 || n >= count) return {};
    return Object(subroutines, static_cast<uint32_t>(n));
}

// One glyph's charstring, step by step as the rasteriser runs it: the same
// operand stack, subroutine calls, hint masks and pen arithmetic (in float),
// so that every point it draws is checked before it is drawn.
bool CffChecker::RunGlyph(uint32_t glyph) {
    Run r = Object(charstrings, glyph);
    Index subroutines = topSubroutines;
    bool subroutinesChosen = false, inHeader = true;
    float s[kMaxOperands] = {};
    int sp = 0, depth = 0;
    Run returns[kMaxSubroutineDepth];
    uint64_t maskBits = 0;
    uint32_t steps = 0;
    pen = {};
    while (r.cursor < r.size) {
        if (++steps > kMaxGlyphSteps || ++fontSteps > kMaxFontSteps) return Stop("takes too many steps");
        int i = 0;
        bool clear = true;
        const uint8_t b0 = Get8(r);
        switch (b0) {
        case kHintMask:
        case kCntrMask:
            if (inHeader) maskBits += static_cast<uint64_t>(sp / 2); // the stems before the mask are implied
            inHeader = false;
            // Skipping past the end aborts the rasteriser.
            if ((maskBits + 7) / 8 > r.size - r.cursor) return Stop("has a hint mask past its end");
            r.cursor += (maskBits + 7) / 8;
            break;
        case kHStem:
        case kVStem:
        case kHStemHm:
        case kVStemHm: maskBits += static_cast<uint64_t>(sp / 2); break;
        case kRMoveTo:
            inHeader = false;
            if (sp < 2) return Stop("lacks operands");
            if (!MoveTo(s[sp - 2], s[sp - 1])) return false;
            break;
        case kVMoveTo:
        case kHMoveTo:
            inHeader = false;
            if (sp < 1) return Stop("lacks operands");
            if (!(b0 == kVMoveTo ? MoveTo(0.0f, s[sp - 1]) : MoveTo(s[sp - 1], 0.0f))) return false;
            break;
        case kRLineTo:
            if (sp < 2) return Stop("lacks operands");
            for (; i + 1 < sp; i += 2)
                if (!LineTo(s[i], s[i + 1])) return false;
            break;
        case kHLineTo:
        case kVLineTo:
            // Horizontal and vertical lines by turns.
            if (sp < 1) return Stop("lacks operands");
            for (bool horizontal = b0 == kHLineTo; i < sp; ++i, horizontal = !horizontal)
                if (!(horizontal ? LineTo(s[i], 0.0f) : LineTo(0.0f, s[i]))) return false;
            break;
        case kHVCurveTo:
        case kVHCurveTo:
            // Curves starting horizontally and vertically by turns; the
            // last may end off its axis.
            if (sp < 4) return Stop("lacks operands");
            for (bool horizontal = b0 == kHVCurveTo; i + 3 < sp; i += 4, horizontal = !horizontal) {
                const float last = (sp - i == 5) ? s[i + 4] : 0.0f;
                if (!(horizontal ? CurveTo(s[i], 0.0f, s[i + 1], s[i + 2], last, s[i + 3])
                                 : CurveTo(0.0f, s[i], s[i + 1], s[i + 2], s[i + 3], last)))
                    return false;
            }
            break;
        case kRRCurveTo:
            if (sp < 6) return Stop("lacks operands");
            for (; i + 5 < sp; i += 6)
                if (!CurveTo(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5])) return false;
            break;
        case kRCurveLine:
            if (sp < 8) return Stop("lacks operands");
            for (; i + 5 < sp - 2; i += 6)
                if (!CurveTo(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5])) return false;
            if (i + 1 >= sp) return Stop("lacks operands");
            if (!LineTo(s[i], s[i + 1])) return false;
            break;
        case kRLineCurve:
            if (sp < 8) return Stop("lacks operands");
            for (; i + 1 < sp - 6; i += 2)
                if (!LineTo(s[i], s[i + 1])) return false;
            if (i + 5 >= sp) return Stop("lacks operands");
            if (!CurveTo(s[i], s[i + 1], s[i + 2], s[i + 3], s[i + 4], s[i + 5])) return false;
            break;
        case kVVCurveTo:
        case kHHCurveTo: {
            if (sp < 4) return Stop("lacks operands");
            float f = 0.0f;
            if (sp & 1) f = s[i++];
            for (; i + 3 < sp; i += 4, f = 0.0f) {
                if (!(b0 == kHHCurveTo ? CurveTo(s[i], f, s[i + 1], s[i + 2], s[i + 3], 0.0f)
                                       : CurveTo(f, s[i], s[i + 1], s[i + 2], 0.0f, s[i + 3])))
                    return false;
            }
            break;
        }
        case kCallSubr:
            // A CID glyph's local subroutines are those of its font DICT.
            if (!subroutinesChosen && cid) subroutines = fontDictSubroutines[fontDictOfGlyph[glyph]];
            subroutinesChosen = true;
            [[fallthrough]];
        case kCallGSubr: {
            if (sp < 1) return Stop("lacks operands");
            const int n = static_cast<int>(s[--sp]); // within +-32768: operands are 16.16 or 16-bit numbers
            if (depth >= kMaxSubroutineDepth) return Stop("nests subroutines deeper than 10 levels");
            returns[depth++] = r;
            r = Subroutine(b0 == kCallSubr ? subroutines : globalSubroutines, n);
            if (r.size == 0) return Stop("calls a subroutine the font lacks");
            clear = false;
            break;
        }
        case kReturn:
            if (depth <= 0) return Stop("returns outside a subroutine");
            r = returns[--depth];
            clear = false;
            break;
        case kEndChar: return Close();
        case kEscape:
            if (!RunEscape(r, s, sp)) return false;
            break;
        default: {
            if (b0 != kFixed && b0 != kShortInt && b0 < kFirstShortNumber) return Stop("uses a reserved operator");
            float f = 0.0f;
            if (b0 == kFixed) {
                f = static_cast<float>(static_cast<int32_t>(Get(r, 4))) / 0x10000;
            } else {
                uint32_t value = 0;
                --r.cursor;
                ReadInteger(r, value);
                f = static_cast<float>(static_cast<int16_t>(value));
            }
            if (sp >= kMaxOperands) return Stop("has more than 48 operands");
            s[sp++] = f;
            clear = false;
            break;
        }
        }
        if (clear) sp = 0;
    }
    return Stop("ends without endchar");
}

// The flex operators draw two curves each; no other escaped operator is drawn.
bool CffChecker::RunEscape(Run& r, const float* s, int sp) {
    switch (Get8(r)) {
    case kHFlex:
        if (sp < 7) return Stop("lacks operands");
        return CurveTo(s[0], 0.0f, s[1], s[2], s[3], 0.0f) && CurveTo(s[4], 0.0f, s[5], -s[2], s[6], 0.0f);
    case kFlex:
        if (sp < 13) return Stop("lacks operands");
        return CurveTo(s[0], s[1], s[2], s[3], s[4], s[5]) && CurveTo(s[6], s[7], s[8], s[9], s[10], s[11]);
    case kHFlex1:
        if (sp < 9) return Stop("lacks operands");
        return CurveTo(s[0], s[1], s[2], s[3], s[4], 0.0f) &&
               CurveTo(s[5], 0.0f, s[6], s[7], s[8], -(s[1] + s[3] + s[7]));
    case kFlex1: {
        if (sp < 11) return Stop("lacks operands");
        const float dx = s[0] + s[2] + s[4] + s[6] + s[8];
        const float dy = s[1] + s[3] + s[5] + s[7] + s[9];
        float dx6 = s[10], dy6 = s[10];
        if (std::fabs(dx) > std::fabs(dy)) dy6 = -dy;
        else dx6 = -dx;
        return CurveTo(s[0], s[1], s[2], s[3], s[4], s[5]) && CurveTo(s[6], s[7], s[8], s[9], dx6, dy6);
    }
    default: return Stop("uses an operator that is not drawn");
    }
}

// Each point is turned into an int and then a 16-bit number by the
// rasteriser: it must stay within the font's range.
bool CffChecker::AddVertex(std::initializer_list<float> coordinates) {
    for (const float c : coordinates)
        if (!(c >= -coordinateLimit && c <= coordinateLimit)) return Fail("a glyph's points are out of range");
    if (++pen.vertices > kMaxGlyphVertices) return Fail("a glyph has too many points");
    return true;
}

// A contour ends with a line back to its start when it is not there.
bool CffChecker::Close() {
    if (pen.firstX != pen.x || pen.firstY != pen.y) return AddVertex({pen.firstX, pen.firstY});
    return true;
}

bool CffChecker::MoveTo(float dx, float dy) {
    if (!Close()) return false;
    pen.firstX = pen.x = pen.x + dx;
    pen.firstY = pen.y = pen.y + dy;
    return AddVertex({pen.x, pen.y});
}

bool CffChecker::LineTo(float dx, float dy) {
    pen.x += dx;
    pen.y += dy;
    return AddVertex({pen.x, pen.y});
}

bool CffChecker::CurveTo(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
    const float cx1 = pen.x + dx1, cy1 = pen.y + dy1;
    const float cx2 = cx1 + dx2, cy2 = cy1 + dy2;
    pen.x = cx2 + dx3;
    pen.y = cy2 + dy3;
    return AddVertex({pen.x, pen.y, cx1, cy1, cx2, cy2});
}

} // namespace

std::string CheckCffOutlines(const uint8_t* table, size_t length, uint32_t glyphCount, int64_t coordinateLimit) {
    return CffChecker(table, length, glyphCount, coordinateLimit).Check();
}

} // namespace platform
