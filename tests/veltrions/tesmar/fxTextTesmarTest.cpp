// The production's text without GL: its class, its place in depth by the
// outermost timeline's time, and its colours from the moods' palettes.
#include "veltrions/tesmar/fxTextTesmar/fxTextTesmar.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// Holds a text effect made from its class record and passes calls on to it, so the tests can set
// attributes directly and run OnUpdate by hand. Depth is tested with timelines whose time is a
// plain number, linked through their owners as nested sequences are. Colours are tested with
// palettes whose components rise in equal steps, so that each value tells which element it came
// from. An update without a current display still places and colours the text, and one test goes
// on to draw into a display of its own.
struct TextTesmar {
    TextTesmar() : effect(fxTextTesmar::CreateInstance(fxTextTesmar::DeclareAttributes())) {}
    fxTextTesmar& operator*() const { return dynamic_cast<fxTextTesmar&>(*effect); }
    fxTextTesmar* operator->() const { return &**this; }
    std::unique_ptr<fxBase> effect;
};

// A timeline at a time of its own, played by `owner` (null for the root).
class StillTimeline : public EffectTimeline {
public:
    explicit StillTimeline(float time, fxBase* owner = nullptr) : time(time), owner(owner) {}
    float GetTime() const override { return time; }
    fxBase* GetOwner() const override { return owner; }
    // No effect can be found by name here; these tests need just the time and the owner.
    fxBase* FindEffect(const char*, const char*, bool) const override { return nullptr; }
    float time;
    fxBase* owner;
};

// A palette of the three text colours, as the production's variables hold them.
void AddPalette(const char* name, const char* elements, float first) {
    auto palette = std::make_unique<VariableColor>(name, elements);
    // Each element takes three floats, so with first = 0.4 element 1 holds 0.43, 0.44 and 0.45.
    for (int64_t i = 0; i < palette->GetFloatCount(); ++i) palette->values[i] = first + 0.01f * static_cast<float>(i);
    VariableManager::Add(std::move(palette));
}

// The colour AddPalette gives the element, with `alpha`.
glm::vec4 Rgb(float first, int element, float alpha) {
    // The arithmetic is the same as in AddPalette, so the floats agree exactly and can be compared
    // with EXPECT_EQ.
    const auto component = [&](int c) { return first + 0.01f * static_cast<float>(3 * element + c); };
    return {component(0), component(1), component(2), alpha};
}

} // namespace

TEST(fxTextTesmar, IsAVectorTextWithItsDepthAndDesignAttributes) {
    ExpectOwnAttributes(*fxTextTesmar::DeclareAttributes(),
                        {{"TextLocalEnabled", Type::Bool, 1},
                         {"TextLocalPosZ", Type::Float, 0},
                         {"Color Design", Type::Enum, 0, 0, 0, "None|Abstract|Circuit|Smoke"},
                         {"Color Alpha", Type::Float, 1}});
    const FxClassInfo& info = *fxTextTesmar::GetClassInfo();
    EXPECT_EQ(info.className, "fxTextTesmar");
    EXPECT_EQ(info.parent, fxText::GetClassInfo());
    EXPECT_EQ(info.group, "");
    EXPECT_EQ(info.editorColor, 0xff13e151u);
    for (const auto& node : info.attributes) EXPECT_FALSE(node->HasRange()) << node->fullName;
    ASSERT_NE(info.FindAttribute("EndChar"), nullptr) << "fxText's attributes through the parent";
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxTextTesmar", "Properties": {"Text": "Tesmar",
        "TextLocalEnabled": false, "TextLocalPosZ": -4.5, "Color Design": 2, "Color Alpha": 0.25, "EndChar": 3}})",
                               fxTextTesmar::GetClassInfo());
}

TEST(fxTextTesmar, StandsAtItsDepthLessItsStartTimeOnTheRootTimelineInEveryFrame) {
    TextTesmar text;
    StillTimeline root(12.0f);
    text->sequence = &root;
    struct Frame {
        float rootTime, localTime, savedZ;
    };
    // Root time less local time is 12 in each frame: 12 - 0, 13.5 - 1.5 and 20 - 8. The text thus
    // stands still while time runs, and the z set beforehand is replaced, not added to.
    for (const Frame& f : {Frame{12.0f, 0.0f, 0.0f}, Frame{13.5f, 1.5f, 7.0f}, Frame{20.0f, 8.0f, -100.0f}}) {
        SCOPED_TRACE(f.rootTime);
        root.time = f.rootTime;
        text->localTime = f.localTime;
        text->Transform.position.z = f.savedZ; // as saved or driven
        text->Transform.Compose();
        text->OnUpdate(); // no display current: places and colours only
        EXPECT_FLOAT_EQ(text->Transform.position.z, -12.0f);
        EXPECT_FLOAT_EQ(text->Transform.matrix[3].z, -12.0f) << "composed again";
    }
    text->TextLocalPosZ = 3.0f;
    text->OnUpdate();
    // The attribute is added to the start time's depth: 3 - (20 - 8) = -9.
    EXPECT_FLOAT_EQ(text->Transform.position.z, -9.0f);

    text->TextLocalEnabled = false;
    text->Transform.position.z = 5.0f;
    text->OnUpdate();
    EXPECT_FLOAT_EQ(text->Transform.position.z, 5.0f) << "left alone";
}

TEST(fxTextTesmar, InANestedTimelineTakesTheOutermostTime) {
    fxBase holder(fxBase::GetClassInfo()); // the nested timeline's effect, 20 s into the root
    StillTimeline root(20.0f), nested(3.0f, &holder);
    // This link makes root the outermost timeline: the way up goes from nested to its owner and on
    // to the owner's sequence.
    holder.sequence = &root;
    TextTesmar text;
    text->sequence = &nested;
    text->localTime = 1.0f;
    text->PlaceInDepth();
    // The root's time less the text's own gives -(20 - 1) = -19.
    EXPECT_FLOAT_EQ(text->Transform.position.z, -19.0f) << "not -2 by the nested timeline";

    TextTesmar alone; // outside any timeline: its own time, so z is "TextLocalPosZ"
    alone->localTime = 4.0f;
    alone->PlaceInDepth();
    EXPECT_FLOAT_EQ(alone->Transform.position.z, 0.0f);
}

TEST(fxTextTesmar, TakesTheColoursOfItsDesign) {
    FreshVariableLists lists;
    // The three text colours sit at elements 1 to 3 here, behind the fog, but at 0 and 1 in the
    // Smoke palette. A lookup by position instead of name would fail in one of them.
    const char* const kText = "fog|text_outline|text_fill|text_depth";
    AddPalette("Abstract_Col", kText, 0.1f);
    AddPalette("Circuit_Col", kText, 0.4f);
    AddPalette("Smoke_Col", "text_outline|text_fill", 0.7f); // no depth colour
    const glm::vec4 set0{0.9f, 0.8f, 0.7f, 0.6f}, set1{0.5f, 0.5f, 0.5f, 0.5f}, set2{0.2f, 0.3f, 0.4f, 0.5f};
    struct Case {
        int design;
        float alpha;
        glm::vec4 color, poly, depth;
    };
    // Color takes text_outline, ColorPoly text_fill and ColorDepth text_depth, each with Color
    // Alpha as its fourth component. A colour the palette lacks keeps its set value and its own
    // alpha, as set2 does under design 3. Design 0 and numbers outside the list, 4 and -1, change
    // nothing.
    for (const Case& c : {Case{0, 1, set0, set1, set2},
                          Case{1, 1, Rgb(0.1f, 1, 1), Rgb(0.1f, 2, 1), Rgb(0.1f, 3, 1)},
                          Case{2, 0.5f, Rgb(0.4f, 1, 0.5f), Rgb(0.4f, 2, 0.5f), Rgb(0.4f, 3, 0.5f)},
                          Case{3, 0.75f, Rgb(0.7f, 0, 0.75f), Rgb(0.7f, 1, 0.75f), set2},
                          Case{4, 1, set0, set1, set2}, Case{-1, 1, set0, set1, set2}}) {
        SCOPED_TRACE(c.design);
        TextTesmar text;
        text->Color = set0;
        text->ColorPoly = set1;
        text->ColorDepth = set2;
        text->ColorDesign = c.design;
        text->ColorAlpha = c.alpha;
        text->OnUpdate();
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(text->Color[i], c.color[i]) << i;
            EXPECT_FLOAT_EQ(text->ColorPoly[i], c.poly[i]) << i;
            EXPECT_FLOAT_EQ(text->ColorDepth[i], c.depth[i]) << i;
        }
    }
}

TEST(fxTextTesmar, KeepsTheDesignsColoursAfterGoingBackToNoneAndDrawsThemAtItsAlpha) {
    FreshVariableLists lists;
    AddPalette("Circuit_Col", "text_outline|text_fill|text_depth", 0.4f);
    // This variable has the right name and elements but one float for each, where a colour needs
    // three.
    VariableManager::Add(std::make_unique<VariableFloat>("Smoke_Col", "text_outline|text_fill|text_depth"));
    TextTesmar text;
    text->Font = "font/DejaVuSans.ttf";
    text->Text = "o";
    text->OnStartDemo();
    text->ColorDesign = 2;
    text->ColorAlpha = 0.5f;
    text->OnUpdate();
    // Going back to None stops the writing but does not bring back the colours from before the
    // design.
    text->ColorDesign = 0;
    text->OnUpdate();
    EXPECT_EQ(text->Color, Rgb(0.4f, 0, 0.5f)) << "written into the attribute";

    VectorDisplay display;
    display.drawList.Allocate(64);
    text->Draw(display);
    ASSERT_FALSE(text->root.children.empty());
    // The drawn shapes must carry the colour and the alpha that the design left in the attribute:
    // 0.4, 0.41, 0.42 and 0.5.
    for (const auto& ring : text->root.children[0]->shapes) EXPECT_EQ(ring->color, Rgb(0.4f, 0, 0.5f));

    text->ColorDesign = 3; // a variable of one float per element is no palette
    text->OnUpdate();
    // Reading the one-float variable as colours would have replaced the Circuit values still held
    // here.
    EXPECT_EQ(text->Color, Rgb(0.4f, 0, 0.5f));
}
