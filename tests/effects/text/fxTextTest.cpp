// The vector text effect without GL: its class, its edits, the trees its
// switches build and what it draws onto a display handed in.
#include "nimbar/effects/text/fxText.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

constexpr const char* kSans = "font/DejaVuSans.ttf"; // staged from this machine's fonts
// The three colours differ in every channel, so a shape painted with the wrong one is noticed. Two
// of the alphas are below 1, which lets the fade test tell scaled alpha from untouched alpha.
const glm::vec4 kTextColor{0.1f, 0.2f, 0.3f, 0.8f};
const glm::vec4 kPoly{0.4f, 0.5f, 0.6f, 1.0f};
const glm::vec4 kTextDepthColor{0.7f, 0.8f, 0.9f, 0.6f};

// Owns one effect with a known font and known colours. Construction loads nothing; a test sets its
// attributes first and then calls Start, which builds the tree from them.
struct Text {
    Text() : effect(fxText::CreateInstance(fxText::DeclareAttributes())) {
        (*this)->Font = kSans;
        (*this)->Color = kTextColor;
        (*this)->ColorPoly = kPoly;
        (*this)->ColorDepth = kTextDepthColor;
    }
    // Returns a mutable effect from a const holder, because the constness of a unique_ptr does not
    // reach what it points to. The cast to a reference throws if the factory made another class.
    fxText& operator*() const { return dynamic_cast<fxText&>(*effect); }
    fxText* operator->() const { return &**this; }
    // The switches set, then the start's loads and build.
    void Start(bool outline, bool polys = false, bool dot = false, bool lines = false, bool simplex = false) const {
        (*this)->RenderOutline = outline;
        (*this)->RenderPolys = polys;
        (*this)->RenderDot = dot;
        (*this)->RenderLines = lines;
        (*this)->RenderSimplex = simplex;
        effect->OnStartDemo();
    }
    std::unique_ptr<fxBase> effect;
};

// A display with room for what a test draws.
struct Display {
    Display() { display.drawList.Allocate(64); }
    VectorDisplay display;
    int Strips() const { return display.drawList.strips.count; }
    int Triangles() const { return display.drawList.triangles.count; }
};

// What identifies a glyph node built by one rendering: its shapes' point
// counts and masks, and its parts'.
std::string Signature(const SceneNode& node) {
    // The brackets keep the nesting, so the same shapes arranged as parts give a different string.
    // Positions and colours are left out, so equal signatures mean equal structure, not equal
    // coordinates.
    std::string text = "[";
    for (const auto& shape : node.shapes)
        text += std::to_string(shape->points.size()) + "/" + std::to_string(shape->indices.size()) + "m" +
                std::to_string(shape->mask) + " ";
    for (const auto& child : node.children) text += Signature(*child);
    return text + "]";
}

// The signatures of the glyph nodes of one builder on "ab" in the test font.
std::vector<std::string> BuiltAlone(void (*build)(const VectorFont*, VectorTextStyle&, SceneNode&)) {
    VectorTextStyle style;
    style.text = "ab";
    SceneNode root;
    // A fresh style and root for every call, so the root's children are exactly what this one
    // builder appended.
    build(VectorFont::GetOrLoad(kSans), style, root);
    std::vector<std::string> glyphs;
    for (const auto& child : root.children) glyphs.push_back(Signature(*child));
    return glyphs;
}

std::vector<std::string> Glyphs(const fxText& text) {
    std::vector<std::string> glyphs;
    for (const auto& child : text.root.children) glyphs.push_back(Signature(*child));
    return glyphs;
}

// Every shape of the tree with each of its masks has `color`.
void ExpectColorOfMask(const SceneNode& node, uint32_t mask, const glm::vec4& color, int& seen) {
    // Adds to `seen` instead of resetting it, so several calls can share one total. Callers need
    // that count: with no shape of the mask in the tree, the colour checks would pass without
    // testing anything.
    for (const auto& shape : node.shapes) {
        if (shape->mask != mask) continue;
        ++seen;
        // The colour has to be the shape's own value; an override pointer would make the
        // comparison below meaningless.
        EXPECT_EQ(shape->colorOverride, nullptr);
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(shape->color[c], color[c]) << "mask " << mask << " channel " << c;
    }
    for (const auto& child : node.children) ExpectColorOfMask(*child, mask, color, seen);
}

// The length of the strips the display holds between two strip counts,
// between consecutive points of one strip.
float StripLength(const VectorDisplay& display, int first, int last) {
    const auto& strips = display.drawList.strips;
    float length = 0.0f;
    // Starts one past `first` because each step measures back to the previous point, and the point
    // before `first` belongs to whatever was drawn earlier. A range of fewer than two points gives
    // 0.
    for (int i = first + 1; i < last; ++i) {
        const VectorVertex& b = strips.items[static_cast<size_t>(i)];
        // A point that starts a strip has no segment leading to it; adding its distance would
        // count the jump from the end of the previous strip.
        if (b.flags & PTF_LINE_STRIPSTART) continue;
        length += glm::distance(strips.items[static_cast<size_t>(i - 1)].position, b.position);
    }
    return length;
}

} // namespace

TEST(fxText, IsTheRegistrysClass22WithItsAttributesInOrder) {
    ExpectOwnAttributes(*fxText::DeclareAttributes(), {{"Font", Type::File},
                                                       {"Text", Type::String},
                                                       {"TextFile", Type::File},
                                                       {"LOD Epsilon", Type::Float, 0.1f, 0, 1},
                                                       {"Size", Type::Float, 20, 0, 40},
                                                       {"Scale", Type::Float, 1, 0.05f, 3},
                                                       {"Dot Size", Type::Float, 0.1f, 0, 1},
                                                       {"Poly Depth", Type::Float, 0, 0, 1},
                                                       {"Render Dot", Type::Bool, 0},
                                                       {"Render Outline", Type::Bool, 1},
                                                       {"Render Lines", Type::Bool, 0},
                                                       {"Render Polys", Type::Bool, 0},
                                                       {"Render Simplex", Type::Bool, 0},
                                                       {"_Separator_", Type::Separator},
                                                       {"Transform", Type::Transform3D},
                                                       {"Thickness", Type::Float, 0.35f, 0, 1.5f},
                                                       {"Color", Type::ColorRGBA, 0},
                                                       {"Color Poly", Type::ColorRGBA, 1},
                                                       {"Color Depth", Type::ColorRGBA, 0.2f},
                                                       {"StartChar", Type::Float, 0, 0, 40},
                                                       {"EndChar", Type::Float, -1, 0, 40}});
    const FxClassInfo& info = *fxText::GetClassInfo();
    EXPECT_EQ(info.group, "Vector");
    EXPECT_EQ(info.editorColor, 0xff13e151u);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxText"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 22);

    struct File {
        const char* name;
        const char* filter;
        const char* folder;
    };
    for (const File& f : {File{"Font", ".otf|.ttf", "font/"}, File{"TextFile", ".txt", "txt/"}}) {
        SCOPED_TRACE(f.name);
        const FxAttribute* node = info.FindAttribute(f.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->fileFilter, f.filter);
        EXPECT_EQ(node->defaultFolder, f.folder);
    }
    EXPECT_TRUE(info.FindAttribute("Text")->presentation & FxPresentation_MultiLine);

    const Text text;
    // Made straight from the class record, without the holder's changes, so the values below are
    // the ones the constructor gives.
    const fxText fresh(fxText::GetClassInfo());
    EXPECT_EQ(fresh.Font, "Font/Vevodeziz.ttf");
    EXPECT_EQ(fresh.Text, "Hello World !\nWhat's up ?");
    EXPECT_EQ(fresh.Color, glm::vec4(0, 0.5f, 1, 1));
    EXPECT_EQ(fresh.ColorDepth, glm::vec4(0.2f, 0.2f, 0.2f, 1));
    // Both pointers lead into the effect itself, so the scene is drawn from its own root and its
    // own transform attribute.
    EXPECT_EQ(fresh.sceneRoot, &fresh.root) << "the text is the effect's vector scene";
    EXPECT_EQ(fresh.transform, &fresh.Transform);
    EXPECT_EQ(fresh.vectorFont, nullptr);
}

TEST(fxText, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxText", "Properties": {
        "Font": "font/DejaVuSans.ttf", "Text": "two\nlines", "TextFile": "txt/zero.txt", "LOD Epsilon": 0.5,
        "Size": 12, "Scale": 2, "Dot Size": 0.375, "Poly Depth": 0.25, "Render Dot": true, "Render Outline": false,
        "Render Lines": true, "Render Polys": true, "Render Simplex": true, "Transform.Pos.x": 3,
        "Thickness": 0.5, "Color.g": 0.25, "Color Poly.a": 0.5, "Color Depth.b": 0.75, "StartChar": 1.5,
        "EndChar": 7}})");
}

TEST(fxText, EditsReloadTheFontTheTextOrTheShapesByName) {
    using Action = fxText::EditAction;
    struct Case {
        const char* name;
        Action action;
    };
    // Names are matched whole and with their case: "size" is not "Size", and a component such as
    // "Color.r" has no action. Thickness, colours, the transform and the character range need no
    // rebuild because drawing reads their current values.
    for (const Case& c : {Case{"Font", Action::LoadFont}, Case{"Render Simplex", Action::LoadFont},
                          Case{"Text", Action::LoadText}, Case{"TextFile", Action::LoadText},
                          Case{"LOD Epsilon", Action::BuildShapes}, Case{"Size", Action::BuildShapes},
                          Case{"Scale", Action::BuildShapes}, Case{"Dot Size", Action::BuildShapes},
                          Case{"Poly Depth", Action::BuildShapes}, Case{"Render Dot", Action::BuildShapes},
                          Case{"Render Outline", Action::BuildShapes}, Case{"Render Lines", Action::BuildShapes},
                          Case{"Render Polys", Action::BuildShapes}, Case{"Thickness", Action::Nothing},
                          Case{"Color", Action::Nothing}, Case{"Color.r", Action::Nothing},
                          Case{"Transform.Pos.x", Action::Nothing}, Case{"StartChar", Action::Nothing},
                          Case{"EndChar", Action::Nothing}, Case{"size", Action::Nothing}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fxText::GetEditAction(c.name), c.action);
    }

    Text text;
    text->Text = "a";
    text.Start(true);
    ASSERT_EQ(text->root.children.size(), 1u);
    const FxClassInfo& info = *fxText::GetClassInfo();
    // Changed without reporting an edit of Text, so the tree may not pick it up until the text is
    // loaded again. A glyph is one child of the root, which makes the child count show which text
    // was built.
    text->Text = "ab";
    text->OnAttributeEdited(*info.FindAttribute("Thickness"));
    EXPECT_EQ(text->root.children.size(), 1u) << "nothing rebuilt";
    text->style.size = 10.0f;
    // Rebuilding shapes uses style.text, the copy taken at the last text load, so the pending "ab"
    // stays out until the Text edit below.
    text->OnAttributeEdited(*info.FindAttribute("Size"));
    EXPECT_EQ(text->style.text, "a") << "rebuilt from the text loaded before";
    text->OnAttributeEdited(*info.FindAttribute("Text"));
    EXPECT_EQ(text->root.children.size(), 2u);
    text->Font = "font/missing.ttf";
    // A failed load has to clear the old tree as well as the font pointer, or the previous glyphs
    // would still be drawn.
    text->OnAttributeEdited(*info.FindAttribute("Font"));
    EXPECT_EQ(text->vectorFont, nullptr);
    EXPECT_TRUE(text->root.children.empty());
    text->RenderSimplex = true;
    // Switching to the stroke font repairs the effect although Font still names a missing file.
    // The stroke font is the first entry of the font cache, and the two glyphs come from the "ab"
    // loaded earlier.
    text->OnAttributeEdited(*info.FindAttribute("Render Simplex"));
    EXPECT_EQ(text->vectorFont, VectorFont::GetCache().front().get());
    EXPECT_EQ(text->root.children.size(), 2u);
}

TEST(fxText, EachSwitchAppendsItsRenderingInColourAndAllOffBuildNothing) {
    using Build = void (*)(const VectorFont*, VectorTextStyle&, SceneNode&);
    // These lambdas capture nothing, which lets them convert to the plain function pointer
    // BuiltAlone takes; the colours they use are constants at namespace scope.
    const Build outline = [](const VectorFont* f, VectorTextStyle& s, SceneNode& n) {
        VectorFont::BuildOutlineText(f, s, n, kTextColor);
    };
    const Build flat = [](const VectorFont* f, VectorTextStyle& s, SceneNode& n) {
        VectorFont::BuildPolyText(f, s, n, kPoly, 0.0f, kTextDepthColor);
    };
    const Build deep = [](const VectorFont* f, VectorTextStyle& s, SceneNode& n) {
        VectorFont::BuildPolyText(f, s, n, kPoly, 0.5f, kTextDepthColor);
    };
    const Build dots = [](const VectorFont* f, VectorTextStyle& s, SceneNode& n) {
        VectorFont::BuildDotText(f, s, n, kTextColor);
    };
    const Build lines = [](const VectorFont* f, VectorTextStyle& s, SceneNode& n) {
        VectorFont::BuildLineText(f, s, n, kTextColor);
    };
    const Build stroke = [](const VectorFont* f, VectorTextStyle& s, SceneNode& n) {
        VectorFont::BuildStrokeText(f, s, n, kTextColor);
    };
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* what;
        bool outline, polys, dot, lines, simplex;
        float depth;
        std::vector<std::string> glyphs;
    };
    // The expected signatures come from running the same builders one at a time, so a case checks
    // which builders ran and in what order, not the shape of the glyphs. With the first four
    // switches on, the order is polygons, outlines, dots, lines. Simplex replaces them all,
    // whatever else is set.
    const std::vector<Case> cases = {
        {"outlines", true, false, false, false, false, 0, BuiltAlone(outline)},
        {"flat polygons", false, true, false, false, false, 0, BuiltAlone(flat)},
        {"deep polygons", false, true, false, false, false, 0.5f, BuiltAlone(deep)},
        {"dots", false, false, true, false, false, 0, BuiltAlone(dots)},
        {"lines", false, false, false, true, false, 0, BuiltAlone(lines)},
        {"nothing", false, false, false, false, false, 0, {}},
        {"every rendering, polygons first", true, true, true, true, false, 0,
         join({BuiltAlone(flat), BuiltAlone(outline), BuiltAlone(dots), BuiltAlone(lines)})},
        {"the stroke font alone", true, true, true, true, true, 0, BuiltAlone(stroke)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Text text;
        text->Text = "ab";
        text->PolyDepth = c.depth;
        text.Start(c.outline, c.polys, c.dot, c.lines, c.simplex);
        EXPECT_EQ(Glyphs(*text), c.glyphs);
        int outlines = 0, fronts = 0, walls = 0, backs = 0;
        ExpectColorOfMask(text->root, kShapeMaskOutline, kTextColor, outlines);
        ExpectColorOfMask(text->root, kShapeMaskFront, kPoly, fronts);
        ExpectColorOfMask(text->root, kShapeMaskWalls, kTextDepthColor, walls);
        ExpectColorOfMask(text->root, kShapeMaskBack, kTextDepthColor, backs);
        // "ab" has two glyphs with one front face each, hence 2 whenever polygons are built. Walls
        // and back faces need a depth above 0, and they come in equal numbers.
        EXPECT_EQ(fronts, c.polys && !c.simplex ? 2 : 0);
        EXPECT_EQ(walls, c.depth > 0 ? 2 : 0);
        EXPECT_EQ(backs, walls);
    }
}

TEST(fxText, TheStrokeFontIgnoresAMissingFont) {
    Text text;
    text->Font = "font/missing.ttf";
    text->Text = "Hi";
    // The last argument turns on the stroke font, which overrides the outline switch, so no font
    // file is needed for the two glyphs.
    text.Start(true, false, false, false, true);
    EXPECT_EQ(text->root.children.size(), 2u);
    Display d;
    text->Draw(d.display);
    EXPECT_GT(d.Strips(), 0);
}

TEST(fxText, AnUnreadableFontBuildsAndDrawsNothing) {
    for (const char* font : {"font/missing.ttf", "font/stash-not-a-font.ttf", ""}) {
        SCOPED_TRACE(font);
        Text text;
        text->Font = font;
        // Leaves the stroke font off, since that one would build glyphs without a font file. With
        // the other four renderings on, every builder has to cope with having no font.
        text.Start(true, true, true, true);
        EXPECT_EQ(text->vectorFont, nullptr);
        EXPECT_TRUE(text->root.children.empty());
        Display d;
        text->Draw(d.display);
        EXPECT_EQ(d.Strips(), 0);
    }
}

TEST(fxText, TheTreeSharesTheTransformAndTheThicknessAndKeepsItsEpsilon) {
    Text text;
    text->Text = "o";
    text->LodEpsilon = 0.5f;
    text->PolyDepth = 0.5f;
    text.Start(true, true);
    ASSERT_EQ(text->root.children.size(), 2u);
    // A lambda cannot name itself, so it is passed in as `self` to walk the children. The written
    // return type is required: a deduced one would not be known yet at the recursive call.
    const auto check = [&](const SceneNode& node, auto& self) -> void {
        EXPECT_EQ(node.sharedTransform, &text->Transform);
        EXPECT_FLOAT_EQ(node.lodEpsilon, 0.5f);
        // Shapes point at the attribute instead of holding a copy, which is why an edit of
        // Thickness takes effect without a rebuild.
        for (const auto& shape : node.shapes) EXPECT_EQ(shape->thicknessOverride, &text->Thickness);
        for (const auto& child : node.children) self(*child, self);
    };
    check(text->root, check);
    // Polygons are appended before outlines, so with one character child 0 is the polygon glyph
    // and child 1 the outline glyph, whose first shape is a contour of the "o".
    const VectorShape& ring = *text->root.children[1]->shapes[0];
    EXPECT_FALSE(ring.simplifiedIndices.empty());
    EXPECT_LT(ring.simplifiedIndices.size(), ring.points.size()) << "simplified at 0.5";
}

TEST(fxText, ColoursTakeTheFadeAlphaIncluded) {
    const ScopedTickRate rate(60.0f);
    Text text;
    text->Text = "a";
    text->PolyDepth = 0.5f;
    text.Start(true, true);
    // 30 ticks at 60 per second make a fade-in of 0.5 s, so a local time of 0.25 s gives a fade of
    // 0.5.
    text->FadeIn = 30;
    text->localTime = 0.25f; // half of the fade-in
    ASSERT_FLOAT_EQ(text->GetFade(), 0.5f);
    Display d;
    // Drawing writes the faded colours into the shapes, so they are checked after this call. All
    // four channels are scaled: the outline's alpha of 0.8 becomes 0.4.
    text->Draw(d.display);
    int seen = 0;
    ExpectColorOfMask(text->root, kShapeMaskOutline, 0.5f * kTextColor, seen);
    ExpectColorOfMask(text->root, kShapeMaskFront, 0.5f * kPoly, seen);
    ExpectColorOfMask(text->root, kShapeMaskWalls, 0.5f * kTextDepthColor, seen);
    ExpectColorOfMask(text->root, kShapeMaskBack, 0.5f * kTextDepthColor, seen);
    EXPECT_EQ(seen, 5) << "two outlines, a front face, walls and a back face";
    EXPECT_EQ(text->Color, kTextColor) << "the attribute keeps its value";
}

TEST(fxText, SizeZeroHidesAndADrivenSizeRebuildsNothing) {
    Text text;
    text->Text = "ab";
    text.Start(true);
    Display before;
    text->Draw(before.display);
    ASSERT_GT(before.Strips(), 0);

    // NaN is listed because it compares false with everything: a check for size <= 0 alone would
    // let it through to the drawing.
    for (const float hidden : {0.0f, -3.0f, NAN}) {
        SCOPED_TRACE(hidden);
        // Written directly, without reporting an edit, so the tree built by Start remains and the
        // size is looked at when drawing.
        text->style.size = hidden;
        Display d;
        text->Draw(d.display);
        EXPECT_EQ(d.Strips(), 0);
    }
    text->style.size = 40.0f; // as a driver writes it: the tree stays at 20
    Display after;
    text->Draw(after.display);
    // The counts have to match before the loop, which uses one index for both displays. Equal
    // positions show that 40 neither rebuilt nor scaled the glyphs.
    ASSERT_EQ(after.Strips(), before.Strips());
    for (int i = 0; i < before.Strips(); ++i)
        EXPECT_EQ(after.display.drawList.strips.items[static_cast<size_t>(i)].position,
                  before.display.drawList.strips.items[static_cast<size_t>(i)].position);
}

TEST(fxText, ATextFileReplacesTheTextUpToItsFirstZero) {
    struct Case {
        const char* file;
        const char* drawn;
    };
    // The typed text stays whenever the file supplies none: an empty file, a missing file and no
    // file name end alike. The file's text goes into style.text, which the builders read.
    for (const Case& c : {Case{"txt/zero.txt", "Hi\nyou"}, Case{"txt/empty.txt", "typed"},
                          Case{"txt/missing.txt", "typed"}, Case{"", "typed"}}) {
        SCOPED_TRACE(c.file);
        Text text;
        text->Text = "typed";
        text->TextFile = c.file;
        text.Start(true);
        EXPECT_EQ(text->style.text, c.drawn);
    }
}

TEST(fxText, DotsAndRasterLinesPutASecondLineOneSizeLower) {
    for (const bool dots : {true, false}) {
        SCOPED_TRACE(dots ? "dots" : "lines");
        Text text;
        text->Text = "l\nl";
        text->style.size = 12.0f;
        text.Start(false, false, dots, !dots);
        // For the same three characters the raster lines give one node more than the dots. The
        // first and last children are the two letters either way, so the bounds below use front
        // and back instead of fixed indices.
        ASSERT_EQ(text->root.children.size(), dots ? 2u : 3u);
        Bounds2D first, second;
        text->root.children.front()->GrowBounds(first);
        text->root.children.back()->GrowBounds(second);
        // Empty bounds would make the differences below meaningless, so the first letter has to
        // have some extent.
        ASSERT_FALSE(first.IsEmpty());
        EXPECT_NEAR(second.min.x, first.min.x, 1e-4f);
        // Y points up, so one line down at size 12 lowers both the top and the bottom by 12, while
        // the left edge stays where it was.
        EXPECT_NEAR(second.max.y, first.max.y - 12.0f, 1e-4f);
        EXPECT_NEAR(second.min.y, first.min.y - 12.0f, 1e-4f);
    }
}

// Every printable ASCII character of DejaVu Sans has a glyph, the space too:
// child i is code 32 + i, with one polyline per contour of the font's table.
TEST(fxText, OutlinesOfThePrintableCharactersHaveTheFontsContours) {
    std::ifstream table(std::string(NIMBAR_TEST_BINARY_DIR) + "/glyph-contours/DejaVuSans.txt");
    ASSERT_TRUE(table) << "no contour table: is python3-fonttools installed?";
    // -1 marks a code the table does not list. With 0 such a gap would pass for a character
    // without contours, such as the space.
    std::vector<int> expected(95, -1);
    int code = 0, count = 0;
    while (table >> code >> count)
        if (code >= 32 && code <= 126) expected[static_cast<size_t>(code - 32)] = count;

    Text text;
    text->Text.clear();
    // Ends at 126, the last printable code. Where char is signed its largest value is 127, so a
    // loop that ran up to and including 127 could not end.
    for (char c = 32; c < 127; ++c) text->Text += c;
    text.Start(true);
    ASSERT_EQ(text->root.children.size(), 95u);
    std::string line = "glyph contours DejaVuSans.ttf:";
    for (size_t i = 0; i < 95; ++i) {
        const size_t polylines = text->root.children[i]->shapes.size();
        EXPECT_EQ(static_cast<int>(polylines), expected[i]) << "code " << i + 32;
        line += " " + std::to_string(i + 32) + "=" + std::to_string(polylines);
    }
    // Printed on success too, so the counts that were compared can be read in the test's output.
    std::printf("%s\n", line.c_str());
}

TEST(fxText, EndCharWritesTheGlyphsOutAlongTheirOutlines) {
    struct Case {
        float start, end;
        std::vector<float> drawn; // fraction of each of four glyphs' outlines
    };
    // An end of -1 means up to the last glyph. An end of 2.5 draws glyphs 0 and 1 whole and half
    // the outline of glyph 2. A fractional start works differently: 1.5 leaves out glyph 1
    // altogether and begins with glyph 2. Equal start and end draw nothing.
    for (const Case& c : {Case{0, -1, {1, 1, 1, 1}}, Case{0, 2.5f, {1, 1, 0.5f, 0}}, Case{0, 3, {1, 1, 1, 0}},
                          Case{1.5f, -1, {0, 0, 1, 1}}, Case{0, 0.25f, {0.25f, 0, 0, 0}},
                          Case{3, 3, {0, 0, 0, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        Text text;
        text->Text = "xoxo";
        text->StartChar = c.start;
        text->EndChar = c.end;
        text.Start(true);
        ASSERT_EQ(text->root.children.size(), 4u);
        Display d;
        text->Draw(d.display);
        for (size_t i = 0; i < 4; ++i) {
            const SceneNode& glyph = *text->root.children[i];
            // A glyph records the display it was last drawn on and the display's counts before and
            // after. Unless that display is this one, the counts say nothing about this drawing,
            // so the glyph counts as length 0.
            const bool drawn = glyph.countersDisplay == &d.display;
            const float length =
                drawn ? StripLength(d.display, glyph.countersBefore.strips, glyph.countersAfter.strips) : 0.0f;
            const float total = glyph.TotalLength();
            // The tolerance grows with the outline, so rounding summed over many segments is
            // judged relative to the glyph's size.
            EXPECT_NEAR(length, c.drawn[i] * total, 1e-4f * total) << "glyph " << i;
        }
    }
}

// The walls and the back face are a polygon glyph's two parts: a glyph drawn
// in part shows its front and walls, a whole glyph its back face too.
TEST(fxText, APolygonGlyphsBackFaceShowsOnceTheGlyphIsWhole) {
    struct Case {
        float end;
        int triangleShapes; // front faces, walls and back faces drawn
    };
    // A whole glyph gives 3 and one in progress 2. At 1.5 the first is whole and the second half
    // done, 3 + 2 = 5; at 0.999 the first still lacks its back face and the second has not begun.
    // An end of -1 draws both whole, 3 + 3 = 6.
    for (const Case& c : {Case{0.5f, 2}, Case{0.999f, 2}, Case{1, 3}, Case{1.5f, 3 + 2}, Case{2, 6}, Case{-1, 6}}) {
        SCOPED_TRACE(c.end);
        Text text;
        text->Text = "ll";
        text->PolyDepth = 0.5f;
        text->EndChar = c.end;
        // Outlines stay off, so the tree holds the two polygon glyphs and nothing else.
        text.Start(false, true);
        ASSERT_EQ(text->root.children.size(), 2u);
        Display d;
        text->Draw(d.display);
        int shapes = 0;
        const auto count = [&](const SceneNode& node, auto& self) -> void {
            // A node counts if it was drawn on this display, the triangle count rose while it was
            // drawn and it has shapes of its own. The last condition leaves out nodes that merely
            // group others.
            if (node.countersDisplay == &d.display && node.countersAfter.triangles > node.countersBefore.triangles &&
                !node.shapes.empty())
                ++shapes;
            for (const auto& child : node.children) self(*child, self);
        };
        for (const auto& glyph : text->root.children) count(*glyph, count);
        EXPECT_EQ(shapes, c.triangleShapes);
    }
}
