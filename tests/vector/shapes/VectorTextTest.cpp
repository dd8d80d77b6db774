/*
 * Builds short texts in the stroke, outline, polygon, dot and line styles and compares the
 * resulting node trees with values worked out from the font. A builder reads text and size from a
 * VectorTextStyle, adds character nodes holding the shapes to the root, and writes the final pen
 * back into the style. The TrueType builders also write the glyph scale there, so the tests read
 * both only after the build. The log is one shared object, which is why tests that count its lines
 * clear it just before building. The last two tests feed hand-made vertex lists straight to the
 * contour walk.
 */
#include "nimbar/vector/shapes/VectorFont.h"

#include "nimbar/core/Log.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorTextGlyphs.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"
#include "support/CountOf.h"
#include "support/FontBytes.h"
#include "support/GlyphOutline.h"
#include "support/NonFinite.h"
#include "support/TestColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The test archive's font (DejaVu Sans Mono): 2384 units from descender to ascender.
constexpr float kFontHeight = 2384.0f;

VectorFont& TestFont() {
    VectorFont* font = VectorFont::GetOrLoad("font/PIXEARG_.TTF");
    // ASSERT_NE cannot be used here: it leaves with a plain return, which a function returning a
    // reference does not allow.
    EXPECT_NE(font, nullptr);
    return *font;
}

// Borrows the first entry of the font cache, which keeps ownership. The cache must not be empty,
// and the tests rely on this entry having no font info.
VectorFont* StrokeFont() { return VectorFont::GetCache().front().get(); }

// Fields other than text and size keep their defaults. The default size of 20 is behind the worked
// numbers of the stroke tests: 20 * 0.03 = 0.6 units per font unit.
VectorTextStyle Style(const std::string& text, float size = 20.0f) {
    VectorTextStyle style;
    style.text = text;
    style.size = size;
    return style;
}

// Twice the signed area of a closed polyline's points (shoelace).
float RingArea(const VectorShape& ring) {
    float area = 0.0f;
    for (size_t i = 0; i < ring.points.size(); ++i) {
        const glm::vec3& a = ring.points[i];
        // The index wraps from the last point to the first. Where the contour already repeats its
        // first point at the end, that extra pair is a point with itself and adds 0. The sum is
        // positive for counter-clockwise rings: the unit square gives 2.
        const glm::vec3& b = ring.points[(i + 1) % ring.points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

// Twice the summed signed area of a triangle shape.
float TrianglesArea(const VectorShape& shape) {
    float area = 0.0f;
    // Written as t + 2 < size because size() - 2 would wrap round to a huge unsigned number for an
    // empty list.
    for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
        const glm::vec3& a = shape.points[static_cast<size_t>(shape.indices[t])];
        const glm::vec3& b = shape.points[static_cast<size_t>(shape.indices[t + 1])];
        const glm::vec3& c = shape.points[static_cast<size_t>(shape.indices[t + 2])];
        // The cross product of two edges is positive for a counter-clockwise triangle: (0,0),
        // (1,0), (0,1) gives 1, twice its area of one half. A triangle wound the other way
        // subtracts, so a fill with mixed winding misses the expected sum instead of hiding in it.
        area += (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    }
    return area;
}

// Walks the node's own shapes, then its children. A tree without points also passes, so a caller
// has to check separately that something was built.
bool AllFinite(const SceneNode& node) {
    for (const auto& shape : node.shapes)
        for (const glm::vec3& p : shape->points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    for (const auto& child : node.children)
        if (!AllFinite(*child)) return false;
    return true;
}

} // namespace

// The expected points are font units times 0.6. The bar runs from x 4 to 14 at height 7, which
// gives 2.4, 8.4 and 4.2; the advance of 18 leaves the pen at 10.8.
TEST(VectorText, StrokeLetterAHasTwoLegsAndABar) {
    VectorTextStyle style = Style("A");
    SceneNode root;
    VectorFont::BuildStrokeText(nullptr, style, root, kRed);
    ASSERT_EQ(root.children.size(), 1u);
    const SceneNode& a = *root.children[0];
    ASSERT_EQ(a.shapes.size(), 3u);
    // The bar is the third stroke, after the two legs, so this index depends on the stroke order
    // of the glyph.
    const VectorShape& bar = *a.shapes[2];
    ASSERT_EQ(bar.points.size(), 2u);
    EXPECT_NEAR(bar.points[0].x, 2.4f, 1e-5f);
    EXPECT_NEAR(bar.points[0].y, 4.2f, 1e-5f);
    EXPECT_NEAR(bar.points[1].x, 8.4f, 1e-5f);
    EXPECT_NEAR(bar.points[1].y, 4.2f, 1e-5f);
    EXPECT_EQ(bar.color, kRed);
    EXPECT_EQ(bar.colorOverride, nullptr);
    EXPECT_EQ(bar.mask, kShapeMaskOutline);
    EXPECT_NEAR(style.penX, 10.8f, 1e-5f);
}

TEST(VectorText, StrokePenFollowsTabsLineFeedsAndSkipsOtherBytes) {
    // Units per font unit at size 20. Tab stops stand 40 font units apart, so 24 output units, and
    // a line is 35 font units high, so 21.
    const float k = 20.0f * 0.03f;
    struct Case {
        const char* text;
        size_t children;
        float penX, penY;
    };
    // A tab moves to the next stop and does not add a fixed width: after the A the pen is at 18
    // and goes to 40, not to 58. A space still gets a node and an advance of 16, while control and
    // high bytes give neither. After the line feed x restarts at 0, so only the b's advance of 19
    // remains.
    for (const Case& c : {Case{"\t", 0, 40 * k, 0}, Case{"\t\t", 0, 80 * k, 0}, Case{"A\t", 1, 40 * k, 0},
                          Case{"a\nb", 2, 19 * k, -35 * k}, Case{" ", 1, 16 * k, 0}, Case{"\x01\x7f\xe9", 0, 0, 0},
                          Case{"", 0, 0, 0}}) {
        SCOPED_TRACE(c.text);
        VectorTextStyle style = Style(c.text);
        style.penX = style.penY = 5.0f; // reset by the builder
        SceneNode root;
        VectorFont::BuildStrokeText(nullptr, style, root, kRed);
        EXPECT_EQ(root.children.size(), c.children);
        EXPECT_NEAR(style.penX, c.penX, 1e-4f);
        EXPECT_NEAR(style.penY, c.penY, 1e-4f);
    }
    // The b after the line feed starts at the left, one line down.
    VectorTextStyle a = Style("a\nb"), b = Style("b");
    SceneNode two, one;
    VectorFont::BuildStrokeText(nullptr, a, two, kRed);
    VectorFont::BuildStrokeText(nullptr, b, one, kRed);
    ASSERT_EQ(two.children.size(), 2u);
    EXPECT_TRUE(two.children[0]->shapes.size() > 0 && one.children[0]->shapes.size() > 0);
    // Comparing with a b built on its own checks both directions at once: an x left over from the
    // first line would show up as well as a wrong line height.
    EXPECT_EQ(two.children[1]->shapes[0]->points[0], one.children[0]->shapes[0]->points[0] - glm::vec3(0, 35 * k, 0));
}

// At size 0 a tab has no stop to go to: it leaves the pen, which stays a number.
TEST(VectorText, StrokeTabAtSizeZeroLeavesThePen) {
    // One tab comes before any letter and one after, with a stop distance of 40 * 0 * 0.03 = 0 in
    // both cases. Dividing the pen by that distance would give 0 / 0, which is not a number and
    // would spread to the points of the next letter.
    VectorTextStyle style = Style("\tA\tB", 0.0f);
    SceneNode root;
    VectorFont::BuildStrokeText(nullptr, style, root, kRed);
    EXPECT_EQ(style.penX, 0.0f);
    // The letters keep their nodes although the size shrinks them to a point. The count matters
    // because AllFinite would also accept an empty tree.
    EXPECT_EQ(root.children.size(), 2u);
    EXPECT_TRUE(AllFinite(root));
}

// The height is ascender minus descender, with the descender normally negative: 800 + 200 = 1000
// gives 40 / 1000 = 0.04, and 1901 + 483 gives the 2384 of kFontHeight. Swapped metrics yield 0
// rather than a negative scale, which would mirror the text.
TEST(VectorText, GlyphScaleIsTheSizeOverTheFontHeight) {
    EXPECT_FLOAT_EQ(ComputeGlyphScale(40.0f, 800, -200), 0.04f);
    EXPECT_FLOAT_EQ(ComputeGlyphScale(20.0f, 1901, -483), 20.0f / kFontHeight);
    EXPECT_EQ(ComputeGlyphScale(40.0f, 500, 500), 0.0f) << "no height: no text";
    EXPECT_EQ(ComputeGlyphScale(40.0f, -200, 800), 0.0f);
}

TEST(VectorText, OutlinesOfOAndColonAreClosedContours) {
    VectorFont& font = TestFont();
    struct Case {
        const char* text;
        bool nested; // one contour inside the other (o) or side by side (:)
    };
    for (const Case& c : {Case{"o", true}, Case{":", false}}) {
        SCOPED_TRACE(c.text);
        VectorTextStyle style = Style(c.text, 40.0f);
        SceneNode root;
        VectorFont::BuildOutlineText(&font, style, root, kRed);
        EXPECT_FLOAT_EQ(style.glyphScale, 40.0f / kFontHeight);
        ASSERT_EQ(root.children.size(), 1u);
        const SceneNode& glyph = *root.children[0];
        ASSERT_EQ(glyph.shapes.size(), 2u);
        for (const auto& contour : glyph.shapes) {
            // More than three points, because a closed contour repeats its first point: even a
            // triangle takes four.
            ASSERT_GT(contour->points.size(), 3u);
            EXPECT_EQ(contour->points.front(), contour->points.back()) << "the walk returns to its start";
            EXPECT_EQ(contour->color, kRed);
            EXPECT_GT(contour->length, 0.0f);
        }
        // Strict on all four sides, so boxes that only touch or overlap do not count as nested.
        // The caller tries both orders, as the font may list the hole before or after the ring.
        const auto inside = [](const Bounds2D& in, const Bounds2D& out) {
            return in.min.x > out.min.x && in.max.x < out.max.x && in.min.y > out.min.y && in.max.y < out.max.y;
        };
        const Bounds2D& a = glyph.shapes[0]->bounds;
        const Bounds2D& b = glyph.shapes[1]->bounds;
        EXPECT_EQ(inside(a, b) || inside(b, a), c.nested);
        // y grows upwards from the baseline at 0, so the glyph's top lies above it and stays below
        // the full text size of 40.
        EXPECT_GT(std::max(a.max.y, b.max.y), 0.0f);
        EXPECT_LT(std::max(a.max.y, b.max.y), 40.0f);
        const int glyphIndex = font.fontInfo->GetGlyphIndex(c.text[0]);
        EXPECT_FLOAT_EQ(style.penX, static_cast<float>(font.fontInfo->GetAdvanceWidth(glyphIndex)) * style.glyphScale);
    }
}

// OpenType fonts draw with cubic curves: their "O" comes out as two closed
// contours filling the glyph's box, flattened to within a font unit, and as
// a ring of triangles in the polygon style.
TEST(VectorText, OpenTypeOInOutlineAndPolygonStylesFollowsItsCubicOutline) {
    for (const char* name : kOpenTypeFonts) {
        SCOPED_TRACE(name);
        VectorFont* font = VectorFont::GetOrLoad(OpenTypeFontPath(name));
        ASSERT_NE(font, nullptr);
        const platform::TrueTypeFont& info = *font->fontInfo;
        const int glyph = info.GetGlyphIndex('O');
        const std::vector<platform::GlyphVertex> vertices = info.GetGlyphShape(glyph);
        int ascender = 0, descender = 0;
        info.GetAscenderDescender(ascender, descender);
        // Each font brings its own metrics, so the scale is worked out from them here; kFontHeight
        // holds for the other test font only.
        const float glyphScale = 40.0f / static_cast<float>(ascender - descender);
        // The glyph's box from its on-curve points (a well-made O has one at each extreme).
        Bounds2D box;
        for (const platform::GlyphVertex& v : vertices)
            GrowBounds2D(box, glm::vec2(static_cast<float>(v.x), static_cast<float>(v.y)) * glyphScale);

        VectorTextStyle style = Style("O", 40.0f);
        SceneNode outline;
        VectorFont::BuildOutlineText(font, style, outline, kRed);
        EXPECT_FLOAT_EQ(style.glyphScale, glyphScale);
        EXPECT_FLOAT_EQ(style.penX, static_cast<float>(info.GetAdvanceWidth(glyph)) * glyphScale);
        ASSERT_EQ(outline.children.size(), 1u);
        const SceneNode& contours = *outline.children[0];
        ASSERT_EQ(contours.shapes.size(), 2u) << "the ring and its hole";
        size_t points = 0;
        for (const auto& contour : contours.shapes) {
            EXPECT_EQ(contour->points.front(), contour->points.back()) << "closed";
            points += contour->points.size();
        }
        EXPECT_GT(points, 2 * vertices.size()) << "cubic curves cut into pieces";
        Bounds2D drawn;
        contours.GrowBounds(drawn);
        // Two font units in output units, the slack allowed between the box of the flattened curve
        // and that of the on-curve points.
        const float unit = 2.0f * glyphScale;
        EXPECT_NEAR(drawn.min.x, box.min.x, unit);
        EXPECT_NEAR(drawn.min.y, box.min.y, unit);
        EXPECT_NEAR(drawn.max.x, box.max.x, unit);
        EXPECT_NEAR(drawn.max.y, box.max.y, unit);
        // The inner absolute values drop the winding direction of each contour and the outer one
        // their order: doubled areas of 100 and -60, or of -60 and 100, both give 40.
        const float ring = std::abs(std::abs(RingArea(*contours.shapes[0])) - std::abs(RingArea(*contours.shapes[1])));

        VectorTextStyle polyStyle = Style("O", 40.0f);
        SceneNode poly;
        VectorFont::BuildPolyText(font, polyStyle, poly, kRed, 0.5f, glm::vec4(0.2f, 0.2f, 0.2f, 1));
        ASSERT_EQ(poly.children.size(), 1u);
        const SceneNode& glyphNode = *poly.children[0];
        ASSERT_EQ(glyphNode.shapes.size(), 1u);
        // Both sides are doubled areas, so they compare directly. The triangle sum keeps its sign:
        // a fill facing backwards would come out as minus the ring and fail.
        EXPECT_NEAR(TrianglesArea(*glyphNode.shapes[0]), ring, ring * 1e-4f) << "the ring less its hole, facing front";
        EXPECT_EQ(glyphNode.children.size(), 2u) << "walls and back";
    }
}

// In the outline style a line feed moves down by the whole size, 40 here, unlike the stroke style
// with its 35 font units. The two letters are compared point by point, so an x that did not return
// to the start would fail too.
TEST(VectorText, OutlineLineFeedMovesThePenDownBySize) {
    VectorTextStyle style = Style("o\no", 40.0f);
    SceneNode root;
    VectorFont::BuildOutlineText(&TestFont(), style, root, kRed);
    ASSERT_EQ(root.children.size(), 2u);
    const VectorShape& first = *root.children[0]->shapes[0];
    const VectorShape& second = *root.children[1]->shapes[0];
    ASSERT_EQ(first.points.size(), second.points.size());
    for (size_t i = 0; i < first.points.size(); ++i)
        EXPECT_EQ(second.points[i], first.points[i] - glm::vec3(0, 40, 0));
    EXPECT_FLOAT_EQ(style.penY, -40.0f);
}

TEST(VectorText, PolygonsOfOAndColonFillTheirRegions) {
    VectorFont& font = TestFont();
    for (const char* text : {"o", ":"}) {
        SCOPED_TRACE(text);
        // The outlines' areas: the ring less the hole for o, both dots for the colon.
        VectorTextStyle outlineStyle = Style(text, 40.0f);
        SceneNode outline;
        VectorFont::BuildOutlineText(&font, outlineStyle, outline, kRed);
        ASSERT_EQ(outline.children.size(), 1u);
        const float a0 = RingArea(*outline.children[0]->shapes[0]), a1 = RingArea(*outline.children[0]->shapes[1]);
        const float expected =
            std::string(text) == "o" ? std::abs(std::abs(a0) - std::abs(a1)) : std::abs(a0) + std::abs(a1);

        // Without depth the front is the whole glyph. With depth the walls and the back arrive as
        // two child nodes, while the front stays the glyph's single shape, so its area must be the
        // same in both rounds.
        for (float depth : {0.0f, 0.5f}) {
            SCOPED_TRACE(depth);
            VectorTextStyle style = Style(text, 40.0f);
            SceneNode root;
            VectorFont::BuildPolyText(&font, style, root, kRed, depth, glm::vec4(0.2f, 0.2f, 0.2f, 1));
            ASSERT_EQ(root.children.size(), 1u);
            const SceneNode& glyph = *root.children[0];
            ASSERT_EQ(glyph.shapes.size(), 1u) << "the contours are consumed by the fill";
            const VectorShape& front = *glyph.shapes[0];
            EXPECT_EQ(front.mask, kShapeMaskFront);
            EXPECT_EQ(front.color, kRed);
            EXPECT_NEAR(TrianglesArea(front), expected, expected * 1e-4f) << "counter-clockwise fronts";
            EXPECT_EQ(glyph.children.size(), depth == 0.0f ? 0u : 2u);
        }
    }
}

// The outline and polygon styles advance by glyph 0 for such characters but add no node. The other
// styles differ: the stroke builder leaves the pen alone for these bytes, and the line builder
// draws glyph 0.
TEST(VectorText, MissingCharactersAndEmptyTextOnlyMoveThePen) {
    VectorFont& font = TestFont();
    const platform::TrueTypeFont& info = *font.fontInfo;
    const float glyphScale = 20.0f / kFontHeight;
    const float missingAdvance = static_cast<float>(info.GetAdvanceWidth(0)) * glyphScale;
    struct Case {
        const char* text;
        float penX;
    };
    // \x01 has no glyph; bytes above 127 name no character and give glyph 0.
    for (const Case& c : {Case{"", 0.0f}, Case{"\x01", missingAdvance}, Case{"\xe9\xff", 2 * missingAdvance}}) {
        SCOPED_TRACE(c.text);
        for (const bool poly : {false, true}) {
            VectorTextStyle style = Style(c.text);
            SceneNode root;
            if (poly) VectorFont::BuildPolyText(&font, style, root, kRed, 0.5f, kRed);
            else VectorFont::BuildOutlineText(&font, style, root, kRed);
            EXPECT_TRUE(root.children.empty());
            EXPECT_FLOAT_EQ(style.penX, c.penX);
        }
    }
}

namespace {

// Coverage runs from 0 to 255 and a pixel counts as lit from 128 on. The dot and line tests
// compare this count with what the builders drew, so the threshold has to agree with theirs.
size_t CountLit(const platform::GlyphBitmap& bitmap) {
    size_t lit = 0;
    for (const uint8_t c : bitmap.coverage) lit += c >= 128 ? 1 : 0;
    return lit;
}

} // namespace

TEST(VectorText, DotsDashAcrossEveryLitPixel) {
    VectorFont& font = TestFont();
    VectorTextStyle style = Style("o");
    style.scale = 2.0f;
    style.dotSize = 0.25f;
    SceneNode root;
    VectorFont::BuildDotText(&font, style, root, kRed);
    EXPECT_FLOAT_EQ(style.glyphScale, 40.0f / kFontHeight);
    platform::GlyphBitmap bitmap;
    // The same bitmap is rendered again at the scale the builder reported, 20 * 2 = 40 pixels of
    // font height, so that its size, top and coverage can be set against the shapes.
    ASSERT_TRUE(font.fontInfo->GetGlyphBitmap(font.fontInfo->GetGlyphIndex('o'), style.glyphScale, bitmap));
    ASSERT_EQ(root.children.size(), 1u);
    const SceneNode& glyph = *root.children[0];
    ASSERT_EQ(glyph.shapes.size(), bitmap.coverage.size()) << "one shape per pixel, lit or not";
    size_t dashes = 0;
    for (size_t p = 0; p < glyph.shapes.size(); ++p) {
        const VectorShape& dot = *glyph.shapes[p];
        // Unlit pixels keep an empty shape. That keeps the shape index equal to the pixel index,
        // from which row and column are recovered below.
        if (dot.points.empty()) continue;
        ++dashes;
        ASSERT_EQ(dot.points.size(), 2u);
        const int i = static_cast<int>(p) / bitmap.width, j = static_cast<int>(p) % bitmap.width;
        // Positions are divided by the scale of 2 but the dot's width is not. Column 3 has its
        // centre at 3.5 / 2 = 1.75, and its dash runs from 1.625 to 1.875.
        EXPECT_NEAR(dot.points[1].x - dot.points[0].x, 0.25f, 1e-5f);
        EXPECT_NEAR((dot.points[0].x + dot.points[1].x) * 0.5f, (j + 0.5f) / 2.0f, 1e-5f);
        // Bitmap rows count downwards while y grows upwards, hence the minus. With a top of -22,
        // row 0 lies at -(0.5 - 22) / 2 = 10.75.
        EXPECT_NEAR(dot.points[0].y, -(i + 0.5f + bitmap.top) / 2.0f, 1e-5f);
    }
    EXPECT_EQ(dashes, CountLit(bitmap));
}

TEST(VectorText, LinesRunAcrossEveryRowOfLitPixels) {
    VectorFont& font = TestFont();
    VectorTextStyle style = Style("o");
    SceneNode root;
    VectorFont::BuildLineText(&font, style, root, kRed);
    platform::GlyphBitmap bitmap;
    ASSERT_TRUE(font.fontInfo->GetGlyphBitmap(font.fontInfo->GetGlyphIndex('o'), style.glyphScale, bitmap));
    ASSERT_EQ(root.children.size(), 1u);
    // Each run covers its pixels from the first to the last: their count adds up to the lit pixels.
    size_t covered = 0;
    for (const auto& run : root.children[0]->shapes) {
        ASSERT_EQ(run->points.size(), 2u);
        EXPECT_EQ(run->points[0].y, run->points[1].y);
        // At scale 1 a run's length is the distance between its first and last pixel, one less
        // than their number: columns 3 to 7 give 4 + 1 = 5. A single lit pixel has length 0 and
        // still counts as 1.
        covered += static_cast<size_t>(std::lround(run->points[1].x - run->points[0].x)) + 1;
    }
    EXPECT_EQ(covered, CountLit(bitmap));
    EXPECT_GE(root.children[0]->shapes.size(), 2u * static_cast<size_t>(bitmap.height) / 3)
        << "two runs across the hole";
}

namespace {

using Builder = void (*)(const VectorFont*, VectorTextStyle&, SceneNode&, const glm::vec4&);

// The tree of `text` in the test font at size 20; `penX` where the pen ends.
std::unique_ptr<SceneNode> BuildText(Builder builder, const char* text, float* penX = nullptr) {
    VectorTextStyle style = Style(text);
    auto root = std::make_unique<SceneNode>();
    builder(&TestFont(), style, *root, kRed);
    // The style is local to this function, so the pen the builder wrote into it has to be handed
    // out before it goes.
    if (penX) *penX = style.penX;
    return root;
}

} // namespace

// The line style adds a node without shapes for the line feed and the dot style adds none. The
// next test depends on this: its second letter is child 2 for lines but child 1 for dots.
TEST(VectorText, LineFeedsMakeAnEmptyLineGlyphButNoDot) {
    EXPECT_TRUE(BuildText(VectorFont::BuildDotText, "\n")->children.empty());
    const auto lines = BuildText(VectorFont::BuildLineText, "\n");
    ASSERT_EQ(lines->children.size(), 1u);
    EXPECT_TRUE(lines->children[0]->shapes.empty()) << "the glyph index stays one per character";
}

// A second line starts at the left, one size (20) below the first, at every scale.
TEST(VectorText, RasterLinesStandOneSizeApart) {
    struct Case {
        const char* style;
        Builder builder;
        size_t secondLine; // child index of the second "o"
        float scale;
    };
    // Scales other than 1 show that the line step is in output units. If it were 20 pixels and
    // then divided by the scale, the lines would stand 10 apart at scale 2 and 40 apart at scale
    // 0.5.
    for (const Case& c : {Case{"dots", VectorFont::BuildDotText, 1, 1.0f}, Case{"dots", VectorFont::BuildDotText, 1, 2.0f},
                          Case{"lines", VectorFont::BuildLineText, 2, 1.0f},
                          Case{"lines", VectorFont::BuildLineText, 2, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.style << " at scale " << c.scale);
        VectorTextStyle style = Style("o\no");
        style.scale = c.scale;
        SceneNode root;
        c.builder(&TestFont(), style, root, kRed);
        ASSERT_EQ(root.children.size(), c.secondLine + 1);
        const SceneNode& first = *root.children[0];
        const SceneNode& second = *root.children[c.secondLine];
        ASSERT_EQ(first.shapes.size(), second.shapes.size());
        // Two empty glyphs would pass the loops below without a single comparison.
        ASSERT_FALSE(first.shapes.empty());
        for (size_t s = 0; s < first.shapes.size(); ++s) {
            ASSERT_EQ(first.shapes[s]->points.size(), second.shapes[s]->points.size());
            for (size_t p = 0; p < first.shapes[s]->points.size(); ++p) {
                const glm::vec3 a = first.shapes[s]->points[p], b = second.shapes[s]->points[p];
                EXPECT_NEAR(b.x, a.x, 1e-4f);
                EXPECT_NEAR(b.y, a.y - 20.0f, 1e-4f);
            }
        }
    }
}

// A byte above 127 renders glyph 0 in the raster styles, as a character without glyph does.
TEST(VectorText, BytesAbove127RenderTheMissingGlyph) {
    // Where char is signed, the byte e9 reads as -23, so it must not reach the glyph lookup as a
    // negative number. It is compared with \x01, which has no glyph in this font: same number of
    // runs, same pen.
    float highPen = 0.0f, missingPen = 0.0f;
    const auto highRoot = BuildText(VectorFont::BuildLineText, "\xe9", &highPen);
    const auto missingRoot = BuildText(VectorFont::BuildLineText, "\x01", &missingPen);
    ASSERT_EQ(highRoot->children.size(), 1u);
    ASSERT_EQ(missingRoot->children.size(), 1u);
    ASSERT_EQ(highRoot->children[0]->shapes.size(), missingRoot->children[0]->shapes.size());
    EXPECT_FALSE(highRoot->children[0]->shapes.empty()) << "the missing-glyph box";
    EXPECT_EQ(highPen, missingPen);
}

// Bitmaps are rendered only at a glyph scale that is a positive number and at
// most 256 pixels high: larger ones would take gigabytes.
TEST(VectorText, RasterStylesRenderOnlyUpTo256Pixels) {
    VectorFont& font = TestFont();
    struct Case {
        float size, scale;
        bool builds;
    };
    // The limit applies to size times scale: 128 * 2 = 256 still builds, 200 * 2 = 400 does not.
    // 1e30 * 1e30 exceeds the float range and becomes infinity. NaN fails every ordered
    // comparison, so a check that only asked for "greater than 256" would let it through.
    for (const Case& c : {Case{128, 2, true}, Case{200, 2, false}, Case{1e30f, 1e30f, false}, Case{20, 0, false},
                          Case{kNaN, 1, false}, Case{20, kNaN, false}, Case{-20, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.size << " x " << c.scale);
        for (const bool dots : {false, true}) {
            VectorTextStyle style = Style("i", c.size);
            style.scale = c.scale;
            SceneNode root;
            Log::Get().Clear();
            if (dots) VectorFont::BuildDotText(&font, style, root, kRed);
            else VectorFont::BuildLineText(&font, style, root, kRed);
            EXPECT_EQ(!root.children.empty(), c.builds);
            // A refused text leaves exactly one line in the log, counted by its line feed, and an
            // accepted one leaves none.
            const std::string log = Log::Get().GetText();
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.builds ? 0 : 1) << log;
        }
    }
}

namespace {

// The bytes a tree holds: its nodes, its shapes and their point, length and
// index arrays, with a heap block's bookkeeping for each allocation.
size_t StoredBytes(const SceneNode& node) {
    constexpr size_t kBlock = 16;
    // An array without capacity has no heap block and costs nothing. Otherwise the bookkeeping is
    // added once: two points take 2 * 12 + 16 = 40 bytes.
    const auto array = [&](size_t bytes) { return bytes == 0 ? 0 : bytes + kBlock; };
    // Capacity is counted, not size, since memory that is reserved but unused is held just the
    // same.
    size_t bytes = sizeof(SceneNode) + kBlock + array(node.shapes.capacity() * sizeof(void*)) +
                   array(node.children.capacity() * sizeof(void*));
    for (const auto& shape : node.shapes) {
        bytes += sizeof(VectorShape) + kBlock + array(shape->points.capacity() * sizeof(glm::vec3)) +
                 array(shape->GetRunningLengths().capacity() * sizeof(float)) +
                 array(shape->indices.capacity() * sizeof(int32_t)) +
                 array(shape->simplifiedIndices.capacity() * sizeof(int32_t));
    }
    // The pointers to the children are already in the parent's array above; the recursion adds the
    // nodes themselves and what they hold.
    for (const auto& child : node.children) bytes += StoredBytes(*child);
    return bytes;
}

} // namespace

// One dot per lit pixel at 256 pixels a glyph is some 7 MB a character: the
// raster styles stop, with one log line, before a text grows past its bound.
TEST(VectorText, RasterTextOfAThousandCharactersStaysUnder64MB) {
    VectorFont& font = TestFont();
    const size_t kLimit = size_t{64} << 20;
    struct Case {
        const char* what;
        Builder builder;
        float size, scale;
        size_t characters;
        bool whole; // every character built
    };
    // The element type is spelled out because the loop cannot deduce one from bare brace lists.
    for (const Case& c : std::initializer_list<Case>{
             {"dots at 256 pixels", VectorFont::BuildDotText, 128, 2, 1000, false},
             {"dots at 20 pixels", VectorFont::BuildDotText, 20, 1, 1000, true},
             {"lines at 256 pixels", VectorFont::BuildLineText, 128, 2, 1000, true},
             {"more lines at 256 pixels", VectorFont::BuildLineText, 128, 2, 3000, false},
         }) {
        SCOPED_TRACE(c.what);
        std::string text;
        while (text.size() < c.characters) text += "Sphinx of black quartz, judge my vow! ";
        // The sentence has 38 characters, so 27 copies make 1026, which are cut back to 1000.
        text.resize(c.characters);
        VectorTextStyle style = Style(text, c.size);
        style.scale = c.scale;
        SceneNode root;
        Log::Get().Clear();
        c.builder(&font, style, root, kRed);
        EXPECT_LT(StoredBytes(root), kLimit);
        // A single log line for the whole text: the builder must stop at the bound and not report
        // every character that follows. Lines need one shape per run instead of one per pixel, so
        // a thousand characters fit at 256 pixels where dots do not.
        EXPECT_EQ(CountOf(Log::Get().GetText(), "[VectorFont]"), c.whole ? 0 : 1) << Log::Get().GetText();
        // Spaces count as well, because the raster styles give them a node of their own.
        if (c.whole) EXPECT_EQ(root.children.size(), c.characters);
        else EXPECT_GT(root.children.size(), 1u) << "the text starts";
    }
}

// The stroke font (and no font) has no font info: the TrueType styles build nothing.
TEST(VectorText, TrueTypeStylesBuildNothingWithoutFontInfo) {
    // The cast gives the null entry the same type as the others; a bare nullptr would keep the
    // loop from deducing one.
    for (VectorFont* font : {StrokeFont(), VectorFont::GetOrLoad("simplex"), static_cast<VectorFont*>(nullptr)}) {
        VectorTextStyle style = Style("Ao");
        // All four builders share this root and style, so one pair of checks at the end covers
        // them together.
        SceneNode root;
        VectorFont::BuildOutlineText(font, style, root, kRed);
        VectorFont::BuildPolyText(font, style, root, kRed, 0.5f, kRed);
        VectorFont::BuildDotText(font, style, root, kRed);
        VectorFont::BuildLineText(font, style, root, kRed);
        EXPECT_TRUE(root.children.empty());
        EXPECT_EQ(style.glyphScale, 1.0f) << "left as it was";
    }
}


TEST(VectorText, ContourWalkTurnsVertexListsIntoPolylines) {
    using V = platform::GlyphVertex;
    struct Case {
        const char* what;
        std::vector<V> outline;
        std::vector<std::vector<glm::vec2>> shapes; // in font units
    };
    // Curve vertices name their end point first and their control points after it. Straight curves
    // add just their end point, which keeps the expected lists short. In the unknown-kind case the
    // curve must start at (2,2); started at (50,50) it would bend and yield more points. Contours
    // are not closed by the walk: a polyline ends at its last vertex.
    const std::vector<Case> cases = {
        {"a square",
         {OutlineVertex(V::Move, 0, 0), OutlineVertex(V::Line, 10, 0), OutlineVertex(V::Line, 10, 10),
          OutlineVertex(V::Line, 0, 0)},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
        {"two contours",
         {OutlineVertex(V::Move, 0, 0), OutlineVertex(V::Line, 4, 0), OutlineVertex(V::Move, 8, 8),
          OutlineVertex(V::Line, 8, 2)},
         {{{0, 0}, {4, 0}}, {{8, 8}, {8, 2}}}},
        {"a line before any move starts at the origin", {OutlineVertex(V::Line, 6, 0), OutlineVertex(V::Line, 6, 6)},
         {{{0, 0}, {6, 0}, {6, 6}}}},
        {"a curve before any move", {OutlineVertex(V::Quadratic, 8, 0, 4, 0)}, {{{0, 0}, {8, 0}}}},
        {"an unknown kind is skipped and is not the previous point",
         {OutlineVertex(V::Move, 2, 2), OutlineVertex(9, 50, 50), OutlineVertex(V::Quadratic, 6, 2, 4, 2)},
         {{{2, 2}, {6, 2}}}},
        {"a straight cubic", {OutlineVertex(V::Move, 0, 0), OutlineVertex(V::Cubic, 9, 0, 3, 0, 6, 0)},
         {{{0, 0}, {9, 0}}}},
        {"no vertices", {}, {}},
    };
    const float glyphScale = 0.5f;
    // An offset in output units, added after scaling: the font point (10, 0) becomes (105, -10).
    // Halves of these whole numbers are exact in floats, so the points can be compared for
    // equality.
    const glm::vec2 pen{100, -10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneNode glyph;
        AddGlyphContours(c.outline, glyphScale, pen, &kRed, glyph);
        ASSERT_EQ(glyph.shapes.size(), c.shapes.size());
        for (size_t s = 0; s < c.shapes.size(); ++s) {
            ASSERT_EQ(glyph.shapes[s]->points.size(), c.shapes[s].size());
            EXPECT_EQ(glyph.shapes[s]->color, kRed);
            for (size_t i = 0; i < c.shapes[s].size(); ++i)
                EXPECT_EQ(glyph.shapes[s]->points[i], glm::vec3(c.shapes[s][i] * glyphScale + pen, 0.0f));
        }
    }
}

TEST(VectorText, ContourWalkFlattensCurvesInFontUnits) {
    using V = platform::GlyphVertex;
    // An arch to the right and a bowl back to the start. The arch rises to 500 font units, and cut
    // into n even pieces it strays from the curve by 500 / n².
    const std::vector<V> bowl = {OutlineVertex(V::Move, 0, 0), OutlineVertex(V::Quadratic, 1000, 0, 500, 1000),
                                 OutlineVertex(V::Cubic, 0, 0, 800, -800, 200, -800)};
    SceneNode glyph;
    // At this scale the arch is only 5 units high in the output. A tolerance of one output unit
    // would be met by 3 pieces, while one font unit takes about 23, so the point count below tells
    // the two apart.
    AddGlyphContours(bowl, 0.01f, {0, 0}, nullptr, glyph);
    ASSERT_EQ(glyph.shapes.size(), 1u);
    const VectorShape& shape = *glyph.shapes[0];
    EXPECT_GT(shape.points.size(), 20u) << "cut until within a font unit, not an output unit";
    EXPECT_EQ(shape.points.back(), glm::vec3(0, 0, 0));
    EXPECT_EQ(shape.color, glm::vec4(1, 1, 1, 1)) << "no colour given: the shape's own";
}
