#include "platform/FontCheck.h"

#include "platform/FontCheckCff.h"

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// Composite glyphs: how deep they may nest, how many components one may have
// and how many points it may come to with all its parts. The rasteriser
// recurses into parts and copies the points gathered so far at each one.
constexpr int kMaxCompositeDepth = 8;
constexpr int kMaxComponents = 256;
constexpr uint64_t kMaxGlyphPoints = 65536;
// Outline coordinates stay within this many font heights (ascent - descent)
// of the origin, so that scaled to any size the packer accepts they remain
// numbers the rasteriser's float arithmetic handles.
constexpr int64_t kCoordinateHeights = 16;

// The character-map platforms and encodings the rasteriser picks from.
constexpr uint32_t kPlatformUnicode = 0, kPlatformMicrosoft = 3;
constexpr uint32_t kEncodingUnicodeBmp = 1, kEncodingUnicodeFull = 10;

// Composite glyph flags.
constexpr uint32_t kArgsAreWords = 0x1, kArgsAreOffsets = 0x2, kHasScale = 0x8, kMoreComponents = 0x20,
                   kHasXYScale = 0x40, kHasTwoByTwo = 0x80;
// Simple glyph point flags.
constexpr uint32_t kOnCurve = 0x1, kShortX = 0x2, kShortY = 0x4, kRepeat = 0x8, kSameOrPositiveX = 0x10,
                   kSameOrPositiveY = 0x20;

constexpr uint32_t Tag(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(t[3]));
}

// A table's place in the file; absent tables, and those the rasteriser takes
// for absent, have present false.
struct Table {
    size_t start = 0;
    size_t length = 0;
    bool present = false;
    size_t End() const { return start + length; }
};

class FontChecker {
public:
    explicit FontChecker(const std::vector<uint8_t>& bytes) : b(bytes) {}

    std::string Run(size_t& fontStart) {
        if (FindFont(fontStart) && ReadDirectory(fontStart) && CheckMetrics() && CheckCharacterMap() && CheckOutlines())
            return {};
        return problem;
    }

private:
    bool Fail(std::string why) {
        problem = std::move(why);
        return false;
    }
    // `count` bytes at `at` lie before `end` (and inside the file).
    bool Fits(uint64_t at, uint64_t count, uint64_t end) const { return end <= b.size() && at <= end && count <= end - at; }
    uint32_t U8(size_t at) const { return b[at]; }
    uint32_t U16(size_t at) const { return static_cast<uint32_t>(b[at]) << 8 | b[at + 1]; }
    int32_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(size_t at) const { return U16(at) << 16 | U16(at + 2); }

    bool FindFont(size_t& start);
    bool ReadDirectory(size_t start);
    Table Find(uint32_t tag) const;
    bool CheckMetrics();
    bool CheckCharacterMap();
    bool CheckByteMap(size_t at, size_t end);
    bool CheckTrimmedMap(size_t at, size_t end);
    bool CheckSegmentMap(size_t at, size_t end);
    bool CheckGroupMap(size_t at, size_t end, bool oneGlyphPerGroup);
    bool IsGlyph(uint64_t glyph) const { return glyph < numGlyphs; }
    bool CheckOutlines();
    bool CheckGlyphs();
    bool GlyphPlace(uint32_t glyph, size_t& start, size_t& end) const;
    bool CheckGlyph(uint32_t glyph, int depth);
    bool CheckBox(size_t at);
    bool InRange(int64_t coordinate) const { return coordinate >= -coordinateLimit && coordinate <= coordinateLimit; }
    bool CheckSimpleGlyph(size_t at, int contours, uint64_t& points);
    bool CheckCoordinates(size_t& at, const std::vector<uint8_t>& flags, uint32_t shortBit, uint32_t sameBit);
    bool CheckCompositeGlyph(size_t at, int depth, uint64_t& points, int& height);

    const std::vector<uint8_t>& b;
    std::string problem;
    std::vector<std::pair<uint32_t, Table>> tables; // in directory order
    Table head, maxp, hhea, hmtx, loca, glyf, cff, cmap;
    uint32_t numGlyphs = 0;
    uint32_t locaFormat = 0;
    int64_t coordinateLimit = 0;

    enum class State : uint8_t { Unchecked, Checking, Good };
    struct GlyphState {
        State state = State::Unchecked;
        uint8_t height = 0;  // composite levels below and including this glyph
        uint32_t points = 0; // points drawn with all parts
    };
    std::vector<GlyphState> glyphs;
};

bool FontChecker::FindFont(size_t& start) {
    if (b.size() < 4) return Fail("too short for a font");
    const uint32_t tag = U32(0);
    if (tag == 0x00010000 || tag == 0x31000000 || tag == Tag("true") || tag == Tag("typ1") || tag == Tag("OTTO")) {
        start = 0;
        return true;
    }
    if (tag != Tag("ttcf")) return Fail("no font signature");
    // The collection header: tag, version, font count, first font's offset.
    if (b.size() < 16) return Fail("a font collection header needs 16 bytes");
    const uint32_t version = U32(4);
    if (version != 0x00010000 && version != 0x00020000) return Fail("unknown font collection version");
    const uint32_t fonts = U32(8);
    if (fonts == 0 || fonts > 0x7fffffff) return Fail("a font collection without fonts");
    start = U32(12);
    return true;
}

bool FontChecker::ReadDirectory(size_t start) {
    if (!Fits(start, 12, b.size())) return Fail("the offset table lies outside the file");
    const size_t count = U16(start + 4);
    if (!Fits(start + 12, 16 * count, b.size())) return Fail("the table records lie outside the file");
    for (size_t i = 0; i < count; ++i) {
        const size_t record = start + 12 + 16 * i;
        // The rasteriser takes a table at offset 0 for one that is missing.
        const size_t offset = U32(record + 8);
        Table table{offset, U32(record + 12), offset != 0};
        if (!Fits(table.start, table.length, b.size())) return Fail("a table lies outside the file");
        tables.emplace_back(U32(record), table);
    }
    return true;
}

// The first record with the tag, as the rasteriser looks tables up.
Table FontChecker::Find(uint32_t tag) const {
    for (const auto& [t, table] : tables)
        if (t == tag) return table;
    return {};
}

bool FontChecker::CheckMetrics() {
    head = Find(Tag("head"));
    maxp = Find(Tag("maxp"));
    hhea = Find(Tag("hhea"));
    hmtx = Find(Tag("hmtx"));
    loca = Find(Tag("loca"));
    glyf = Find(Tag("glyf"));
    cff = Find(Tag("CFF "));
    cmap = Find(Tag("cmap"));
    // TrueType outlines when there is a glyph table, else CFF ones.
    if (!glyf.present && !cff.present) return Fail("no glyph table");
    if (!cmap.present || !head.present || !hhea.present || !hmtx.present || !maxp.present ||
        (glyf.present && !loca.present))
        return Fail("a required table is missing");
    if (head.length < 54 || maxp.length < 6 || hhea.length < 36) return Fail("a header table is too short");

    locaFormat = U16(head.start + 50);
    if (locaFormat > 1) return Fail("unknown glyph location format");
    numGlyphs = U16(maxp.start + 4);
    if (numGlyphs == 0) return Fail("no glyphs");
    const int64_t height = static_cast<int64_t>(S16(hhea.start + 4)) - S16(hhea.start + 6);
    if (height <= 0) return Fail("the ascent is not above the descent");
    coordinateLimit = std::min<int64_t>(height * kCoordinateHeights, 32767);

    // Advance widths: `metrics` long records, then one side bearing for each
    // glyph after them; the last long record serves every later glyph.
    const uint64_t metrics = U16(hhea.start + 34);
    if (metrics == 0) return Fail("no horizontal metrics");
    const uint64_t needed = metrics >= numGlyphs ? 4 * uint64_t{numGlyphs} : 4 * metrics + 2 * (numGlyphs - metrics);
    if (hmtx.length < needed) return Fail("the horizontal metrics are too short");
    if (glyf.present && loca.length < (uint64_t{numGlyphs} + 1) * (locaFormat ? 4 : 2))
        return Fail("the glyph locations are too short");
    return true;
}

// The rasteriser takes the last Unicode subtable of the list.
bool FontChecker::CheckCharacterMap() {
    if (cmap.length < 4) return Fail("the character map is too short");
    const size_t count = U16(cmap.start + 2);
    if (!Fits(cmap.start + 4, 8 * count, cmap.End())) return Fail("the character map records lie outside it");
    uint64_t picked = 0;
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        const size_t record = cmap.start + 4 + 8 * i;
        const uint32_t platformId = U16(record), encoding = U16(record + 2);
        if (platformId == kPlatformUnicode ||
            (platformId == kPlatformMicrosoft && (encoding == kEncodingUnicodeBmp || encoding == kEncodingUnicodeFull))) {
            picked = U32(record + 4);
            found = true;
        }
    }
    if (!found) return Fail("no Unicode character map");
    if (!Fits(cmap.start + picked, 2, cmap.End())) return Fail("the character map subtable lies outside it");
    const size_t at = cmap.start + static_cast<size_t>(picked);
    switch (U16(at)) {
    case 0: return CheckByteMap(at, cmap.End());
    case 4: return CheckSegmentMap(at, cmap.End());
    case 6: return CheckTrimmedMap(at, cmap.End());
    case 12: return CheckGroupMap(at, cmap.End(), false);
    case 13: return CheckGroupMap(at, cmap.End(), true);
    default: return Fail("character map format " + std::to_string(U16(at)) + " is not read");
    }
}

// Format 0: one glyph byte per character below the subtable's length - 6.
bool FontChecker::CheckByteMap(size_t at, size_t end) {
    if (!Fits(at, 6, end)) return Fail("the character map subtable is too short");
    const size_t length = std::max<size_t>(U16(at + 2), 6);
    if (!Fits(at, length, end)) return Fail("the character map subtable is too short");
    for (size_t i = 6; i < length; ++i)
        if (!IsGlyph(U8(at + i))) return Fail("the character map names a glyph the font lacks");
    return true;
}

// Format 6: a run of glyph numbers from a first character.
bool FontChecker::CheckTrimmedMap(size_t at, size_t end) {
    if (!Fits(at, 10, end)) return Fail("the character map subtable is too short");
    const size_t count = U16(at + 8);
    if (!Fits(at + 10, 2 * count, end)) return Fail("the character map subtable is too short");
    for (size_t i = 0; i < count; ++i)
        if (!IsGlyph(U16(at + 10 + 2 * i))) return Fail("the character map names a glyph the font lacks");
    return true;
}

// Format 4: segments found by a binary search that trusts the header's search
// fields, so they must be the ones the segment count implies; every character
// of every segment must give a glyph the font has.
bool FontChecker::CheckSegmentMap(size_t at, size_t end) {
    if (!Fits(at, 14, end)) return Fail("the character map subtable is too short");
    const uint32_t segments = U16(at + 6) >> 1;
    if (segments == 0) return Fail("a character map without segments");
    uint32_t power = 1, log2 = 0;
    while (power * 2 <= segments) power *= 2, ++log2;
    if (U16(at + 8) != 2 * power || U16(at + 10) != log2 || U16(at + 12) != 2 * (segments - power))
        return Fail("the character map's search fields do not match its segments");
    const size_t ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                 rangeOffsets = deltas + 2 * segments;
    if (!Fits(ends, 8 * uint64_t{segments} + 2, end)) return Fail("the character map segments lie outside it");
    int64_t previousEnd = -1;
    for (uint32_t i = 0; i < segments; ++i) {
        const uint32_t last = U16(ends + 2 * i), first = U16(starts + 2 * i);
        if (static_cast<int64_t>(last) <= previousEnd) return Fail("the character map segments are out of order");
        if (first > last) continue; // covers no character
        if (static_cast<int64_t>(first) <= previousEnd) return Fail("the character map segments overlap");
        previousEnd = last;
        const int32_t delta = S16(deltas + 2 * i);
        const size_t rangeOffset = U16(rangeOffsets + 2 * i);
        for (uint32_t c = first; c <= last; ++c) {
            uint32_t glyph = (c + static_cast<uint32_t>(delta)) & 0xffff;
            if (rangeOffset != 0) {
                const size_t place = rangeOffsets + 2 * i + rangeOffset + 2 * (c - first);
                if (!Fits(place, 2, end)) return Fail("a character map glyph list lies outside it");
                glyph = U16(place);
            }
            if (!IsGlyph(glyph)) return Fail("the character map names a glyph the font lacks");
        }
    }
    return true;
}

// Formats 12 and 13: groups of characters with their first (or only) glyph.
bool FontChecker::CheckGroupMap(size_t at, size_t end, bool oneGlyphPerGroup) {
    if (!Fits(at, 16, end)) return Fail("the character map subtable is too short");
    const uint64_t groups = U32(at + 12);
    if (!Fits(at + 16, 12 * groups, end)) return Fail("the character map groups lie outside it");
    for (uint64_t i = 0; i < groups; ++i) {
        const size_t group = at + 16 + 12 * static_cast<size_t>(i);
        const uint64_t first = U32(group), last = U32(group + 4), glyph = U32(group + 8);
        if (first > last) continue; // the search never stops in it
        if (!IsGlyph(oneGlyphPerGroup ? glyph : glyph + (last - first)))
            return Fail("the character map names a glyph the font lacks");
    }
    return true;
}

// Where the glyph's data lies: false when the locations point backwards or
// past the glyph table; start == end for a glyph without outline.
bool FontChecker::GlyphPlace(uint32_t glyph, size_t& start, size_t& end) const {
    const size_t at = loca.start + glyph * (locaFormat ? 4 : 2);
    const uint64_t first = locaFormat ? U32(at) : 2 * uint64_t{U16(at)};
    const uint64_t next = locaFormat ? U32(at + 4) : 2 * uint64_t{U16(at + 2)};
    if (first > next || next > glyf.length) return false;
    start = glyf.start + static_cast<size_t>(first);
    end = glyf.start + static_cast<size_t>(next);
    return true;
}

bool FontChecker::CheckOutlines() {
    if (glyf.present) return CheckGlyphs();
    std::string why = CheckCffOutlines(b.data() + cff.start, cff.length, numGlyphs, coordinateLimit);
    return why.empty() || Fail(std::move(why));
}

bool FontChecker::CheckGlyphs() {
    glyphs.assign(numGlyphs, {});
    for (uint32_t glyph = 0; glyph < numGlyphs; ++glyph)
        if (!CheckGlyph(glyph, 0)) return false;
    return true;
}

bool FontChecker::CheckGlyph(uint32_t glyph, int depth) {
    GlyphState& s = glyphs[glyph]; // assigned once: the reference stays valid through the recursion
    if (s.state == State::Checking) return Fail("a composite glyph contains itself");
    if (s.state == State::Good) {
        if (depth + s.height > kMaxCompositeDepth) return Fail("composite glyphs nest too deep");
        return true;
    }
    size_t start = 0, end = 0;
    if (!GlyphPlace(glyph, start, end)) return Fail("a glyph lies outside the glyph table");
    uint64_t points = 0;
    int height = 0;
    if (start != end) {
        // The header: contour count and box; the outline may run on to the
        // table's end, which is as far as the reader can be sent.
        if (!Fits(start, 10, glyf.End())) return Fail("a glyph header lies outside the glyph table");
        if (!CheckBox(start)) return false;
        const int contours = S16(start);
        s.state = State::Checking;
        if (contours > 0 && !CheckSimpleGlyph(start, contours, points)) return false;
        if (contours < 0 && !CheckCompositeGlyph(start, depth, points, height)) return false;
    }
    s = {State::Good, static_cast<uint8_t>(height), static_cast<uint32_t>(points)};
    return true;
}

// The glyph's box sizes its bitmap.
bool FontChecker::CheckBox(size_t at) {
    const int32_t xMin = S16(at + 2), yMin = S16(at + 4), xMax = S16(at + 6), yMax = S16(at + 8);
    if (xMin > xMax || yMin > yMax) return Fail("a glyph box is upside down");
    if (!InRange(xMin) || !InRange(yMin) || !InRange(xMax) || !InRange(yMax)) return Fail("a glyph box is out of range");
    return true;
}

// Contour ends, instructions, point flags (a flag may repeat), then x and y
// deltas: read exactly as the rasteriser reads them.
bool FontChecker::CheckSimpleGlyph(size_t at, int contours, uint64_t& points) {
    const size_t ends = at + 10, fileEnd = glyf.End();
    if (!Fits(ends, 2 * static_cast<uint64_t>(contours) + 2, fileEnd)) return Fail("a glyph's contours lie outside it");
    int64_t previous = -1;
    for (int c = 0; c < contours; ++c) {
        const int64_t last = U16(ends + 2 * static_cast<size_t>(c));
        if (last <= previous) return Fail("a glyph's contour ends are out of order");
        previous = last;
    }
    const size_t count = static_cast<size_t>(previous) + 1;
    const size_t instructions = U16(ends + 2 * static_cast<size_t>(contours));
    size_t p = ends + 2 * static_cast<size_t>(contours) + 2 + instructions;
    std::vector<uint8_t> flags(count);
    for (size_t i = 0; i < count;) {
        if (!Fits(p, 1, fileEnd)) return Fail("a glyph's flags lie outside it");
        const uint8_t flag = b[p++];
        size_t repeat = 0;
        if (flag & kRepeat) {
            if (!Fits(p, 1, fileEnd)) return Fail("a glyph's flags lie outside it");
            repeat = b[p++];
        }
        for (size_t r = 0; r <= repeat && i < count; ++r) flags[i++] = flag;
    }
    if (!CheckCoordinates(p, flags, kShortX, kSameOrPositiveX) || !CheckCoordinates(p, flags, kShortY, kSameOrPositiveY))
        return false;
    // A contour that starts off the curve is closed through its next point.
    size_t first = 0;
    for (int c = 0; c < contours; ++c) {
        const size_t last = U16(ends + 2 * static_cast<size_t>(c));
        if (!(flags[first] & kOnCurve) && last == first) return Fail("a contour of one point off the curve");
        first = last + 1;
    }
    points = count + 2 * static_cast<uint64_t>(contours); // the reader's vertex bound
    return true;
}

bool FontChecker::CheckCoordinates(size_t& p, const std::vector<uint8_t>& flags, uint32_t shortBit, uint32_t sameBit) {
    const size_t fileEnd = glyf.End();
    int64_t value = 0;
    for (const uint8_t flag : flags) {
        if (flag & shortBit) {
            if (!Fits(p, 1, fileEnd)) return Fail("a glyph's coordinates lie outside it");
            value += (flag & sameBit) ? U8(p) : -static_cast<int64_t>(U8(p));
            p += 1;
        } else if (!(flag & sameBit)) {
            if (!Fits(p, 2, fileEnd)) return Fail("a glyph's coordinates lie outside it");
            value += S16(p);
            p += 2;
        }
        if (!InRange(value)) return Fail("a glyph's coordinates are out of range");
    }
    return true;
}

// Components placed by offsets (point matching is not read), each a glyph
// that is checked in turn, one level deeper.
bool FontChecker::CheckCompositeGlyph(size_t at, int depth, uint64_t& points, int& height) {
    if (depth >= kMaxCompositeDepth) return Fail("composite glyphs nest too deep");
    const size_t fileEnd = glyf.End();
    size_t p = at + 10;
    int components = 0;
    for (bool more = true; more;) {
        if (++components > kMaxComponents) return Fail("a composite glyph has too many components");
        if (!Fits(p, 4, fileEnd)) return Fail("a composite glyph lies outside the glyph table");
        const uint32_t flags = U16(p), part = U16(p + 2);
        p += 4;
        if (!(flags & kArgsAreOffsets)) return Fail("a composite glyph places a part by matching points");
        const size_t argumentBytes = (flags & kArgsAreWords) ? 4 : 2;
        const size_t transformBytes = (flags & kHasScale) ? 2 : (flags & kHasXYScale) ? 4 : (flags & kHasTwoByTwo) ? 8 : 0;
        if (!Fits(p, argumentBytes + transformBytes, fileEnd)) return Fail("a composite glyph lies outside the glyph table");
        const int32_t dx = (flags & kArgsAreWords) ? S16(p) : static_cast<int8_t>(b[p]);
        const int32_t dy = (flags & kArgsAreWords) ? S16(p + 2) : static_cast<int8_t>(b[p + 1]);
        if (!InRange(dx) || !InRange(dy)) return Fail("a composite glyph's offsets are out of range");
        p += argumentBytes + transformBytes;
        more = (flags & kMoreComponents) != 0;
        if (!IsGlyph(part)) continue; // the reader draws nothing for it
        if (!CheckGlyph(part, depth + 1)) return false;
        points += glyphs[part].points;
        height = std::max(height, 1 + glyphs[part].height);
        if (points > kMaxGlyphPoints) return Fail("a composite glyph has too many points");
    }
    height = std::max(height, 1);
    return true;
}

} // namespace

std::string CheckFont(const std::vector<uint8_t>& bytes, size_t& fontStart) {
    fontStart = 0;
    return FontChecker(bytes).Run(fontStart);
}

} // namespace platform
