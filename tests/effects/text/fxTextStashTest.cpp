/*
 * Checks the parts of the screen text effect that need no drawing: its class record, saving and
 * loading, and the static helpers that turn attribute values into what a frame uses. Those helpers
 * choose the atlas side, pack a colour, cut the text to a byte range, split that range into lines
 * and map alignment items to flags. They take plain values, so most tests are tables of inputs and
 * results that lean on clamped, reversed and not-a-number input. Where an instance is needed, a
 * fresh one is made, so the tests here share no effect.
 */
#include "nimbar/effects/text/fxTextStash.h"

#include "effects/EffectClassChecks.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;
using ByteRange = fxTextStash::ByteRange;
using TextLine = fxTextStash::TextLine;

namespace {

// The factory takes a freshly declared attribute tree, so edits made to one instance do not carry
// over to the next test.
std::unique_ptr<fxBase> MakeTextStash() {
    return fxTextStash::CreateInstance(fxTextStash::DeclareAttributes());
}

} // namespace

TEST(fxTextStash, DeclaresItsAttributesInOrderWithDefaultsRangesAndItems) {
    ExpectOwnAttributes(*fxTextStash::DeclareAttributes(),
                        {{"Text", Type::String},
                         {"TextVar", Type::String},
                         {"TextRange", Type::Vec2, 0, 0, 1},
                         {"Font", Type::File},
                         {"Pos", Type::Vec2, 0.5f, 0, 1},
                         {"Size", Type::Float, 0.1f, 0, 1},
                         {"Interline", Type::Float, 1.25f, 0, 2},
                         {"Color", Type::ColorRGBA, 1},
                         {"Dpi", Type::Int, 1024},
                         {"AlignH", Type::Enum, 0, 0, 0, "Left|Center|Right"},
                         {"AlignV", Type::Enum, 3, 0, 0, "Top|Middle|Bottom|Baseline"},
                         {"Glow", Type::Float, 0, 0, 1}});
    const FxClassInfo& info = *fxTextStash::GetClassInfo();
    EXPECT_EQ(info.group, "2d");
    EXPECT_EQ(info.editorColor, 0xff13e151u);
    // The identity checks here and below compare addresses, so the registry has to hand out the
    // very same record, not an equal one.
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.FindAttribute("Font")->fileFilter, ".otf|.ttf");
    EXPECT_EQ(info.FindAttribute("Font")->defaultFolder, "font/");
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxTextStash"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 23);

    std::unique_ptr<fxBase> effect = MakeTextStash();
    const auto& text = dynamic_cast<const fxTextStash&>(*effect);
    EXPECT_EQ(text.text, "Hello World!");
    EXPECT_EQ(text.fontFile, "Font/DroidSerif-Regular.ttf");
    EXPECT_EQ(text.textRange, glm::vec2(0, 1));
}

TEST(fxTextStash, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxTextStash", "Properties": {
        "Text": "Two\nlines", "TextVar": "Texts.title", "TextRange.x": 0.25, "TextRange.y": 0.75,
        "Font": "font/PIXEARG_.TTF", "Pos.x": 0.125, "Pos.y": 0.875, "Size": 0.0625, "Interline": 1.5,
        "Color.g": 0.5, "Color.a": 0.75, "Dpi": 512, "AlignH": 2, "AlignV": 1, "Glow": 0.5}})");
}

TEST(fxTextStash, TheAtlasSideFollowsTheBufferHeightWithinTheSidesAnAtlasCanHave) {
    struct Case {
        int32_t dpi;
        int rows;
        int side;
        bool clamped;
    };
    // The first three rows fix the rule: 1024 x 1080 / 900 = 1228.8, cut to 1228; at 900 rows the
    // value stays 1024; at 360 rows it also stays 1024 and does not shrink to 409. The last row's
    // product, 4e15, does not fit 32 bits, so the scaling has to be done in a wider type before
    // the limit of 8192 applies.
    for (const Case& c : std::initializer_list<Case>{{1024, 1080, 1228, false},
                                                     {1024, 360, 1024, false},
                                                     {1024, 900, 1024, false},
                                                     {0, 1080, 1, true},
                                                     {-5, 1080, 1, true},
                                                     {10000000, 1080, 8192, true},
                                                     {2000000000, 2000000, 8192, true}}) {
        SCOPED_TRACE(testing::Message() << c.dpi << " at " << c.rows << " rows");
        // Starts as the opposite of the expected flag, so an AtlasSide that leaves the output
        // unwritten fails in both directions.
        bool clamped = !c.clamped;
        EXPECT_EQ(fxTextStash::AtlasSide(c.dpi, c.rows, &clamped), c.side);
        EXPECT_EQ(clamped, c.clamped);
    }
}

TEST(fxTextStash, ColourBytesAreTakenWithinZeroToOne) {
    struct Case {
        const char* what;
        glm::vec4 color;
        float fade;
        uint32_t packed;
    };
    // Red sits in the lowest byte and alpha in the highest. The fade scales alpha alone, and
    // fractions are cut, not rounded: 0.5 x 255 = 127.5 becomes 0x7f. Values are limited before
    // the conversion, so an alpha of 300 gives 0xff and does not wrap, and a NaN channel or fade
    // counts as 0.
    for (const Case& c : std::initializer_list<Case>{
             {"alpha at half fade", {1, 1, 1, 1}, 0.5f, 0x7fffffffu},
             {"channels in order", {1, 0.5f, 0, 1}, 1.0f, 0xff007fffu},
             {"a little above one", {1.01f, 0, 0, 1}, 1.0f, 0xff0000ffu},
             {"below zero", {0, -0.1f, 0, 1}, 1.0f, 0xff000000u},
             {"not a number", {0, 0, kNaN, 1}, 1.0f, 0xff000000u},
             {"a fade that is not a number", {1, 1, 1, 1}, kNaN, 0x00ffffffu},
             {"alpha far above one", {0, 0, 0, 300}, 1.0f, 0xff000000u}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fxTextStash::PackColor(c.color, c.fade), c.packed);
    }
}

TEST(fxTextStash, TheRangePicksBytesWithinTheText) {
    const std::string hello = "Hello World!";
    struct Case {
        glm::vec2 range;
        const char* drawn;
    };
    // The fractions are scaled by the 12 bytes: 0.5 gives byte 6, which splits "Hello " from
    // "World!". A NaN end counts as 0, and a reversed range comes out empty. The 1e30 row needs
    // the limit applied before the conversion to an integer, since converting an out-of-range
    // float is undefined.
    for (const Case& c : std::initializer_list<Case>{{{0, 0.5f}, "Hello "},
                                                     {{0.5f, 0.5f}, ""},
                                                     {{0.75f, 0.25f}, ""},
                                                     {{-1, 2}, "Hello World!"},
                                                     {{0.5f, 1}, "World!"},
                                                     {{kNaN, 0.5f}, "Hello "},
                                                     {{0, kNaN}, ""},
                                                     {{-1e30f, 1e30f}, "Hello World!"}}) {
        SCOPED_TRACE(testing::Message() << c.range.x << ", " << c.range.y);
        const ByteRange r = fxTextStash::DrawnRange(hello.size(), c.range);
        // Both asserts must hold before substr: a begin past the size throws, and a begin above
        // the end would wrap the unsigned length.
        ASSERT_LE(r.begin, r.end);
        ASSERT_LE(r.end, hello.size());
        EXPECT_EQ(hello.substr(r.begin, r.end - r.begin), c.drawn);
    }
}

TEST(fxTextStash, LinesSplitAtNewlinesAndKeepTheirRows) {
    struct Case {
        const char* text;
        ByteRange range;
        std::vector<TextLine> lines;
    };
    // A newline belongs to no line. An empty line between two others is kept and counts as a row,
    // while a newline at the end of the range opens no further line. Ranges clip lines: {1, 4} on
    // "ab\ncd" leaves "b" in row 0 and "c" in row 1.
    for (const Case& c : std::initializer_list<Case>{
             {"one line", {0, 8}, {{{0, 8}, 0}}},
             {"ab\ncd", {0, 5}, {{{0, 2}, 0}, {{3, 5}, 1}}},
             {"ab\n\ncd", {0, 6}, {{{0, 2}, 0}, {{3, 3}, 1}, {{4, 6}, 2}}},
             {"ab\n", {0, 3}, {{{0, 2}, 0}}},
             {"ab\ncd", {0, 2}, {{{0, 2}, 0}}},
             {"ab\ncd", {1, 4}, {{{1, 2}, 0}, {{3, 4}, 1}}},
             {"ab\ncd", {2, 2}, {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fxTextStash::SplitLines(c.text, c.range), c.lines);
    }
    // A line starting with a zero byte is skipped; the next keeps its row.
    const std::string zero("a\n\0b\nc", 6);
    // The skipped line covers bytes 2 to 4 and would have been row 1, so "c" at byte 5 is still
    // row 2. The string is built with its length because a plain literal would end at the zero
    // byte.
    EXPECT_EQ(fxTextStash::SplitLines(zero, {0, 6}), (std::vector<TextLine>{{{0, 1}, 0}, {{5, 6}, 2}}));
}

TEST(fxTextStash, AlignmentBecomesOneHorizontalAndOneVerticalFlag) {
    EXPECT_EQ(fxTextStash::AlignFlags(0, 3), GlyphAlign_Left | GlyphAlign_Baseline);
    EXPECT_EQ(fxTextStash::AlignFlags(1, 0), GlyphAlign_Center | GlyphAlign_Top);
    EXPECT_EQ(fxTextStash::AlignFlags(2, 2), GlyphAlign_Right | GlyphAlign_Bottom);
    EXPECT_EQ(fxTextStash::AlignFlags(0, 1), GlyphAlign_Left | GlyphAlign_Middle);
    // Each index is checked against its own table: 3 is valid vertically but is past the three
    // horizontal items. An index outside contributes no flag.
    EXPECT_EQ(fxTextStash::AlignFlags(3, -1), 0) << "items outside the tables";
    EXPECT_EQ(fxTextStash::AlignFlags(40, 100), 0);
}

TEST(fxTextStash, EditsOfWhatTheStartReadsRequestARestart) {
    std::unique_ptr<fxBase> effect = MakeTextStash();
    for (const std::unique_ptr<FxAttribute>& node : effect->classInfo->attributes) {
        SCOPED_TRACE(node->fullName);
        // Cleared on each pass; otherwise the first attribute that requests a restart would make
        // the later ones appear to do so too.
        effect->ReInit = false;
        effect->OnAttributeEdited(*node);
        const bool restarts = node->fullName == "Font" || node->fullName == "Dpi" || node->fullName == "AlignH" ||
                              node->fullName == "AlignV" || node->fullName == "Size";
        EXPECT_EQ(effect->ReInit, restarts);
    }
}

TEST(fxTextStash, ATextVariableNeverReplacesTheText) {
    std::unique_ptr<fxBase> effect = MakeTextStash();
    auto& text = dynamic_cast<fxTextStash&>(*effect);
    // An unknown variable name has to leave the typed text in place.
    text.textVariable = "NoSuchVariable";
    EXPECT_EQ(text.GetText(), "Hello World!");
}
