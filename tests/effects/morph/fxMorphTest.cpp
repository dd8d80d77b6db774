/*
 * Checks the morph effect without GL, from its declared attributes to the strips it puts into a
 * display's draw list. Timeline tests write items with ShortItem, have Started register the scene
 * effects and parse the text, and read the paired edges through MorphOf. Drawing tests need no
 * timeline: OneEdge fills and pairs both sides by hand, the test sets fades and local time, and
 * DrawnY draws once and reads the outline's height back. Tests that depend on fades or on an
 * item's end fix the tick rate at 60 first, because those lengths are counted in ticks.
 */
#include "nimbar/effects/morph/fxMorph.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// Text on the effect's transform, as a text effect builds it at its start:
// the built-in stroke font's glyphs (TrueType fonts stay out of the process's
// font cache, which other suites count).
class fxGlyphs : public FxClass<fxGlyphs, fxBase> {
public:
    static constexpr const char* kClassName = "fxGlyphs";
    explicit fxGlyphs(FxClassInfo* info) : FxClass(info) {
        Enabled = false;
        // Points at the member that the "Transform" attribute exposes, so keys on
        // "Transform.Pos.x" move the same placement that the scene root takes as its source.
        transform = &placement;
    }
    static void DeclareOwnAttributes(FxClassInfo& info, const fxGlyphs& sample) {
        info.AddAttribute(Type::Transform3D, "Transform", sample, &fxGlyphs::placement);
        info.AddAttribute(Type::String, "Text", sample, &fxGlyphs::text);
    }
    void OnStartDemo() override {
        // Clearing first lets a second start rebuild the glyphs instead of adding them to those of
        // the first.
        root.Clear();
        VectorTextStyle style;
        style.text = text;
        style.size = 10.0f;
        // Takes the front entry of the font cache, so the cache must hold at least one font when
        // the effect starts.
        VectorFont::BuildStrokeText(VectorFont::GetCache().front().get(), style, root, glm::vec4(1.0f));
        root.SetTransformSource(&placement);
        // An empty text gives a null sceneRoot, so the effect then shows no scene at all instead
        // of a scene without edges.
        sceneRoot = text.empty() ? nullptr : &root;
    }
    SceneNode root;
    rvTransform3D placement;
    std::string text = "Hi";
};

// A scene that the timeline's own probes lack: one polyline of three edges.
class fxZigzag : public FxClass<fxZigzag, fxBase> {
public:
    static constexpr const char* kClassName = "fxZigzag";
    explicit fxZigzag(FxClassInfo* info) : FxClass(info) {
        Enabled = false;
        VectorShape& shape = *root.AddShape();
        // Four points make the three edges. The y of each point is its x modulo 2, which the
        // timeline test uses to recognise points 0 to 3.
        for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 1, 0), glm::vec3(2, 0, 0), glm::vec3(3, 1, 0)}) shape.AddPoint(p);
        sceneRoot = &root;
    }
    SceneNode root;
};

// Adds both classes to the process-wide registry. Later calls find fxGlyphs and return, and
// testing that one name is enough because the two are added together.
void RegisterTestScenes() {
    FxRegistry& registry = FxRegistry::GetInstance();
    if (registry.FindClass(fxGlyphs::kClassName)) return;
    registry.Add(fxGlyphs::DeclareAttributes());
    registry.Add(fxZigzag::DeclareAttributes());
}

// An item over ticks start..end, a second long unless told otherwise.
std::string ShortItem(const char* className, const std::string& properties, int start = 0, int end = 59) {
    // The default range counts both ends: 0 to 59 is 60 ticks, a second at 60 ticks per second.
    // The properties are pasted between braces, so they must be JSON members without braces of
    // their own, or empty.
    return "{\"FrameStart\": " + std::to_string(start) + ", \"FrameEnd\": " + std::to_string(end) +
           ", \"FX\": {\"Class\": \"" + className + "\", \"Properties\": {" + properties + "}}}";
}

// A timeline of one item per track, started (state 1) in track order.
std::unique_ptr<Sequence> Started(std::initializer_list<std::string> items) {
    // The scene classes have to be registered before the parser meets their names in the text.
    RegisterTestScenes();
    std::string text = "{\"Tracks\": [";
    // The text ends in '[' just before the first item, so a comma goes in front of the later ones
    // and the track list stays valid JSON.
    for (const std::string& item : items) text += (text.back() == '[' ? "" : ",") + ("{\"Items\": [" + item + "]}");
    return sequence_test::ParseSequence(text + "]}");
}

// The result refers into the sequence, so the caller must keep the sequence alive while reading
// it.
fxMorph& MorphOf(Sequence& sequence) {
    fxBase* found = sequence.FindEffect(nullptr, "fxMorph", false);
    EXPECT_NE(found, nullptr);
    return dynamic_cast<fxMorph&>(*found);
}

// Owns a morph that belongs to no timeline. The factory hands out an fxBase, so both operators
// cast down, the arrow by way of the star; a wrong class would throw std::bad_cast.
struct Morph {
    Morph() : effect(fxMorph::CreateInstance(fxMorph::DeclareAttributes())) {}
    fxMorph& operator*() const { return dynamic_cast<fxMorph&>(*effect); }
    fxMorph* operator->() const { return &**this; }
    std::unique_ptr<fxBase> effect;
};

// A morph of one edge (0, 0)-(10, 0) into (0, 10)-(10, 10), ready to draw.
void OneEdge(fxMorph& morph) {
    // Index 0 is the source and 1 the destination, so 10 * k puts the source's edge at y 0 and the
    // destination's at y 10.
    nanoSVG2Edge* sides[2] = {&morph.morph.source, &morph.morph.destination};
    for (int k = 0; k < 2; ++k) {
        nanoSVG2Edge& o = *sides[k];
        o.points = {EdgePoint{0, 10.0f * k, 0}, EdgePoint{10, 10.0f * k, 0}};
        o.edges = {EdgeRecord{0, 1, 0}};
        // The counts are fields of their own, so filling the lists by hand means setting them to
        // match.
        o.pointCount = 2;
        o.edgeCount = 1;
    }
    // The same scales that the timeline test finds on a side taken from a scene and on one taken
    // from a file.
    morph.morph.sourceScale = morph.morph.destinationScale = {0.1f, -0.1f};
    // Pairing comes last because it works on both sides, which must be filled by then.
    morph.morph.Pair();
}

// The y of the drawn segment's start: 0 at the source, 10 at the destination.
float DrawnY(const fxMorph& morph, VectorDisplay& display) {
    // Resetting the counts makes the 4 below the result of this one draw, even on a display that
    // was used before.
    display.drawList.ClearCounts();
    morph.DrawMorph(display);
    // The single segment fills four strip items. Item 1 carries its start, and the pen test reads
    // the colour and thickness from that same item.
    EXPECT_EQ(display.drawList.strips.count, 4);
    return display.drawList.strips.items[1].position.y;
}

} // namespace

TEST(fxMorph, DeclaresItsFadesSidesAndStyleInOrder) {
    // The numbers in a row are default, minimum and maximum: the thickness starts at 0.2 and
    // ranges from 0 to 5.
    ExpectOwnAttributes(*fxMorph::DeclareAttributes(), {{"FadeInMorph", Type::Bool, 1},
                                                        {"FadeInColor", Type::Bool, 0},
                                                        {"FadeOutMorph", Type::Bool, 1},
                                                        {"FadeOutColor", Type::Bool, 0},
                                                        {"UserMorph", Type::Float, 1, 0, 1},
                                                        {"Source/FX", Type::String},
                                                        {"Source/SVG", Type::File},
                                                        {"Source/Pos", Type::Vec2, 0, -100, 100},
                                                        {"Source/Size", Type::Float, 1, 0, 10},
                                                        {"Source/Rot", Type::Float, 0},
                                                        {"Source/CenterSVG", Type::Bool, 1},
                                                        {"Destination/FX", Type::String},
                                                        {"Destination/SVG", Type::File},
                                                        {"Destination/Pos", Type::Vec2, 0, -100, 100},
                                                        {"Destination/Size", Type::Float, 1, 0, 10},
                                                        {"Destination/Rot", Type::Float, 0},
                                                        {"Destination/CenterSVG", Type::Bool, 1},
                                                        {"Style/Thickness", Type::Float, 0.2f, 0, 5},
                                                        {"Style/Color", Type::ColorRGBA, 1}});
    const FxClassInfo& info = *fxMorph::GetClassInfo();
    EXPECT_EQ(info.className, "fxMorph");
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.group, "Vector");
    EXPECT_EQ(info.editorColor, 0xff5ceaf4u);
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxMorph"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 21);
    EXPECT_EQ(info.FindAttribute("Source/SVG")->fileFilter, ".svg");
    EXPECT_EQ(info.FindAttribute("Destination/SVG")->defaultFolder, "svg/");
    Morph morph;
    EXPECT_EQ(morph->Source.SVG, "svg/custom/head.svg");
    EXPECT_EQ(morph->Destination.SVG, "svg/Vectrex_2_logo_v1.svg");
}

TEST(fxMorph, SavedValuesLoadBackTheSame) {
    // The switches and numbers here differ from the defaults checked above, so a property lost on
    // the way would not come back by accident. "Source/Pos.y" and "Style/Color.g" set a single
    // component.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxMorph", "Properties": {
        "FadeInMorph": false, "FadeOutColor": true, "UserMorph": 0.5, "Source/FX": "Title", "Source/Pos.y": 4,
        "Source/Size": 2, "Destination/SVG": "svg/b.svg", "Destination/Rot": 45, "Destination/CenterSVG": false,
        "Style/Thickness": 1.5, "Style/Color.g": 0.25}})");
}

TEST(fxMorph, StartsFromAnEffectsEdgesElseFromTheSvgAndPairsBothSides) {
    // The morph is on the last track, so both effects it names have started before it looks for
    // their scenes.
    auto sequence = Started({ShortItem("fxZigzag", R"("Name": "Zigzag")"), ShortItem("fxProbe", R"("Name": "NoScene")"),
                             ShortItem("fxMorph", R"("Source/FX": "Zigzag", "Destination/FX": "NoScene")")});
    const fxMorph& morph = MorphOf(*sequence);
    // The zigzag's polyline, its edges halved until they are as many as the logo's.
    const nanoSVG2Edge& source = morph.morph.source;
    // More than four points shows that edges were split. The first four are still the polyline's
    // own, in order, because the halving puts its midpoints behind them.
    ASSERT_GT(source.pointCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(source.points[i].x, static_cast<float>(i), 1e-5f);
        EXPECT_NEAR(source.points[i].y, static_cast<float>(i % 2), 1e-5f);
    }
    EXPECT_EQ(morph.morph.sourceScale, glm::vec2(0.1f, -0.1f)) << "taken from a scene";
    EXPECT_GT(morph.morph.destination.edgeCount, 100) << "a scene-less effect falls back to the logo file";
    EXPECT_EQ(morph.morph.destinationScale, glm::vec2(0.1f, -0.1f));
    EXPECT_EQ(morph.morph.N, morph.morph.destination.edgeCount);
    EXPECT_EQ(source.edgeCount, morph.morph.N);
    // State 0 kills the effects but leaves the objects in the sequence, so the references taken
    // above can still be read.
    sequence->SetAllEffectStates(0);
    EXPECT_EQ(morph.morph.N, 0) << "released when killed";
    EXPECT_EQ(morph.morph.source.edgeCount + morph.morph.destination.edgeCount, 0);
}

TEST(fxMorph, AnEmptyEffectNameTakesTheSvgEvenBesideAnUnnamedScene) {
    auto alone = Started({ShortItem("fxMorph", "")});
    // Both the zigzag's name and the morph's source name are empty, so a plain comparison of names
    // would match them and take the zigzag's scene.
    auto beside = Started({ShortItem("fxZigzag", R"("Name": "")"), ShortItem("fxMorph", "")});
    const nanoSVG2Edge& head = MorphOf(*alone).morph.source;
    const nanoSVG2Edge& source = MorphOf(*beside).morph.source;
    ASSERT_GT(head.pointCount, 0);
    ASSERT_EQ(source.pointCount, head.pointCount) << "the head's outline, not the unnamed zigzag";
    for (int i = 0; i < head.pointCount; ++i) {
        EXPECT_EQ(source.points[i].x, head.points[i].x);
        EXPECT_EQ(source.points[i].y, head.points[i].y);
    }
}

TEST(fxMorph, AMissingSourceSvgLoadsNoDestinationPairsNothingAndDrawsNothing) {
    // The log is shared by the process, so it is emptied for the search below to find this load's
    // message and not an earlier one.
    Log::Get().Clear();
    auto sequence = Started({ShortItem("fxMorph", R"("Source/SVG": "svg/morph/missing.svg")")});
    const fxMorph& morph = MorphOf(*sequence);
    EXPECT_EQ(morph.morph.source.edgeCount, 0);
    EXPECT_EQ(morph.morph.destination.edgeCount, 0) << "the destination is not loaded";
    EXPECT_EQ(morph.morph.N, 0);
    VectorDisplay display;
    morph.DrawMorph(display);
    EXPECT_EQ(display.drawList.strips.count, 0);
    EXPECT_NE(Log::Get().GetText().find("Could not open SVG image.\n"), std::string::npos);
}

TEST(fxMorph, TheRatioFollowsTheFadesSmoothstepOrHoldsTheUserMorph) {
    // Fade lengths are in ticks, so the rate is fixed to make a fade of 60 last one second.
    const ScopedTickRate rate(60.0f);
    Morph morph;
    OneEdge(*morph);
    ItemSpan span{0, 599}; // ten seconds
    // The effect keeps a pointer to the item, so the span has to outlive the draws below.
    morph->item = &span;
    struct Case {
        const char* what;
        int fadeIn, fadeOut;
        bool fadeInMorph;
        float userMorph, time, y;
    };
    // A quarter into the fade gives 0.0625 * 2.5 = 0.15625, well below the linear 0.25, so the two
    // curves cannot be confused.
    const float f = 0.25f, smooth = f * f * (3.0f - 2.0f * f);
    // The outline runs from y 0 to y 10, so the expected y is ten times the ratio: 1.5625 for the
    // plain smoothstep and 0.78125 with a user ratio of 0.5. For the fade-out, 9.75 s lies 0.25 s
    // before the end of the ten-second item and gives the same 0.15625.
    for (const Case& c : std::initializer_list<Case>{
             {"no fade-in: the user's ratio from the start", 0, 0, true, 0.75f, 0.0f, 7.5f},
             {"the smoothstep of the fade-in", 60, 0, true, 1.0f, 0.25f, 10.0f * smooth},
             {"times the user's ratio", 60, 0, true, 0.5f, 0.25f, 5.0f * smooth},
             {"a fixed half-way outline with the fade's morph off", 60, 0, false, 0.5f, 0.25f, 5.0f},
             {"after the fade-in", 60, 0, true, 1.0f, 2.0f, 10.0f},
             {"back during the fade-out", 0, 60, true, 1.0f, 9.75f, 10.0f * smooth}}) {
        SCOPED_TRACE(c.what);
        morph->FadeIn = c.fadeIn;
        morph->FadeOut = c.fadeOut;
        morph->FadeInMorph = c.fadeInMorph;
        morph->UserMorph = c.userMorph;
        morph->localTime = c.time;
        VectorDisplay display;
        EXPECT_NEAR(DrawnY(*morph, display), c.y, 1e-4f);
    }
}

TEST(fxMorph, ThePenTakesTheColourTimesTheFadeWhenAskedNeverItsAlphaAndAThickness) {
    const ScopedTickRate rate(60.0f);
    Morph morph;
    OneEdge(*morph);
    ItemSpan span{0, 600};
    morph->item = &span;
    morph->FadeIn = 60;
    morph->localTime = 0.25f;
    morph->Color = {1.0f, 0.5f, 0.25f, 0.0f};
    struct Case {
        bool fadeInColor;
        float thickness;
        glm::vec4 pen;
        float penThickness;
    };
    // The colour follows the linear fade and not the outline's smoothstep: at 0.25 s of one
    // second, 0.5 becomes 0.125. A negative thickness is not passed on; -1 gives a pen of 0.5.
    for (const Case& c : std::initializer_list<Case>{{false, 0.2f, {1.0f, 0.5f, 0.25f, 1.0f}, 0.2f},
                                                     {true, 3.0f, {0.25f, 0.125f, 0.0625f, 1.0f}, 3.0f},
                                                     {false, -1.0f, {1.0f, 0.5f, 0.25f, 1.0f}, 0.5f}}) {
        SCOPED_TRACE(c.thickness);
        morph->FadeInColor = c.fadeInColor;
        morph->Thickness = c.thickness;
        VectorDisplay display;
        // Called for the drawing alone: it sets the pen and fills the strips that are checked
        // next.
        DrawnY(*morph, display);
        EXPECT_EQ(display.params.penColor, c.pen) << "an alpha of 0 still draws at full strength";
        EXPECT_EQ(display.params.penThickness, c.penThickness);
        EXPECT_EQ(display.drawList.strips.items[1].color, glm::vec3(c.pen));
        EXPECT_EQ(display.drawList.strips.items[1].thickness, c.penThickness);
    }
}

TEST(fxMorph, ASourceTextEffectGivesItsGlyphsAsTheyStandAtTheEndOfItsItem) {
    const ScopedTickRate rate(60.0f);
    // The text moves from x 0 to x 10 over its item of one second.
    const std::string keyed = R"("Name": "Title", "_apAttribDrivers": [{"_eType": 1, "_attribName": "Transform.Pos.x",
        "_eInterpolation": 1, "_aKeys": [{"f": 0, "v": 0, "i": 1}, {"f": 60, "v": 10, "i": 2}]}])";
    auto sequence = Started({ShortItem("fxGlyphs", keyed, 0, 59),
                             ShortItem("fxMorph", R"("Source/FX": "Title", "Destination/FX": "Title")", 30, 200)});
    const fxMorph& morph = MorphOf(*sequence);

    // The same default text without keys or a timeline: its placement stays at rest, so its edges
    // are the glyphs before the move.
    fxGlyphs still(fxGlyphs::DeclareAttributes());
    still.OnStartDemo();
    nanoSVG2Edge expected;
    EdgeMorph::CollectSceneEdges(expected, &still.root);
    ASSERT_GE(expected.edgeCount, 8) << "the strokes of H and i";
    const nanoSVG2Edge& source = morph.morph.source;
    ASSERT_EQ(source.edgeCount, expected.edgeCount);
    ASSERT_EQ(source.pointCount, expected.pointCount);
    for (int i = 0; i < expected.pointCount; ++i) {
        EXPECT_NEAR(source.points[i].x, expected.points[i].x + 10.0f, 1e-4f) << i;
        EXPECT_NEAR(source.points[i].y, expected.points[i].y, 1e-4f) << i;
    }
    // Both sides hold the same number of edges, so none has to be halved and N equals the count of
    // the glyphs' own edges.
    EXPECT_EQ(morph.morph.N, expected.edgeCount) << "paired with itself";
    const auto& title = *sequence->FindEffectByName("Title");
    // Reading the scene at the item's end needs the text's clock moved there; the morph has to put
    // it back or the text would carry on from the wrong time.
    EXPECT_EQ(title.localTime, 0.0f) << "the text's clock is back";
}
