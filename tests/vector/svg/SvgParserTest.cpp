/*
 * Feeds small SVG texts to the parser and checks the image it returns: a linked list of shapes,
 * each with a linked list of paths made of cubic segments. The early tests cover attributes,
 * paints, basic shapes, view box scaling and gradients; later ones push the parser to its limits,
 * then over a folder of sample files and oversized or cut-off texts. Bad input is expected to give
 * an image with less in it, not a null result. Tests that count log lines clear the shared log
 * just before parsing.
 */
#include "nimbar/vector/svg/SvgImage.h"
#include "nimbar/vector/svg/SvgParser.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "support/ZipBytes.h"
#include "vector/svg/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Null stands for no image, no shape or more than one shape, so a single ASSERT_NE covers all
// three. The pointer belongs to the image and must not be used after image is assigned again.
const SvgShape* OnlyShape(const SvgImagePtr& image) {
    if (!image || !image->shapes || image->shapes->next) return nullptr;
    return image->shapes;
}

} // namespace

TEST(SvgParser, KeepsIdsAndClassesOfElementsAndGroups) {
    SvgImagePtr image = ParseSvgText(SvgDocument("<g class=\"a\" id=\"b\"><circle cx=\"50\" cy=\"50\" r=\"10\"/></g>"));
    const SvgShape* shape = OnlyShape(image);
    ASSERT_NE(shape, nullptr);
    // The circle has neither attribute itself; both come from the group around it, and the path
    // carries the id as well.
    EXPECT_STREQ(shape->className, "a");
    EXPECT_STREQ(shape->id, "b");
    EXPECT_STREQ(shape->paths->id, "b");

    image = ParseSvgText(SvgDocument("<path class=\"abcdefghijklmnopqrstuvwxyz\" id=\"" + std::string(100, 'i') +
                                     "\" d=\"M0 0 L1 1\"/>"));
    ASSERT_NE(OnlyShape(image), nullptr);
    EXPECT_STREQ(image->shapes->className, "abcdefghijklmnopqrs") << "the first 19 characters";
    // Long names are cut rather than refused: of 100 characters the first 63 stay.
    EXPECT_EQ(std::string(image->shapes->id), std::string(63, 'i'));
}

TEST(SvgParser, KeepsShortPathsOnlyForElementsWithAnId) {
    SvgImagePtr image = ParseSvgText(SvgDocument("<path id=\"PIVOT\" d=\"M10 20\"/>"));
    ASSERT_NE(OnlyShape(image), nullptr);
    const SvgPath* path = image->shapes->paths;
    ASSERT_EQ(path->PointCount(), 1);
    EXPECT_EQ(path->next, nullptr);
    // Bounds are min x, min y, max x, max y, so a single point gives the same pair twice.
    const float expected[4] = {10, 20, 10, 20};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(path->bounds[i], expected[i]);

    image = ParseSvgText(SvgDocument("<path d=\"M10 20\"/>"));
    ASSERT_TRUE(image);
    // The same data without an id leaves no shape, yet the parse itself still succeeds.
    EXPECT_EQ(image->shapes, nullptr);

    // A closed subpath of an element with an id, the data ending at the close.
    image = ParseSvgText(SvgDocument("<path id=\"m\" d=\"M1 2 L5 2 L5 6 Z\"/>"));
    ASSERT_NE(OnlyShape(image), nullptr);
    const auto paths = PathsOf(*image->shapes);
    ASSERT_EQ(paths.size(), 2u);
    // The close puts the current point back at (1, 2). That leaves a path of one point, which the
    // id keeps, and it stands before the closed one in the list.
    EXPECT_EQ(paths[0]->PointCount(), 1);
    EXPECT_FLOAT_EQ(paths[0]->points[0].x, 1.0f);
    EXPECT_FLOAT_EQ(paths[0]->points[0].y, 2.0f);
    // Two lines and the closing edge make three cubic segments: 1 start point + 3 x 3 = 10.
    EXPECT_EQ(paths[1]->PointCount(), 10);
}

TEST(SvgParser, ReadsPaintsAndStrokeSettings) {
    SvgImagePtr image = ParseSvgText(SvgDocument(
        "<g style=\"fill: #ff0000 ; stroke:blue;stroke-width:2;opacity:3\" fill-opacity=\"0.5\">"
        "<path d=\"M0 0 L10 0 L10 10\" stroke-linejoin=\"round\" stroke-linecap=\"square\" stroke-miterlimit=\"-2\""
        " fill-rule=\"evenodd\" stroke-dasharray=\"4, 2 1\" stroke-dashoffset=\"1\" transform=\"scale(2)\"/>"
        "<path d=\"M0 0 L10 0 L10 10\" fill=\"none\" stroke=\"url(#missing)\" display=\"none\" stroke-dasharray=\"0 0\"/>"
        "</g>"));
    ASSERT_TRUE(image);
    const auto shapes = ShapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    const SvgShape& a = *shapes[0];
    EXPECT_EQ(a.fill.type, SvgPaintKind_Color);
    // Colours hold alpha in the top byte, then blue, green and red, so #ff0000 ends up in the
    // lowest byte. 0.5 x 255 is 127.5, cut to 127 or 0x7f.
    EXPECT_EQ(a.fill.color, 0x7f0000ffu) << "alpha trunc(0.5 x 255)";
    EXPECT_EQ(a.stroke.type, SvgPaintKind_Color);
    // Only fill-opacity was set, so the stroke keeps full alpha.
    EXPECT_EQ(a.stroke.color, 0xffff0000u);
    EXPECT_FLOAT_EQ(a.opacity, 1.0f) << "clamped";
    // The width of 2 comes from the group but is scaled by the path's own transform. The dashes
    // follow the same rule: 4, 2, 1 become 8, 4, 2 and the offset 1 becomes 2.
    EXPECT_FLOAT_EQ(a.strokeWidth, 4.0f) << "times the transform's scale";
    EXPECT_FLOAT_EQ(a.strokeDashOffset, 2.0f);
    ASSERT_EQ(a.strokeDashCount, 3);
    EXPECT_FLOAT_EQ(a.strokeDashArray[0], 8.0f);
    EXPECT_FLOAT_EQ(a.strokeDashArray[2], 2.0f);
    EXPECT_EQ(a.strokeLineJoin, SvgLineJoin_Round);
    EXPECT_EQ(a.strokeLineCap, SvgLineCap_Square);
    // A negative limit of -2 is raised to 0.
    EXPECT_FLOAT_EQ(a.miterLimit, 0.0f);
    EXPECT_EQ(a.fillRule, SvgFillRule_EvenOdd);
    EXPECT_EQ(a.flags & SvgShapeFlags_Visible, SvgShapeFlags_Visible);
    EXPECT_FLOAT_EQ(a.paths->points.back().x, 20.0f);

    const SvgShape& b = *shapes[1];
    EXPECT_EQ(b.fill.type, SvgPaintKind_None);
    EXPECT_EQ(b.stroke.type, SvgPaintKind_None) << "an unknown gradient paints nothing";
    // An undisplayed element stays in the shape list with its visible flag cleared, so code that
    // walks the list has to test the flag.
    EXPECT_EQ(b.flags & SvgShapeFlags_Visible, 0);
    EXPECT_EQ(b.strokeDashCount, 0) << "dashes summing to 0";
}

TEST(SvgParser, BuildsTheBasicShapes) {
    struct Case {
        const char* element;
        // A path of n cubic segments has 1 + 3n points. A plain rect has 4 edges, hence 13. A
        // rounded one has 4 edges, 4 corners and a closing segment, hence 28. A circle has 4 arcs
        // and a closing segment, hence 16, so closing adds a segment even where the outline
        // already ends at its start.
        int points;   // of the only path, 0 for no shape
        float bounds[4];
    };
    // A negative circle radius counts as positive, while a zero or absent size gives no shape. An
    // ry of 100 on a rect 10 high is reduced to fit, so the bounds stay those of the rect. In the
    // last row the values 0,0 0,10 0,10 make three points with x 0, which is why the box has no
    // width.
    for (const Case& c : std::initializer_list<Case>{
             {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", 13, {10, 20, 40, 60}},
             {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" rx=\"5\"/>", 28, {10, 20, 40, 60}},
             {"<rect width=\"0\" height=\"40\"/>", 0, {}},
             {"<rect width=\"10%\" height=\"10\" ry=\"100\"/>", 28, {0, 0, 10, 10}},
             {"<circle cx=\"50\" cy=\"50\" r=\"10\"/>", 16, {40, 40, 60, 60}},
             {"<circle cx=\"50\" cy=\"50\" r=\"-10\"/>", 16, {40, 40, 60, 60}},
             {"<circle cx=\"50\" cy=\"50\" r=\"0\"/>", 0, {}},
             {"<ellipse cx=\"50\" cy=\"50\" rx=\"20\" ry=\"10\"/>", 16, {30, 40, 70, 60}},
             {"<ellipse cx=\"50\" cy=\"50\" rx=\"20\"/>", 0, {}},
             {"<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", 4, {1, 2, 3, 4}},
             {"<polyline points=\"0,0 10,0 10,10\"/>", 7, {0, 0, 10, 10}},
             {"<polygon points=\"0,0 10,0 10,10\"/>", 10, {0, 0, 10, 10}},
             {"<polygon points=\"0,0 x 10,0 10\"/>", 10, {0, 0, 0, 10}}, // "x" reads as 0
         }) {
        SCOPED_TRACE(c.element);
        SvgImagePtr image = ParseSvgText(SvgDocument(c.element));
        ASSERT_TRUE(image);
        if (c.points == 0) {
            EXPECT_EQ(image->shapes, nullptr);
            continue;
        }
        ASSERT_NE(OnlyShape(image), nullptr);
        const SvgPath* path = image->shapes->paths;
        EXPECT_EQ(path->PointCount(), c.points);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(path->bounds[i], c.bounds[i], 1e-3f);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(image->shapes->bounds[i], c.bounds[i], 1e-3f);
    }
    // A rect with rx and no ry rounds both ways alike.
    SvgImagePtr image = ParseSvgText(SvgDocument("<rect width=\"40\" height=\"40\" rx=\"5\"/>"));
    ASSERT_NE(OnlyShape(image), nullptr);
    // The outline starts at the left end of the top edge, just after the corner, so x is rx. The
    // top edge ends at index 3 and the next corner at index 6, whose y is the ry taken over from
    // rx.
    EXPECT_FLOAT_EQ(image->shapes->paths->points[0].x, 5.0f);
    EXPECT_FLOAT_EQ(image->shapes->paths->points[6].y, 5.0f);
}

TEST(SvgParser, ScalesTheImageIntoItsViewBox) {
    struct Case {
        const char* svg;
        float start[2], end[2]; // of M0 0 L100 100
        float width, height;
    };
    // "meet" takes the smaller scale and "slice" the larger. For 200 x 100 with xMid meet the
    // scale is min(2, 1) = 1, and half of the spare 100 shifts the start to 50. For 100 x 200 with
    // xMid slice it is max(1, 2) = 2, and half of the 100 too many shifts it to -50. Without
    // preserveAspectRatio each axis is stretched by itself. In the last row the values that are
    // not finite floats count as absent, so the size comes from the drawing, as in the row without
    // attributes.
    for (const Case& c : std::initializer_list<Case>{
             {"width=\"200\" height=\"200\" viewBox=\"0 0 100 100\"", {0, 0}, {200, 200}, 200, 200},
             {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\"", {0, 0}, {200, 100}, 200, 100},
             {"width=\"200\" height=\"100\" viewBox=\"0,0,100,100\" preserveAspectRatio=\"none\"", {0, 0}, {200, 100}, 200, 100},
             {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMin meet\"", {0, 0}, {100, 100}, 200, 100},
             {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMid meet\"", {50, 0}, {150, 100}, 200, 100},
             {"width=\"200\" height=\"100\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMax meet\"", {100, 0}, {200, 100}, 200, 100},
             {"width=\"100\" height=\"200\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMin slice\"", {0, 0}, {200, 200}, 100, 200},
             {"width=\"100\" height=\"200\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMin slice\"", {-50, 0}, {150, 200}, 100, 200},
             {"width=\"100\" height=\"200\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMin slice\"", {-100, 0}, {100, 200}, 100, 200},
             {"viewBox=\"-10 -10 100 100\"", {10, 10}, {110, 110}, 100, 100},
             {"width=\"1in\" height=\"96\"", {0, 0}, {100, 100}, 96, 96},
             {"", {0, 0}, {100, 100}, 100, 100},
             {"width=\"1e39\" height=\"nan\" viewBox=\"0 0 1e39 5\"", {0, 0}, {100, 100}, 100, 100},
         }) {
        SCOPED_TRACE(c.svg);
        // The root tag is written out here because its attributes are what each case varies.
        SvgImagePtr image = ParseSvgText(std::string("<svg ") + c.svg + "><path d=\"M0 0 L100 100\"/></svg>");
        ASSERT_NE(OnlyShape(image), nullptr);
        const std::vector<SvgPoint>& p = image->shapes->paths->points;
        EXPECT_NEAR(p.front().x, c.start[0], 1e-3f);
        EXPECT_NEAR(p.front().y, c.start[1], 1e-3f);
        EXPECT_NEAR(p.back().x, c.end[0], 1e-3f);
        EXPECT_NEAR(p.back().y, c.end[1], 1e-3f);
        EXPECT_FLOAT_EQ(image->width, c.width);
        EXPECT_FLOAT_EQ(image->height, c.height);
    }
}

TEST(SvgParser, KeepsEveryNumberFiniteAfterScaling) {
    // A lone vertical line has no width to fit: its x scale is 0, and with
    // "meet" so is the y scale; nothing divides by it.
    SvgImagePtr image = ParseSvgText("<svg preserveAspectRatio=\"xMidYMid meet\"><path id=\"v\" d=\"M5 0 L5 10\"/></svg>");
    ASSERT_NE(OnlyShape(image), nullptr);
    for (const SvgPoint& p : image->shapes->paths->points) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
    // Paths out of range, before or after the fit, are dropped with their shape.
    image = ParseSvgText("<svg width=\"3e38\" height=\"10\" viewBox=\"0 0 1 10\">"
                         "<path d=\"M0 0 L1 1 L2 2\"/><path d=\"M0 0 L1e39 0 L1 1\"/><path d=\"M0 0 L0 1 L0 2\"/>"
                         "<path d=\"M0 0 L0 1 L0 2\" stroke-width=\"1e39\"/></svg>");
    ASSERT_TRUE(image);
    // The x scale is 3e38 / 1. The first path reaches x = 2, so 6e38, beyond the float maximum of
    // about 3.4e38, and the second has 1e39 in its data. The other two stay at x = 0 and survive.
    int shapes = 0;
    for (const SvgShape* shape : ShapesOf(*image)) {
        ++shapes;
        // The last path asks for a stroke width of 1e39; it keeps its shape, but the stored width
        // must be finite.
        EXPECT_TRUE(std::isfinite(shape->strokeWidth));
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(shape->bounds[i]));
        for (const SvgPath* path : PathsOf(*shape)) {
            for (const SvgPoint& p : path->points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
    EXPECT_EQ(shapes, 2) << "the first path goes past the float range, the second starts there";
}

TEST(SvgParser, LeavesDefinitionsUndrawn) {
    SvgImagePtr image = ParseSvgText(SvgDocument(
        "<g class=\"outer\"><defs><g class=\"inner\"><rect width=\"5\" height=\"5\"/></g></g></defs>"
        "<rect width=\"5\" height=\"5\"/></g><rect width=\"5\" height=\"5\"/>"));
    ASSERT_TRUE(image);
    const auto shapes = ShapesOf(*image);
    ASSERT_EQ(shapes.size(), 2u);
    // Were the inner group's end to take a record off the stack, this rect would already have lost
    // the class of the group it is still in.
    EXPECT_STREQ(shapes[0]->className, "outer") << "group ends inside defs pop nothing";
    EXPECT_STREQ(shapes[1]->className, "");
}

TEST(SvgParser, SharesTheDeepestRecordBetweenGroupsBeyondTheStack) {
    std::string text = "<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">";
    for (int depth = 1; depth <= 130; ++depth) text += "<g id=\"g" + std::to_string(depth) + "\">";
    text += "<rect id=\"leaf\" width=\"5\" height=\"5\"/><rect width=\"5\" height=\"5\"/>";
    text += "</g></g></g><rect width=\"5\" height=\"5\"/>"; // back at depth 127
    text += "</g><rect width=\"5\" height=\"5\"/>";             // depth 126
    // Closes the 126 groups still open, so the last rect lies outside all of them and shows
    // whether pushes and pops balanced.
    for (int depth = 126; depth >= 1; --depth) text += "</g>";
    text += "<rect width=\"5\" height=\"5\"/></svg>";
    // The log is shared by the whole process; without clearing it, lines from earlier parses would
    // be counted too.
    Log::Get().Clear();
    SvgImagePtr image = ParseSvgText(text);
    ASSERT_TRUE(image);
    const auto shapes = ShapesOf(*image);
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_STREQ(shapes[0]->id, "leaf");
    EXPECT_STREQ(shapes[1]->id, "g130") << "the element's own attributes went with its record";
    // Groups 127 to 130 use one record, each writing its id over the one before. Three ends lead
    // from depth 130 back to 127, where the record still says g130; the next end removes it and
    // uncovers g126.
    EXPECT_STREQ(shapes[2]->id, "g130") << "groups past the stack share its last record";
    EXPECT_STREQ(shapes[3]->id, "g126") << "ends of groups that pushed nothing pop nothing";
    EXPECT_STREQ(shapes[4]->id, "");
    // Several groups go past the limit, yet the parse logs one line.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[SVG] too many nested groups"), 1);
}

namespace {

// Null covers a failed parse, an index past the last shape and a fill without a gradient. The
// image owns the gradient, so the result must not outlive it.
const SvgGradient* FillGradient(const SvgImagePtr& image, int shapeIndex) {
    if (!image) return nullptr;
    const auto shapes = ShapesOf(*image);
    if (shapeIndex >= static_cast<int>(shapes.size())) return nullptr;
    return shapes[shapeIndex]->fill.gradient.get();
}

// The gradient coordinate (y of gradient space) of a point in pixels.
float GradientY(const SvgGradient& gradient, float x, float y) {
    float gx, gy;
    // The transform leads from pixels to gradient space, where a linear gradient runs from y = 0
    // at its start to y = 1 at its end; x plays no part in the checks.
    SvgApply(gradient.xform, x, y, gx, gy);
    return gy;
}

} // namespace

TEST(SvgParser, ResolvesGradientsByIdThroughTheirChains) {
    SvgImagePtr image = ParseSvgText(SvgDocument(
        "<defs>"
        "<linearGradient id=\"base\"><stop offset=\"0.5\" stop-color=\"#000001\"/><stop offset=\"20%\" stop-color=\"#000002\"/>"
        "<stop offset=\"0.2\" stop-color=\"#000003\" stop-opacity=\"0.5\"/><stop offset=\"1\"/><stop offset=\"0\"/></linearGradient>"
        "<linearGradient id=\"user\" xlink:href=\"#base\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" x2=\"100\"/>"
        "<linearGradient id=\"a\" xlink:href=\"#b\"/><linearGradient id=\"b\" xlink:href=\"#a\"/>"
        "<radialGradient id=\"round\" xlink:href=\"#user\" r=\"0\" spreadMethod=\"reflect\"/>"
        "</defs>"
        "<rect x=\"10\" y=\"20\" width=\"40\" height=\"10\" fill=\"url(#base)\"/>"
        "<rect x=\"10\" y=\"20\" width=\"40\" height=\"10\" fill=\"url(#user)\"/>"
        "<rect x=\"10\" y=\"20\" width=\"40\" height=\"10\" fill=\"url(#a)\"/>"
        "<rect x=\"10\" y=\"20\" width=\"40\" height=\"10\" fill=\"url(#nowhere)\"/>"
        "<rect x=\"10\" y=\"20\" width=\"40\" height=\"10\" fill=\"url(round)\"/>"));
    ASSERT_TRUE(image);
    const SvgGradient* base = FillGradient(image, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(image->shapes->fill.type, SvgPaintKind_LinearGradient);
    ASSERT_EQ(base->stops.size(), 5u);
    // The text gives 0.5, 20%, 0.2, 1 and 0. Sorting must be stable, since 20% and 0.2 are the
    // same offset and swapping them would swap their colours. Stops without a colour are opaque
    // black.
    const float offsets[] = {0.0f, 0.2f, 0.2f, 0.5f, 1.0f};
    const uint32_t colors[] = {0xff000000u, 0xff020000u, 0x7f030000u, 0xff010000u, 0xff000000u};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(base->stops[i].offset, offsets[i]) << i;
        EXPECT_EQ(base->stops[i].color, colors[i]) << i << ": equal offsets keep their order";
    }
    // Bounding-box units: the gradient runs across the rect's width.
    EXPECT_NEAR(GradientY(*base, 10, 20), 0.0f, 1e-5f);
    // The rect spans x from 10 to 50, which gives 0 and 1. The different y makes no difference, as
    // the gradient is horizontal.
    EXPECT_NEAR(GradientY(*base, 50, 25), 1.0f, 1e-5f);

    const SvgGradient* user = FillGradient(image, 1);
    ASSERT_NE(user, nullptr);
    // This definition has no stops itself and finds them through its link to base.
    EXPECT_EQ(user->stops.size(), 5u) << "stops of the referenced definition";
    EXPECT_NEAR(GradientY(*user, 50, 25), 0.5f, 1e-5f) << "user space: 0 to 100";

    const auto shapes = ShapesOf(*image);
    ASSERT_EQ(shapes.size(), 5u);
    // a and b point at each other, so the search for stops has to end without finding any.
    EXPECT_EQ(shapes[2]->fill.type, SvgPaintKind_None) << "a cycle without stops";
    EXPECT_EQ(shapes[3]->fill.type, SvgPaintKind_None) << "an unknown id";
    // The reference lacks its "#" and is still found, and the stops lie two links away, through
    // user to base.
    EXPECT_EQ(shapes[4]->fill.type, SvgPaintKind_RadialGradient);
    ASSERT_NE(shapes[4]->fill.gradient, nullptr);
    EXPECT_EQ(shapes[4]->fill.gradient->spread, SvgSpread_Reflect);
    EXPECT_EQ(shapes[4]->fill.gradient->fx, 0.0f) << "a zero radius has its focal point at 0";
    // A radius of 0 has no inverse scale, so the transform is checked for infinities and NaN.
    EXPECT_TRUE(SvgIsFinite(shapes[4]->fill.gradient->xform));
}

TEST(SvgParser, LogsEachLimitOnceWhenFirstReached) {
    struct Case {
        std::string text;
        const char* line;
    };
    // The fill is put after 1,000 other attributes so that it falls beyond the limit; with it
    // ignored, the colour stays the default black.
    std::string attributes = "<path id=\"a\" d=\"M0 0 L1 1\"";
    for (int i = 0; i < 1000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
    attributes += " fill=\"red\"/>";
    std::string gradients = "<defs>";
    // The <= makes one definition more than the limit allows.
    for (int i = 0; i <= kSvgMaxGradients; ++i) gradients += "<linearGradient id=\"g" + std::to_string(i) + "\"/>";
    gradients += "</defs>";
    std::string stops = "<linearGradient id=\"s\">";
    // Offsets fall from 50000 to 1, so the order of reading is the reverse of the sorted order and
    // shows which stops were kept.
    for (int i = 0; i < 50000; ++i) stops += "<stop offset=\"" + std::to_string(50000 - i) + "\"/>";
    stops += "</linearGradient><rect width=\"1\" height=\"1\" fill=\"url(#s)\"/>";
    std::string groups;
    for (int i = 0; i < 100000; ++i) groups += "<g>";
    for (const Case& c : std::initializer_list<Case>{
             {attributes, "[SVG] too many attributes of one element"},
             {gradients, "[SVG] too many gradients"},
             {stops, "[SVG] too many stops in one gradient"},
             {groups, "[SVG] too many nested groups"}}) {
        SCOPED_TRACE(c.line);
        Log::Get().Clear();
        SvgImagePtr image = ParseSvgText(SvgDocument(c.text));
        // Reaching a limit drops the excess but still gives an image.
        ASSERT_TRUE(image);
        EXPECT_EQ(CountOf(Log::Get().GetText(), c.line), 1);
        if (c.text == attributes) {
            ASSERT_NE(image->shapes, nullptr);
            EXPECT_EQ(image->shapes->fill.color & 0xffffffu, 0u) << "the fill after the limit is ignored";
        }
        if (c.text == stops) {
            ASSERT_NE(image->shapes, nullptr);
            ASSERT_NE(image->shapes->fill.gradient, nullptr);
            const std::vector<SvgGradientStop>& kept = image->shapes->fill.gradient->stops;
            ASSERT_EQ(kept.size(), static_cast<size_t>(kSvgMaxGradientStops));
            // The stops read first are kept and later ones dropped, so the smallest offset left is
            // that of the last stop accepted. With a limit of 10, for example, 50000 to 49991
            // would remain.
            EXPECT_FLOAT_EQ(kept.front().offset, 50000.0f - kSvgMaxGradientStops + 1);
        }
    }
}

TEST(SvgParser, StopsAddingShapesAtTheirLimit) {
    std::string shapes;
    // One line more than the limit; the last must be dropped and logged once.
    for (int i = 0; i <= kSvgMaxShapes; ++i) shapes += "<line x2=\"1\"/>";
    Log::Get().Clear();
    SvgImagePtr image = ParseSvgText(SvgDocument(shapes));
    ASSERT_TRUE(image);
    EXPECT_EQ(ShapesOf(*image).size(), static_cast<size_t>(kSvgMaxShapes));
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[SVG] too many shapes"), 1);
}

namespace {

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(NIMBAR_SOURCE_DIR "/tests/fuzz/corpus/svg")) {
        files.push_back(entry.path().string());
    }
    // Directory iteration has no fixed order, so sorting makes runs visit the files alike.
    std::sort(files.begin(), files.end());
    return files;
}

// Every coordinate finite, every path a start point and whole cubic segments.
void ExpectSoundImage(const SvgImage& image) {
    EXPECT_TRUE(std::isfinite(image.width) && std::isfinite(image.height));
    for (const SvgShape* shape : ShapesOf(image)) {
        for (const SvgPath* path : PathsOf(*shape)) {
            // Allows 1, 4, 7 and so on; a path without points fails as well. A failed ASSERT
            // leaves this helper but not the calling test, which goes on.
            ASSERT_EQ((path->PointCount() - 1) % 3, 0);
            for (const SvgPoint& p : path->points) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        }
    }
}

// The icons taken from real themes draw inside their page; the hand-written
// files test limits and may draw anywhere.
bool IsRealWorldFile(const std::string& path) {
    const std::filesystem::path file(path);
    return file.filename().string().rfind("adwaita-", 0) == 0 && file.extension() == ".svg";
}

// Every shape within the image, give or take a tenth of its larger side.
void ExpectShapesWithinThePage(const SvgImage& image) {
    const float margin = 0.1f * std::max(image.width, image.height);
    // An image without size would leave no margin and make the comparisons below pointless. A 16 x
    // 16 page gets 1.6, so bounds from -1.6 to 17.6 pass.
    ASSERT_GT(margin, 0.0f);
    for (const SvgShape* shape : ShapesOf(image)) {
        EXPECT_GE(shape->bounds[0], -margin);
        EXPECT_GE(shape->bounds[1], -margin);
        EXPECT_LE(shape->bounds[2], image.width + margin);
        EXPECT_LE(shape->bounds[3], image.height + margin);
    }
}

} // namespace

TEST(SvgParser, ReadsEveryCorpusFileWithinItsPageAndEveryPrefixOfTheSmallOnes) {
    const std::vector<std::string> files = CorpusFiles();
    // Guards against an emptied folder, with which the loop would pass without testing anything.
    ASSERT_GE(files.size(), 30u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string text = ReadWholeFile(file);
        SvgImagePtr image = ParseSvgText(text);
        ASSERT_TRUE(image);
        ExpectSoundImage(*image);
        if (IsRealWorldFile(file)) ExpectShapesWithinThePage(*image);
        // The hand-written ones, cut anywhere.
        if (text.size() > 2000 || file.find("adwaita") != std::string::npos) continue;
        // Starts with the empty text, which must give an image too. The work grows with the square
        // of the size: 2,000 characters mean 2,000 parses and about two million characters, hence
        // the limit above.
        for (size_t length = 0; length < text.size(); ++length) {
            SvgImagePtr prefix = ParseSvgText(text.substr(0, length));
            ASSERT_TRUE(prefix) << length;
            ExpectSoundImage(*prefix);
        }
    }
}

TEST(SvgParser, EndsHostileTextsWithinItsLimits) {
    std::string chained = "<defs><linearGradient id=\"g0\"><stop offset=\"0\"/><stop offset=\"1\"/></linearGradient>";
    // Each definition links to the one before, so g3999 is 3,999 links from the stops in g0.
    // Walking that for each of the 40,000 lines would take about 160 million steps.
    for (int i = 1; i < 4000; ++i) {
        chained += "<linearGradient id=\"g" + std::to_string(i) + "\" xlink:href=\"#g" + std::to_string(i - 1) + "\"/>";
    }
    chained += "</defs>";
    for (int i = 0; i < 40000; ++i) chained += "<line x2=\"1\" stroke=\"url(#g3999)\"/>";
    // The NUL is added as a char, because inside a literal it would end the string. Parsing stops
    // there, so the second path is not seen.
    const std::string nul = std::string("<path id=\"a\" d=\"M0 0 L1 1\"/>") + '\0' + "<path id=\"b\" d=\"M0 0 L1 1\"/>";
    struct Case {
        const char* name;
        std::string text;
        size_t shapes;
    };
    // In the first case the tag ends at its ">" although the quote is still open, and the path
    // counts. In the second the last tag never ends and adds nothing, leaving the one complete
    // path.
    for (const Case& c : std::initializer_list<Case>{
             {"1 MB open quote", "<svg><path id=\"q\" d=\"M0 0 L1 1" + std::string(1 << 20, ' ') + ">", 1},
             {"1 MB open tag", "<svg><path d=\"M0 0 L1 1 L2 2\"/><path d=\"" + std::string(1 << 20, '1'), 1},
             {"NULs", SvgDocument(nul), 1},
             {"4,000 chained gradients under 40,000 painted shapes", SvgDocument(chained), 40000},
         }) {
        SCOPED_TRACE(c.name);
        // SvgParse is called directly on a writable buffer that ends in a zero, so the const text
        // of the case is copied first.
        std::vector<char> copy(c.text.begin(), c.text.end());
        copy.push_back(0);
        SvgImagePtr image(SvgParse(copy.data(), 96.0f));
        ASSERT_TRUE(image);
        EXPECT_EQ(ShapesOf(*image).size(), c.shapes);
        ExpectSoundImage(*image);
    }
}
