/*
 * Checks the readers of single SVG values (numbers, lengths, colours, transforms) and the path
 * commands, mostly through tables of text and expected result. The number table is shared by two
 * tests, so the same tokens are read under the locale already in force and under a German one. The
 * value readers are called directly on C strings, while path data goes through ParseSvgText and is
 * judged by the points of the resulting image. A path holds its start point followed by three
 * points for each cubic, so n segments make 1 + 3n points.
 */
#include "nimbar/vector/svg/SvgValueSyntax.h"

#include "vector/svg/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

struct NumberCase {
    const char* text;
    double value;
    const char* rest; // what the token leaves
};

// Longer than the 63 characters that count: the first 63 digits alone are about 1.2e62, beyond the
// largest float (about 3.4e38), so the number reads as infinity.
const std::string kEightyDigits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

// Runs under whatever locale is in force, so a caller sets the locale first. The checks are
// EXPECTs, so one wrong token does not hide the ones after it.
void ExpectNumbers() {
    const NumberCase cases[] = {
        {"1e2", 100.0, ""},
        {".5", 0.5, ""},
        {"-.5e-1", -0.05, ""},
        {"1em", 1.0, "em"},
        {"2ex", 2.0, "ex"},
        {"abc", 0.0, "abc"},
        {"0e999", 0.0, ""},
        {"-0.000e99999999999999", 0.0, ""},
        {"1e39", INFINITY, ""},
        {"-1e39", -INFINITY, ""},
        {"1e99999999999999999999", INFINITY, ""},
        {"1e-99999999999999999999", 0.0, ""},
        {"1e-300e", 0.0, "e"},
        {"1e", 1.0, ""},
        {"1e+", 1.0, ""},
        {"-.", 0.0, ""},
        {"+", 0.0, ""},
        {"3.25.5", 3.25, ".5"},
        {"1,5", 1.0, ",5"},
        {"007", 7.0, ""},
        {"1E3", 1000.0, ""},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const char* s = c.text;
        // The parser moves s past the token, and the remainder is compared below. That catches a
        // token cut too early or too late: "1em" must stop before the e of its unit, while "1e"
        // takes the e along although no exponent follows.
        const float value = SvgParseNumber(s);
        EXPECT_FLOAT_EQ(value, static_cast<float>(c.value));
        EXPECT_STREQ(s, c.rest);
    }
    // Only the first 63 characters of a token count; the rest is consumed.
    struct LongCase {
        std::string text;
        float value;
    };
    // In the second case the point and 62 digits still count, enough for 0.23456789. In the third
    // the cut falls after 61 of the 62 zeros, so the 1 and the e70 are lost and the value is 0;
    // the whole token would be 1e-63 x 1e70 = 1e7.
    for (const LongCase& c : {LongCase{kEightyDigits, INFINITY}, LongCase{"." + kEightyDigits.substr(1), 0.23456789f},
                              LongCase{"0." + std::string(62, '0') + "1e70", 0.0f}}) {
        SCOPED_TRACE(c.text);
        const char* s = c.text.c_str();
        EXPECT_FLOAT_EQ(SvgParseNumber(s), c.value);
        EXPECT_STREQ(s, "");
    }
}

} // namespace

TEST(SvgValueSyntax, ReadsNumberTokensInDecimal) { ExpectNumbers(); }

TEST(SvgValueSyntax, ReadsNumbersTheSameUnderAGermanLocale) {
    // Copied into a string because the next setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // scripts/setup generates this locale; without it the comparison means nothing.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/setup to generate de_DE.UTF-8";
    ExpectNumbers();
    // The locale belongs to the whole process, so leaving it German would change how later tests
    // read and print decimals. If the assertion above fails, the locale was never changed and
    // needs no restoring.
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(SvgValueSyntax, ReadsLengthsWithTheirUnits) {
    struct Case {
        const char* text;
        float pixels;
    };
    // 96 dots per inch and a font size of 10: 72pt is one inch, so 96 pixels; 2em is 2 x 10; 1ex
    // is 0.52 x 10 = 5.2.
    const SvgLengthContext context{96.0f, 10.0f};
    for (const Case& c : std::initializer_list<Case>{
             {"12", 12.0f}, {"12px", 12.0f}, {"72pt", 96.0f}, {"6pc", 96.0f}, {"25.4mm", 96.0f},
             {"2.54cm", 96.0f}, {"1in", 96.0f}, {"50%", 5.0f + 50.0f}, {"2em", 20.0f}, {"1ex", 5.2f},
             {"3zz", 3.0f}, {"1e2px", 100.0f}}) {
        SCOPED_TRACE(c.text);
        const char* s = c.text;
        // The last two arguments serve percentages: 50% becomes the origin 5 plus half of the
        // length 100. An unknown unit such as zz counts as pixels.
        EXPECT_FLOAT_EQ(SvgConvertToPixels(SvgParseCoordinate(s), context, 5.0f, 100.0f), c.pixels);
    }
}

TEST(SvgValueSyntax, ReadsColours) {
    struct Case {
        const char* text;
        uint32_t color;
    };
    // Red sits in the lowest byte, so #f80 widens to ff, 88, 00 and reads as 0x0088ff. Components
    // of rgb() are clamped to 0..255, hex text with a wrong digit or digit count gives black, and
    // an unknown or empty name gives the grey 0x808080.
    for (const Case& c : std::initializer_list<Case>{
             {"#f80", 0x0088ffu}, {"#ff8800", 0x0088ffu}, {"  #FF8800", 0x0088ffu}, {"#ff88", 0u}, {"#ff880000", 0u},
             {"#gg8800", 0u}, {"rgb(100%, 0%, 0%)", 0x0000ffu}, {"rgb(1,2,3)", 0x030201u},
             {"rgb(300, 0, 0)", 0x0000ffu}, {"rgb(-1,-1,-1)", 0u}, {"rgb(0 99999999999999999999 0)", 0x00ff00u},
             {"rgb(", 0u}, {"red", 0x0000ffu}, {"green", 0x008000u}, {"blue", 0xff0000u},
             {"yellow", 0x00ffffu}, {"cyan", 0xffff00u}, {"magenta", 0xff00ffu}, {"black", 0u},
             {"grey", 0x808080u}, {"gray", 0x808080u}, {"white", 0xffffffu}, {"orange", 0x808080u},
             {"", 0x808080u}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SvgParseColor(c.text), c.color);
    }
}

TEST(SvgValueSyntax, ReadsTransformListsRightToLeft) {
    struct Case {
        const char* text;
        float x, y;       // the point (x, y) ...
        float outX, outY; // ... maps here
    };
    // The rightmost entry acts first: (1, 1) is scaled to (2, 2) and then moved to (12, 2). The
    // matrix case gives x = 1 + 3 + 5 = 9 and y = 2 + 4 + 6 = 12. An entry with a wrong number of
    // arguments or a missing bracket leaves the point where it was.
    for (const Case& c : std::initializer_list<Case>{
             {"translate(10) scale(2)", 1, 1, 12, 2},
             {"rotate(90 10 10)", 20, 10, 10, 20},
             {"rotate(90)", 1, 0, 0, 1},
             {"rotate(90, 10)", 10, 0, 10, 0},
             {"matrix(1 2 3 4 5 6)", 1, 1, 9, 12},
             {"matrix(1 2 3 4 5)", 1, 1, 1, 1},
             {"scale(2, 3)", 1, 1, 2, 3},
             {"skewX(45)", 0, 1, 1, 1},
             {"skewY(45)", 1, 0, 1, 1},
             {"translate(1 2 3)", 1, 1, 1, 1},
             {"translate()", 1, 1, 1, 1},
             {"translate 5", 1, 1, 1, 1},
             {"translate(5", 1, 1, 1, 1},
             {"xyz translate(5,1) ;", 1, 1, 6, 2},
             {"scale(0)", 1, 1, 0, 0}}) {
        SCOPED_TRACE(c.text);
        SvgTransform t;
        SvgParseTransform(t, c.text);
        float x, y;
        SvgApply(t, c.x, c.y, x, y);
        EXPECT_NEAR(x, c.outX, 1e-5f);
        EXPECT_NEAR(y, c.outY, 1e-5f);
    }
}

TEST(SvgValueSyntax, InvertsOnlyTransformsWithAnInverse) {
    // Scales by (2, 4) and then moves by (10, 20), which takes (1, 1) to (12, 24); the inverse
    // must bring that point back.
    SvgTransform t = {2, 0, 0, 4, 10, 20};
    SvgTransform inverse;
    SvgInverse(inverse, t);
    float x, y;
    SvgApply(inverse, 12, 24, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);
    struct Singular {
        SvgTransform t;
    };
    // A zero determinant, an infinite entry and entries whose products overflow a float. None has
    // a usable inverse, and the result must be the identity, not infinities or NaNs that would
    // spread into later points.
    for (const Singular& singular : {Singular{{0, 0, 0, 0, 1, 1}}, Singular{{INFINITY, 0, 0, 1, 0, 0}},
                                     Singular{{1e30f, 1e30f, 1e30f, 1e30f, 0, 0}}}) {
        SvgInverse(inverse, singular.t);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(inverse[i], (i == 0 || i == 3) ? 1.0f : 0.0f);
    }
}

namespace {

// The points of the only path of the only shape of `body`.
std::vector<SvgPoint> OnlyPath(const std::string& body, uint8_t* closed = nullptr) {
    // The image is freed when this function returns, so the points are handed back as a copy.
    SvgImagePtr image = ParseSvgText(SvgDocument(body));
    // An empty result stands for "no path"; the callers' size checks then report it. `closed`
    // keeps the caller's value in that case.
    if (!image || !image->shapes || !image->shapes->paths) return {};
    if (closed) *closed = image->shapes->paths->closed;
    return image->shapes->paths->points;
}

} // namespace

TEST(SvgValueSyntax, BuildsPathCommandsAsCubics) {
    struct Case {
        const char* d;
        int points;
        float endX, endY; // the last point
    };
    for (const Case& c : std::initializer_list<Case>{
             {"M0 0 L10 0 10 10", 7, 10, 10},          // pairs after a line repeat it
             {"M0 0 10 0 10 10", 7, 10, 10},           // pairs after a move draw lines
             {"m1 1 10 0 0 10", 7, 11, 11},            // relative pairs after m draw relative lines
             {"M0,0H10V10h-5v-5", 13, 5, 5},
             {"M0 0C1 1 2 2 3 3S5 5 6 6", 7, 6, 6},
             {"M0 0Q5 5 10 0T20 0", 7, 20, 0},
             {"M0 0q5 5 10 0t10 0", 7, 20, 0},
             {"M0 0L10 0L", 4, 10, 0},                 // a command without its numbers does nothing
             {"M0 0 L10 0 20 0 30", 7, 20, 0},          // a lone number is left over
             {"M0 0 L 1 1 L 2 2 L 3 3 4 4 5 5 6 6 7 7 8 8 9 9", 28, 9, 9},
             {"M0 0 l1e1 0", 4, 10, 0},
             {"L10 10 M0 0 L5 5", 4, 5, 5},            // no segment without a start point
         }) {
        SCOPED_TRACE(c.d);
        const std::vector<SvgPoint> points = OnlyPath(std::string("<path d=\"") + c.d + "\"/>");
        // Has to stop the test on a mismatch, because back() on an empty vector is undefined.
        ASSERT_EQ(static_cast<int>(points.size()), c.points);
        EXPECT_NEAR(points.back().x, c.endX, 1e-4f);
        EXPECT_NEAR(points.back().y, c.endY, 1e-4f);
    }
    // Q stores its control two thirds of the way from each end.
    const std::vector<SvgPoint> quad = OnlyPath("<path d=\"M0 0Q3 6 6 0\"/>");
    // From (0, 0) with control (3, 6), two thirds of the way is (2, 4); from the end (6, 0) it is
    // (4, 4).
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_NEAR(quad[1].x, 2.0f, 1e-5f);
    EXPECT_NEAR(quad[1].y, 4.0f, 1e-5f);
    EXPECT_NEAR(quad[2].x, 4.0f, 1e-5f);
    EXPECT_NEAR(quad[2].y, 4.0f, 1e-5f);
    // S reflects the last control about the current point.
    const std::vector<SvgPoint> smooth = OnlyPath("<path d=\"M0 0C0 1 2 1 3 0S6 -1 6 0\"/>");
    ASSERT_EQ(smooth.size(), 7u);
    // Index 4 is the first control of the second cubic. The last control (2, 1) mirrored about the
    // current point (3, 0) gives (4, -1).
    EXPECT_NEAR(smooth[4].x, 4.0f, 1e-5f);
    EXPECT_NEAR(smooth[4].y, -1.0f, 1e-5f);
}

TEST(SvgValueSyntax, ClosesSubpathsAndCommitsEachOne) {
    uint8_t closed = 0;
    const std::vector<SvgPoint> triangle = OnlyPath("<path d=\"M0 0 L10 0 L10 10 Z\"/>", &closed);
    EXPECT_EQ(triangle.size(), 10u) << "1 + 3 x 3 points, the closing segment included";
    EXPECT_EQ(closed, 1);
    EXPECT_FLOAT_EQ(triangle.back().x, 0.0f);

    // The relative line after Z has no move of its own, so it opens a second, unclosed subpath at
    // (0, 0), and the later M opens a third.
    SvgImagePtr image = ParseSvgText(SvgDocument("<path d=\"M0 0 L10 0 L10 10 Z l5 5 5 0 5 5 M50 50 L60 50 L60 60\"/>"));
    ASSERT_TRUE(image && image->shapes);
    const auto paths = PathsOf(*image->shapes);
    ASSERT_EQ(paths.size(), 3u) << "newest first";
    EXPECT_EQ(paths[2]->closed, 1);
    EXPECT_EQ(paths[1]->closed, 0);
    EXPECT_FLOAT_EQ(paths[1]->points[0].x, 0.0f) << "after Z the subpath starts at the first point";
    EXPECT_FLOAT_EQ(paths[1]->points[3].x, 5.0f);
    EXPECT_FLOAT_EQ(paths[0]->points[0].x, 50.0f);
}

TEST(SvgValueSyntax, CutsArcsIntoQuarterPieces) {
    struct Case {
        const char* d;
        // One piece for each quarter turn begun: 100 degrees needs 2, 10 degrees needs 1, and the
        // remaining 350 degrees the other way round need 4.
        int segments;
    };
    // Radius 10 from angle 0: 100 degrees ends at (10 cos 100, 10 sin 100).
    for (const Case& c : std::initializer_list<Case>{
             {"M10 0 A10 10 0 0 1 -1.7364818 9.8480775", 2},
             {"M10 0 a10 10 0 0 1 -11.7364818 9.8480775", 2},
             {"M10 0 A10 10 0 0 1 9.8480775 1.7364818", 1},
             {"M10 0 A10 10 0 1 0 9.8480775 1.7364818", 4},   // the long way round
             {"M10 0 A0 10 0 0 1 0 10", 1},                  // rx = 0: a straight segment
             {"M10 0 A10 10 0 0 1 10 0", 1},                 // no distance: a straight segment
             {"M1e39 0 a10 10 0 0 1 5 5", 0},                // an infinite point drops the path
             {"M0 0 A10 10 0 0 1 1e39 5", 0},
         }) {
        SCOPED_TRACE(c.d);
        SvgImagePtr image = ParseSvgText(std::string("<svg><path id=\"arc\" d=\"") + c.d + "\"/></svg>");
        ASSERT_TRUE(image);
        // Summed over whatever shapes and paths exist, so a dropped path counts as 0 segments; the
        // image itself must still be returned.
        int segments = 0;
        for (const SvgShape* shape = image->shapes; shape; shape = shape->next) {
            for (const SvgPath* path = shape->paths; path; path = path->next) {
                segments += path->SegmentCount();
                for (const SvgPoint& p : path->points) {
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
                }
            }
        }
        EXPECT_EQ(segments, c.segments);
    }
}
