// The vector display effect in a played timeline on "Default" (its camera in
// VectorEffectGl).
#include "nimbar/effects/vector/fxVectorDisplay.h"

#include "effects/vector/VectorEffectTestSupport.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/variables/VariableTextureBuf.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

// Pixels of the dots the tests place at x -0.5, 0 and 0.5 (y 0).
constexpr int kLeft = 16, kMiddle = 32, kRight = 48, kRow = 32;
// Added to each display built by Display(), so the pixel thresholds below are met or missed by the
// items' own colours.
constexpr const char* kNoGlow = R"("Color Brightness": 0)";

// The color argument is pasted as raw JSON after a comma, so it must hold at least one property;
// an empty string would leave a dangling comma.
std::string Dot(const char* name, float x, const char* color) {
    return Item("fxDot", std::string("\"Name\": \"") + name + "\", \"Pos.x\": " + std::to_string(x) + ", " + color);
}
// Unlike the colour of a dot, the extra properties may be empty here: the comma before them is
// added only when there is something to follow it.
std::string Display(const char* name, const std::string& more = "") {
    return Item("fxVectorDisplay", std::string("\"Name\": \"") + name + "\", " + kNoGlow + (more.empty() ? "" : ", " + more));
}

// A timeline that finds a buffer effect only when asked to search around it.
class ParentOnlyTimeline : public EffectTimeline {
public:
    // Only borrows the effect: nothing here frees it, so it has to outlive its use through this
    // timeline.
    explicit ParentOnlyTimeline(fxBase* found_) : found(found_) {}
    float GetTime() const override { return 0.0f; }
    fxBase* GetOwner() const override { return nullptr; }
    // Ignores both names and answers on searchParents alone, so getting the effect back proves
    // that the caller asked for the surroundings too.
    fxBase* FindEffect(const char*, const char*, bool searchParents) const override {
        return searchParents ? found : nullptr;
    }
    fxBase* found;
};

class fxVectorDisplayGl : public VectorEffectGl {
protected:
    // Gives the four channel bytes of one pixel; the tests use index 0 for red and 1 for green.
    // The columns follow (x + 1) * 32, so a dot at -0.5 is read at 16.
    static std::array<uint8_t, 4> At(int x) { return ReadPixel(DefaultId(), x, kRow); }
};

} // namespace

// Track order carries the test: V1 follows the red dot A and takes it, then V2 follows the green
// dot B and takes only that. Because V2 has intensity 0, B must stay invisible, while A keeps the
// red that V1 gave it.
TEST_F(fxVectorDisplayGl, TwoItemsInOneFrameRenderTheirOwnPartsWithTheirOwnHistory) {
    auto sequence = PlayedSequence(Tracks({Dot("A", -0.5f, R"("Color.g": 0, "Color.b": 0)"), Display("V1"),
                                           Dot("B", 0.5f, R"("Color.r": 0, "Color.b": 0)"),
                                           Display("V2", R"("Color Intensity": 0)")}));
    PlayStartFrame(*sequence);
    PlayFrame(*sequence, 1.0f / 60);
    EXPECT_EQ(RenderBuffer::Default.GetUsedDisplays() & 1u, 0u) << "nothing left for the bind to render";
    // V2 draws nothing visible: had it drawn A again, A would be there twice.
    EXPECT_GT(At(kLeft)[0], 128);
    EXPECT_LT(At(kRight)[1], 8) << "B is V2's alone, at intensity 0";
    auto& v1 = Find<fxVectorDisplay>(*sequence, "V1");
    auto& v2 = Find<fxVectorDisplay>(*sequence, "V2");
    // Each effect owns a history and its params point at that one. Sharing a single history would
    // mix the past frames of both displays.
    EXPECT_EQ(v1.params.history.Get(), &v1.history);
    EXPECT_EQ(v2.params.history.Get(), &v2.history);
    EXPECT_EQ(DefaultDisplay().params.history.Get(), &v2.history) << "the last render's params stay";
    EndFrame();
    EXPECT_LT(At(kRight)[1], 8) << "the bind did not render B with other params";
}

TEST_F(fxVectorDisplayGl, StartingDiscardsWhatThisFrameAppendedSoFar) {
    auto sequence = PlayedSequence(Tracks({Display("V")}));
    RenderBuffer::Bind(nullptr);
    VectorDisplay& display = DefaultDisplay();
    display.AddDot(Vertex({0, 0, 0}, {1, 1, 1}, 0.2f));
    display.MoveTo(0, 0, 0);
    display.LineTo(1, 0, 0);
    // Read after the dot and the line were appended, so the expected step of 1 comes from OnPlay
    // alone.
    const int generation = display.generation;
    Find<fxVectorDisplay>(*sequence, "V").OnPlay();
    EXPECT_EQ(display.drawList.dots.count, 0);
    EXPECT_EQ(display.drawList.strips.count, 0);
    EXPECT_EQ(display.generation, generation + 1);
}

TEST_F(fxVectorDisplayGl, DotTexNamesABufferEffectOfItsOwnTimeline) {
    auto sequence = PlayedSequence(Tracks({Item("fxBufferDisplay", R"("Name": "Tex", "Clear": true, "Unbind": true,
        "BackColor.r": 0, "BackColor.g": 1, "BackColor.b": 0, "BackColor.a": 1)"), Dot("D", 0.0f, R"("Size": 0.3)"),
                                           Display("V", R"("Dot Tex": "Tex")")}));
    // The buffer is cleared to pure green and the dot sets no colour of its own, so a green result
    // can only come from the texture.
    PlayStartFrame(*sequence);
    PlayFrame(*sequence, 1.0f / 60);
    const std::array<uint8_t, 4> dot = At(kMiddle);
    EXPECT_GT(dot[1], 128) << "the buffer's green colours the white dot";
    EXPECT_LT(dot[0], 16);
    auto& v = Find<fxVectorDisplay>(*sequence, "V");
    auto& tex = Find<fxBufferDisplay>(*sequence, "Tex");
    EXPECT_EQ(v.params.dotTexture, tex.GetRenderBuffer()->framebuffer.GetColorTexture());
    EndFrame();

    // A buffer effect found only around the timeline is not taken.
    ParentOnlyTimeline parent(&tex);
    EffectTimeline* own = v.sequence;
    v.sequence = &parent;
    EXPECT_EQ(v.ResolveTexture("Tex"), 0u);
    v.sequence = own;
}

TEST_F(fxVectorDisplayGl, DotTexFallsBackToTextureVariablesAndThenToTheBrush) {
    FreshVariableLists lists;
    VariableTextureBuf* variable = VariableManager::CreateTextureBuf("Tex_Buf", 8, 8);
    ASSERT_NE(variable, nullptr);
    auto sequence = PlayedSequence(Tracks({Display("V")}));
    auto& v = Find<fxVectorDisplay>(*sequence, "V");
    // Zero is also the answer for a name that resolves to nothing, so the expected id is first
    // shown to be non-zero; otherwise the comparisons below could pass on a failed lookup.
    const GLuint texture = variable->GetTexture(0)->GetGLTexture(nullptr, true);
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(v.ResolveTexture("Tex_Buf"), texture);
    EXPECT_EQ(v.ResolveTexture("Tex_Buf[0]"), texture);
    EXPECT_EQ(v.ResolveTexture("Tex_Buf[1]"), 0u) << "beyond its one element";
    // This index does not fit a 32-bit int; it has to count as out of range instead of being cut
    // down to some other element.
    EXPECT_EQ(v.ResolveTexture("Tex_Buf[99999999999]"), 0u);
    EXPECT_EQ(v.ResolveTexture(""), 0u);
    EXPECT_EQ(v.ResolveTexture("Nothing"), 0u);
    sequence.reset(); // before the variables go
}

TEST_F(fxVectorDisplayGl, AfterItsKillTheDisplayHoldingItsHistoryDrawsNothing) {
    auto sequence = PlayedSequence(Tracks({Dot("D", 0.0f, R"("Size": 0.3)"), Display("V")}));
    PlayStartFrame(*sequence);
    PlayFrame(*sequence, 1.0f / 60);
    EXPECT_GT(At(kMiddle)[0], 128);
    EndFrame();
    auto& v = Find<fxVectorDisplay>(*sequence, "V");
    // The display on Default still points at V's params and history after the kill, as the last
    // render's params stay. The cleared ready flag is what marks that history as unusable.
    v.SetState(0);
    EXPECT_FALSE(v.history.ready);
    BeginBareFrame();
    // Paints over the white dot of the earlier frame, so a dark pixel at the end means that
    // nothing new was drawn.
    Fill({0, 0, 0, 1});
    DefaultDisplay().AddDot(Vertex({0, 0, 0}, {1, 1, 1}, 0.3f));
    EndFrame(); // the buffer's own render, with V's params and history
    EXPECT_LT(At(kMiddle)[0], 8);
}

TEST_F(fxVectorDisplayGl, AnEffectWithoutATimelineResolvesDotTexWithoutOne) {
    // Starts without texture variables, so "Tex" cannot be found that way either and the brush is
    // the only thing left to draw with.
    FreshVariableLists lists;
    Json::Value json;
    ASSERT_TRUE(JsonRead::Parse(R"({"Class": "fxVectorDisplay", "Properties": {"Dot Tex": "Tex",
        "Color Brightness": 0}})", json));
    std::unique_ptr<fxBase> clone = FxRegistry::GetInstance().CreateFromJson(json, nullptr);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->sequence, nullptr);
    clone->SetState(1);
    BeginBareFrame();
    DefaultDisplay().AddDot(Vertex({0, 0, 0}, {1, 1, 1}, 0.3f));
    // Called by hand because no timeline drives this effect. The pixel is read before EndFrame, so
    // it shows what this call drew.
    clone->OnUpdate();
    EXPECT_GT(At(kMiddle)[0], 128) << "drawn with the brush";
    EndFrame();
    clone->SetState(0);
}
