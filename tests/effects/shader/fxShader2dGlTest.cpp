// The 2D shader effect drawing into "Default" (64 x 64) from effect JSON:
// blending, depth, clocks, sub-viewports, texture slots, builds that fail
// and recover, and other effects reaching its program.
#include "nimbar/effects/shader/fxShader2d.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "effects/EffectClassChecks.h"
#include "nimbar/render/shader/TextureSlotArrays.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "nimbar/variables/VariableTextureBuf.h"
#include "support/CountOf.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace buffer_test;
using effect_checks::SavedJson;
// The suite carries the effect's name; the effect is reached by this alias.
using ShaderEffect = ::fxShader2d;

namespace shader_2d_gl {

namespace {

// Sets a uniform of the shader effect named "Target" through its program, each frame.
class fxSetColour : public FxClass<fxSetColour, fxBase> {
public:
    static constexpr const char* kClassName = "fxSetColour";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxSetColour& sample) {
        info.AddAttribute(FxAttributeType::ColorRGBA, "Color", sample, &fxSetColour::color);
    }
    // Looks the target up by name on each update, so no pointer is kept that a reload could leave
    // dangling. A missing target, or one without a program, is skipped. The uniform has to be set
    // before the target draws, so this effect belongs in an earlier track.
    void OnUpdate() override {
        auto* target = dynamic_cast<fxShader*>(sequence->FindEffect("Target", "fxShader", false));
        if (target && target->GetShaderProgram()) target->GetShaderProgram()->SetUniform("uColor", &color);
    }
    glm::vec4 color{0.0f};
};

// Inside this namespace the plain name fxShader2d means this fixture, which TEST_F needs as its
// suite name. Test bodies must write ShaderEffect to get the effect.
class fxShader2d : public BufferEffectGl {
protected:
    void SetUp() override {
        // The registry outlives a test, so the helper class is added by the first test that runs
        // and found by later ones. It must be known before a timeline that names it is parsed.
        if (!FxRegistry::GetInstance().FindClass(fxSetColour::kClassName))
            FxRegistry::GetInstance().Add(fxSetColour::DeclareAttributes());
        BufferEffectGl::SetUp();
    }
    // The slot arrays, variables and loaded textures are static and would otherwise reach the next
    // test, where the array checks would read old values. They are emptied before the base class
    // tears down its own part.
    void TearDown() override {
        TextureSlotArrays::Clear();
        VariableManager::Clear();
        TextureImage::FreeAll();
        BufferEffectGl::TearDown();
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so it is still
    // there when VariableManager::Clear runs.
    FreshVariableLists lists;
};

std::string Shader(const std::string& properties) { return Item("fxShader2d", properties); }

// The first item's effect of the first track.
ShaderEffect& First(Sequence& sequence) { return dynamic_cast<ShaderEffect&>(*sequence.tracks[0]->items[0].effect); }

// One frame over "Default" filled with `destination` (and `depth`).
void DrawOver(Sequence& sequence, const glm::vec4& destination, float depth = 1.0f) {
    // The fill has to come between BeginFrame and Update so that the effects draw over it. The
    // frame is left open for the caller, who calls EndFrame.
    RenderBuffer::BeginFrame(0.0f, false);
    Fill(destination, depth);
    sequence.Update(0.0f);
}

const glm::vec4 kDestination{0.3f, 0.5f, 0.2f, 0.8f};
constexpr const char* kSolid = R"("Shaders/Fragment": "shader/test/fx/solid.fs", "Shaders/Vertex": "")";
constexpr const char* kBlueShader = R"("Shaders/Fragment": "shader/test/fx/blue.fs", "Shaders/Vertex": "")";

} // namespace

TEST_F(fxShader2d, BlendsByEachRowOfTheTableOverAKnownDestination) {
    // Source (0.6, 0.2, 0.4, 0.5) over (0.3, 0.5, 0.2, 0.8); alpha always takes the larger.
    struct Case {
        int64_t mode;
        int r, g, b, a;
    };
    // Mode 1 mixes by source alpha: red is 0.6 * 0.5 + 0.3 * 0.5 = 0.45, about 115. Mode 4 adds
    // the scaled source: 0.3 + 0.3 = 0.6. Mode 5 subtracts the source from the destination, so red
    // and blue clamp to 0 and green is 0.5 - 0.2 = 0.3, about 77; mode 6 scales the source first,
    // giving 0.4 or 102. Mode 0 writes the source unblended, its alpha of 128 included.
    for (const Case& c : std::initializer_list<Case>{{0, 153, 51, 102, 128},
                                                     {1, 115, 90, 77, 204},
                                                     {2, 230, 179, 153, 204},
                                                     {3, 153, 128, 102, 204},
                                                     {4, 154, 154, 102, 204},
                                                     {5, 0, 77, 0, 204},
                                                     {6, 0, 102, 0, 204},
                                                     {7, 153, 51, 102, 128},
                                                     {INT_MIN, 153, 51, 102, 128},
                                                     {-1, 153, 51, 102, 128}}) {
        SCOPED_TRACE(c.mode);
        auto sequence = PlayedSequence(Timeline(Shader(std::string(kSolid) + ", \"BlendMode\": " + std::to_string(c.mode))));
        DrawOver(*sequence, kDestination);
        EXPECT_PIXEL_NEAR(At(32, 32), c.r, c.g, c.b, c.a);
        EndFrame();
        // The modes 7, -1 and INT_MIN draw like mode 0, but that choice is made while drawing:
        // blendMode keeps the number from the file, so saving does not alter it.
        EXPECT_EQ(First(*sequence).blendMode, static_cast<int32_t>(c.mode)) << "the stored value stays";
    }
}

TEST_F(fxShader2d, DepthBufferTestsTheQuadAgainstTheDepthThere) {
    for (bool depth : {false, true}) {
        SCOPED_TRACE(depth);
        auto sequence =
            PlayedSequence(Timeline(Shader(std::string(kBlueShader) + ", \"DepthBuffer\": " + (depth ? "true" : "false"))));
        DrawOver(*sequence, kDestination, 0.25f); // the quad lies at depth 0.5
        // The quad at 0.5 lies behind the stored 0.25, so with the test on it is rejected and the
        // destination remains, 0.3 of red being about 77. With the test off the stored depth has
        // no effect and blue is written.
        if (depth) {
            EXPECT_PIXEL_NEAR(At(32, 32), 77, 128, 51, 204);
        } else {
            EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 255, 255);
        }
        EndFrame();
    }
}

TEST_F(fxShader2d, TimeModesTakeTheirClocksInANestedTimeline) {
    // The root plays a sequence effect at 3.5 s; the nested timeline is at
    // 2.5 s, where the shader's item has run 1.5 s; the frame clock reads 0.5 s.
    auto root = PlayedSequence(Timeline(Item("fxSequence", R"("Name": "Nested")")));
    root->time = 3.5f;
    // The item starts at frame 60, which is 1 s, so at a nested time of 2.5 s it has run for 1.5
    // s.
    auto nested = PlayedSequence(Timeline(Item("fxShader2d", R"("Shaders/Fragment": "shader/test/fx/time.fs",
        "Shaders/Vertex": "")", 60, 600)));
    // The owner link is how the nested timeline reaches the root and its 3.5 s. The pointer is not
    // owning: root is declared first and so destroyed after nested.
    nested->owner = root->tracks[0]->items[0].effect.get();
    nested->time = 2.5f;
    ShaderEffect& fx = First(*nested);
    struct Case {
        int32_t mode;
        float offset;
        int red; // time / 4
    };
    // Red is time / 4 * 255. Mode 0 takes the item's 1.5 s (96), 1 the nested timeline's 2.5 s
    // (159), 2 the root's 3.5 s (223) and 3 the frame clock's 0.5 s (32). The offset is added:
    // 3.75 s gives 239. For modes 9 and -1 the clock counts as 0, so the offset of 0.75 s alone
    // remains, giving 48.
    for (const Case& c : std::initializer_list<Case>{{0, 0.0f, 96},
                                                     {1, 0.0f, 159},
                                                     {2, 0.0f, 223},
                                                     {3, 0.0f, 32},
                                                     {2, 0.25f, 239},
                                                     {9, 0.75f, 48},
                                                     {-1, 0.75f, 48}}) {
        SCOPED_TRACE(c.mode);
        fx.timeMode = c.mode;
        fx.program.timeOffset = c.offset;
        RenderBuffer::BeginFrame(0.0f, false);
        // Set after BeginFrame and before the update, so that this is the time mode 3 reads in the
        // draw.
        RenderBuffer::Clock.totalTime = 0.5;
        Fill({0, 0, 0, 1});
        nested->Update(0.0f);
        EXPECT_PIXEL_NEAR(At(10, 10), c.red, 0, 0, 255);
        EndFrame();
    }
}

TEST_F(fxShader2d, ASubViewportIsMeasuredFromTheLowerLeftOfTheViewport) {
    struct Case {
        const char* viewport;
        std::array<int, 2> inside, outside;
    };
    // The buffer is 64 pixels square. The first case covers 32..63 both ways, so column 20 is
    // outside. A negative width is a share of the height, here columns 0..15. A size of zero still
    // draws one pixel: (32, 32) is blue and its right neighbour is not.
    for (const Case& c : std::initializer_list<Case>{
             {R"("Viewport.x": 0.5, "Viewport.y": 0.5, "Viewport.z": 0.5, "Viewport.w": 0.5)", {40, 40}, {20, 40}},
             {R"("Viewport.z": -0.25)", {10, 50}, {20, 10}}, // 0.25 of the height: 16 pixels wide
             {R"("Viewport.x": 0.5, "Viewport.y": 0.5, "Viewport.z": 0, "Viewport.w": 0)", {32, 32}, {33, 32}}}) {
        SCOPED_TRACE(c.viewport);
        auto sequence = PlayedSequence(Timeline(Shader(std::string(kBlueShader) + ", " + c.viewport)));
        DrawOver(*sequence, {0, 0, 0, 1});
        EXPECT_PIXEL_NEAR(At(c.inside[0], c.inside[1]), 0, 0, 255, 255);
        EXPECT_PIXEL_NEAR(At(c.outside[0], c.outside[1]), 0, 0, 0, 255);
        EndFrame();
    }
}

TEST_F(fxShader2d, AnotherEffectSetsAUniformThroughTheProgram) {
    // The setter sits in the first track and the shader in the second, and one frame is drawn. The
    // pixel is green only if the tracks update in that order and the uniform survives until the
    // draw.
    auto sequence = PlayedSequence(
        "{\"Tracks\": [" + Track(Item("fxSetColour", R"("Color.g": 1, "Color.a": 1)")) + "," +
        Track(Shader(R"("Name": "Target", "Shaders/Fragment": "shader/test/fx/colour.fs", "Shaders/Vertex": "")")) +
        "]}");
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 0, 255, 0, 255);
    EndFrame();
}

TEST_F(fxShader2d, TheSamePathsTwiceDoNotRebuildAndCompileDoes) {
    auto sequence = PlayedSequence(Timeline(Shader(kBlueShader)));
    ShaderEffect& fx = First(*sequence);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile shader/test/fx/blue.fs"), 1);
    Json::Value properties;
    ASSERT_TRUE(JsonRead::Parse(std::string("{") + kBlueShader + "}", properties));
    // Loads the same two paths into the live effect and then runs its state changes, the ways in
    // which a build could be triggered again. The count that follows searches for "[Shader]
    // compile" without a path, so a build of another file would show as well.
    fx.Load(properties, Json::Value());
    fx.SetState(0);
    fx.SetState(2);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile"), 1) << "every path as built";
    // The button skips the comparison of paths and builds anyway, which is how a file edited on
    // disk under the same name gets picked up. An empty compileLog means the build succeeded.
    fxShader::OnCompileButton(&fx);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile shader/test/fx/blue.fs"), 2);
    EXPECT_TRUE(fx.compileLog.empty());
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 255, 255);
    EndFrame();
}

TEST_F(fxShader2d, FailedBuildsLogOnceDrawNothingAndRecover) {
    struct Case {
        const char* what;
        const char* properties;
        const char* logged;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a file that does not compile",
              R"("Name": "Bad", "Shaders/Fragment": "shader/test/fx/broken.fs", "Shaders/Vertex": "")",
              "[Shader] compile shader/test/fx/broken.fs"},
             // A vertex stage alone would link and paint the viewport white.
             {"a readable vertex file and a missing fragment file",
              R"("Name": "Bad", "Shaders/Fragment": "shader/test/fx/missing.fs",
                 "Shaders/Vertex": "shader/_veltrions/_Default.vs")",
              "[Shader] Bad: no fragment source in shader/test/fx/missing.fs\n"}}) {
        SCOPED_TRACE(c.what);
        // Both cases share one log, so it is emptied here for the counts below to start at zero.
        Log::Get().Clear();
        std::unique_ptr<Sequence> sequence;
        {
            GlErrorsExpected compileErrors; // the compiler's log comes through debug output too
            sequence = PlayedSequence(Timeline(Shader(c.properties)));
        }
        ShaderEffect& fx = First(*sequence);
        EXPECT_FALSE(fx.compileLog.empty());
        // Many frames with a failed build show that drawing does not retry it: a retry in each
        // frame would push the count of the logged line far above 1.
        for (int frame = 0; frame < 100; ++frame) {
            DrawOver(*sequence, {0, 0, 0, 1});
            EndFrame();
        }
        EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 0, 255);
        const std::string log = Log::Get().GetText();
        EXPECT_EQ(CountOf(log, c.logged), 1) << log;
        // The bound is at most 1 rather than exactly 1 because the case with the missing fragment
        // file may stop before it compiles anything.
        EXPECT_LE(CountOf(log, "[Shader] compile"), 1) << log;

        // A path set without a hook (as a driver would) waits for "Compile".
        fx.fragmentFile.path = "shader/test/fx/blue.fs";
        DrawOver(*sequence, {0, 0, 0, 1});
        EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 0, 255);
        EndFrame();
        fxShader::OnCompileButton(&fx);
        EXPECT_TRUE(fx.compileLog.empty()) << fx.compileLog;
        DrawOver(*sequence, {0, 0, 0, 1});
        EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 255, 255);
        EndFrame();

        // An edited path rebuilds by itself.
        fx.fragmentFile.path = "shader/test/fx/broken.fs";
        {
            GlErrorsExpected compileErrors;
            // The edit hook builds without the button. This build fails on purpose, hence the
            // scope for expected GL errors; the next edit, to solid.fs, must recover from the
            // failed state in the same way.
            fx.OnAttributeEdited(*fx.classInfo->FindAttribute("Shaders/Fragment"));
        }
        EXPECT_FALSE(fx.compileLog.empty());
        fx.fragmentFile.path = "shader/test/fx/solid.fs";
        fx.OnAttributeEdited(*fx.classInfo->FindAttribute("Shaders/Fragment"));
        EXPECT_TRUE(fx.compileLog.empty()) << fx.compileLog;
    }
}

TEST_F(fxShader2d, SlotsPassTheirPlacementAndLeaveEveryUnitUnbound) {
    VariableTextureBuf* picture = VariableManager::CreateTextureBuf("Pic_Buf", 16, 16);
    picture->texture.uv = {0.25f, 0.5f, 0.75f, 1.0f};
    picture->texture.mat = {2.0f, 3.0f, 4.0f, 5.0f};
    // Zeroes the arrays so that slot 6, whose reference names nothing, can be seen to write
    // nothing: its entry must still be zero after the draw.
    TextureSlotArrays::Clear();
    auto sequence = PlayedSequence(Timeline(Shader(std::string(kBlueShader) + R"(,
        "Textures/Tex3.TexFile": "img/quadrants.png", "Textures/Tex3.Uv.x": 0.5, "Textures/Tex3.Mat.w": 7,
        "Textures/Tex4.TexRef": "Pic_Buf", "Textures/Tex4.Uv.x": 9,
        "Textures/Tex6.TexRef": "Nothing_Named_So")")));
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 255, 255);
    EndFrame();
    // Slot 3 shows a file, so its own blocks count: Uv.x is the 0.5 from the JSON and the other
    // components keep their default of 1. Slot 4 refers to a variable, whose blocks replace the
    // slot's, so its Uv.x of 9 must not appear.
    EXPECT_EQ(TextureSlotArrays::uv[3], glm::vec4(0.5f, 1, 1, 1));
    EXPECT_EQ(TextureSlotArrays::mat[3], glm::vec4(1, 1, 1, 7));
    EXPECT_EQ(TextureSlotArrays::uv[4], picture->texture.uv) << "the variable's blocks, not the slot's";
    EXPECT_EQ(TextureSlotArrays::mat[4], picture->texture.mat);
    EXPECT_EQ(TextureSlotArrays::uv[6], glm::vec4(0.0f)) << "an empty slot writes nothing";
    // Goes through the slots whether used or not: after drawing, no 2D texture may stay bound and
    // the lod pairs must be back at (1, 1), or a later effect would inherit them.
    for (int unit = 0; unit < fxShader::kTextureSlots; ++unit) {
        SCOPED_TRACE(unit);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(TextureSlotArrays::lod[static_cast<size_t>(unit)], glm::vec2(1.0f));
    }
    // The loop left the last unit active; later GL calls that act on the active unit expect unit
    // 0.
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}

namespace {

// An item whose effect also has "PropertiesDynamic" members.
std::string ShaderWithDynamic(const std::string& properties, const std::string& dynamic) {
    // "PropertiesDynamic" stands beside "Properties" within the effect's object, not inside it. It
    // holds values for attributes that come from the shader's uniforms and not from the class.
    return "{\"FrameStart\": 0, \"FrameEnd\": 600, \"FX\": {\"Class\": \"fxShader2d\", \"Properties\": {" + properties +
           "}, \"PropertiesDynamic\": {" + dynamic + "}}}";
}

// Follows the parent links, so a name found both in an instance's own record and in an inherited
// one counts twice. A null record gives 0.
int CountAttributes(const FxClassInfo* record, const std::string& name) {
    int n = 0;
    for (; record; record = record->parent)
        for (const auto& tree : record->attributes) n += tree->fullName == name;
    return n;
}

} // namespace

TEST_F(fxShader2d, UniformAttributesBelongToEachInstanceAndKeepTheirValuesThroughARebuild) {
    const std::string attr = R"("Shaders/Fragment": "shader/test/fx/attr.fs", "Shaders/Vertex": "")";
    // B over the whole buffer: "Red" and "Tint.y" from the file, "Tint.z" from a
    // driver; then A over the left half: "Red" from the file.
    auto sequence = PlayedSequence(
        "{\"Tracks\": [" +
        Track(ShaderWithDynamic(attr + R"(, "Name": "B",
            "_apAttribDrivers": [{"_eType": 2, "_attribName": "Tint.z", "_fMin": 0.75, "_fMax": 0.75}])",
                                R"("Red": 1, "Tint.y": 0.5)")) +
        "," + Track(ShaderWithDynamic(attr + R"(, "Name": "A", "Viewport.z": 0.5)", R"("Red": 0.5)")) + "]}");
    // B draws first over the whole buffer and A then covers the left half. Pixel (16, 32)
    // therefore shows A, with Red 0.5 as 128 and Tint at 0; pixel (48, 32) shows B, with Red 1,
    // Tint.y 0.5 and Tint.z 0.75 as 255, 128, 191. The driver's minimum and maximum are equal, so
    // it gives 0.75 at any time.
    auto& b = First(*sequence);
    auto& a = dynamic_cast<ShaderEffect&>(*sequence->tracks[1]->items[0].effect);
    ASSERT_TRUE(a.compileLog.empty()) << a.compileLog;
    EXPECT_NE(a.classInfo, b.classInfo) << "each instance its own record";
    // The record in the registry is shared by the class, so an attribute made from one instance's
    // shader must not end up there.
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxShader2d")->FindAttribute("Red"), nullptr);
    EXPECT_NE(a.classInfo->FindAttribute("Red"), nullptr);
    EXPECT_FLOAT_EQ(a.classInfo->FindAttribute("Red")->max.f, 1.0f);

    // The second round draws after both shaders were rebuilt by the button. The same pixels prove
    // that the values, the driven one included, outlived the build, and the count proves that the
    // attribute was not added twice.
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        DrawOver(*sequence, {0, 0, 0, 1});
        EXPECT_PIXEL_NEAR(At(16, 32), 128, 0, 0, 255);
        EXPECT_PIXEL_NEAR(At(48, 32), 255, 128, 191, 255);
        EndFrame();
        fxShader::OnCompileButton(&a);
        fxShader::OnCompileButton(&b);
        EXPECT_EQ(CountAttributes(b.classInfo, "Red"), 1) << "a rebuild finds its attribute by name";
    }

    const Json::Value saved = SavedJson(b);
    EXPECT_DOUBLE_EQ(saved["PropertiesDynamic"]["Red"].asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(saved["PropertiesDynamic"]["Tint.y"].asDouble(), 0.5);
    EXPECT_FALSE(saved["Properties"].isMember("Red"));
    // An effect made from the saved JSON must save to the same JSON again, so the dynamic values
    // have to find their attributes on loading too.
    std::unique_ptr<fxBase> again = FxRegistry::GetInstance().CreateFromJson(saved, sequence.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SavedJson(*again), saved);
}

TEST_F(fxShader2d, AFileWithoutAVertexPathStillGetsItsUniformValues) {
    // Here the "Shaders/Vertex" key is missing altogether. The uniform values must still arrive,
    // Red 0.5 as 128 and Tint.z 1 as 255, after a single compile.
    auto sequence = PlayedSequence(
        Timeline(ShaderWithDynamic(R"("Shaders/Fragment": "shader/test/fx/attr.fs")", R"("Red": 0.5, "Tint.z": 1)")));
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 128, 0, 255, 255);
    EndFrame();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile shader/test/fx/attr.fs"), 1);
}

TEST_F(fxShader2d, TwentyFiveSlotsBindAtOnce) {
    std::string slots = R"("Shaders/Fragment": "shader/test/fx/slots25.fs", "Shaders/Vertex": "")";
    for (int k = 0; k < fxShader::kTextureSlots; ++k) {
        const std::string name = "Slot" + std::to_string(k) + "_Buf";
        VariableTextureBuf* buffer = VariableManager::CreateTextureBuf(name.c_str(), 4, 4);
        Framebuffer::SavedBinding saved;
        buffer->framebuffer.Bind(saved, 0, {1.0f, 1.0f});
        // Gives slot k its own colour: red 10k, green 255 - 10k, blue on for odd k. The largest k
        // is 24, so red ends at 240 and stays in range, and two slots that were swapped would
        // show.
        Fill({k * 10 / 255.0f, 1.0f - k * 10 / 255.0f, (k % 2) * 1.0f, 1.0f});
        // Puts back the framebuffer binding that Bind stored in saved, so the next buffer and the
        // later draw do not start from this one.
        buffer->framebuffer.Unbind(saved);
        slots += ", \"Textures/Tex" + std::to_string(k) + ".TexRef\": \"" + name + "\"";
    }
    auto sequence = PlayedSequence(Timeline(Shader(slots)));
    ASSERT_TRUE(First(*sequence).compileLog.empty()) << First(*sequence).compileLog;
    DrawOver(*sequence, {0, 0, 0, 1});
    for (int k = 0; k < fxShader::kTextureSlots; ++k) {
        SCOPED_TRACE(k);
        // The 64 columns hold 25 strips of 2.56 pixels, and this is the middle of strip k: column
        // 1 for k = 0 and column 62 for k = 24.
        const int x = static_cast<int>((k + 0.5f) * 64.0f / 25.0f);
        EXPECT_PIXEL_NEAR(At(x, 32), k * 10, 255 - k * 10, (k % 2) * 255, 255);
    }
    EndFrame();
}

TEST_F(fxShader2d, ACubeMapAndTheNoiseVolumeBindOnTheirTargetsAndLabelTheirSlots) {
    auto noise = std::make_unique<VariableTexture3d>("Noise3d_Buf");
    noise->texture.AllocateRaw3D();
    // A texel of this volume is compared with fixed bytes below, so FillRandom has to produce the
    // same data on each run.
    noise->texture.FillRandom();
    // Ownership moves to the manager and noise is null from here on; the effect finds the volume
    // by the name "Noise3d_Buf".
    VariableManager::Add(std::move(noise));
    auto sequence = PlayedSequence(Timeline(Shader(R"("Shaders/Fragment": "shader/test/fx/cube3d.fs",
        "Shaders/Vertex": "", "Textures/Tex2.TexFile": "img/skyR-FACE.png", "Textures/Tex5.TexRef": "Noise3d_Buf")")));
    ShaderEffect& fx = First(*sequence);
    ASSERT_TRUE(fx.compileLog.empty()) << fx.compileLog;
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(16, 32), 255, 0, 0, 255);           // the cube map's +X face
    EXPECT_PIXEL_NEAR(At(48, 32), 0x3C, 0x6E, 0xF3, 0x5F);   // the volume's first texel
    EndFrame();
    // Both targets are checked on both units, since a unit keeps a separate binding for each
    // target and clearing the 2D one would leave these in place.
    for (GLenum binding : {GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_BINDING_3D})
        for (int unit : {2, 5}) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            EXPECT_EQ(GlInteger(binding), 0);
        }
    glActiveTexture(GL_TEXTURE0);
    const FxClassInfo& info = *fx.classInfo;
    // Slots 2 and 5 are labelled with the names of the samplers the shader reads them through.
    // Slot 0 has no sampler in this shader and falls back to its own name.
    EXPECT_EQ(fx.GetAttributeLabel(*info.FindAttribute("Textures/Tex2")), "tSky");
    EXPECT_EQ(fx.GetAttributeLabel(*info.FindAttribute("Textures/Tex5")), "tNoise");
    EXPECT_EQ(fx.GetAttributeLabel(*info.FindAttribute("Textures/Tex0")), "Tex0");
}

TEST_F(fxShader2d, ABufferEffectsOutputComesWithItsViewportScaleReadyAfterwards) {
    auto sequence = PlayedSequence(Timeline(
        Item("fxBufferDisplay", R"("Name": "Pic", "SizePixel.x": 64, "SizePixel.y": 64, "KeepRatio": false,
            "Clear": true, "BackColor.b": 1, "BackColor.a": 1, "LodViewport": 0.5)") +
        "," + Item("fxBufferDefault", R"("Mode": 1)") + "," +
        Shader(R"("Shaders/Fragment": "shader/test/fx/lod.fs", "Shaders/Vertex": "", "Textures/Tex0.TexRef": "Pic")")));
    DrawOver(*sequence, {0, 0, 0, 1});
    // Red and green show the picture's viewport scale, 0.5 or about 128, and blue is the picture's
    // own colour. The scale has to be reset after the draw, as the next check shows, or the slot's
    // next texture would be sampled at half size.
    EXPECT_PIXEL_NEAR(At(32, 32), 128, 128, 255, 255);
    EndFrame();
    EXPECT_EQ(TextureSlotArrays::lod[0], glm::vec2(1.0f)) << "back to (1, 1) after drawing";
}

TEST_F(fxShader2d, PlacementBlocksComeFromTheSlotOrItsTextureVariable) {
    VariableTextureBuf* picture = VariableManager::CreateTextureBuf("Pic_Buf", 16, 16);
    picture->texture.uv = {0.25f, 0.5f, 0.75f, 1.0f};
    picture->texture.mat = {2.0f, 3.0f, 4.0f, 4.0f};
    // The earlier slot test reads the arrays on the CPU; this one sees the values arrive in the
    // shader through the pixel. Tex3 shows a file and uses its own Uv.x of 0.5, while for Tex4 the
    // variable's blocks win over the slot's Uv.x and Mat.w of 1.
    auto sequence = PlayedSequence(Timeline(Shader(R"("Shaders/Fragment": "shader/test/fx/placement.fs",
        "Shaders/Vertex": "", "Textures/Tex3.TexFile": "img/quadrants.png", "Textures/Tex3.Uv.x": 0.5,
        "Textures/Tex4.TexRef": "Pic_Buf", "Textures/Tex4.Uv.x": 1, "Textures/Tex4.Mat.w": 1)")));
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 64, 128, 128, 255);
    EndFrame();
}

TEST_F(fxShader2d, AViewportOutPlacesTheNextEffect) {
    struct Case {
        const char* what;
        glm::vec4 out;
        std::array<int, 2> green, blue;
    };
    // Here y counts from the top: the rectangle (0, 0, 0.5, 0.5) puts the next effect in the
    // upper-left quarter, so (10, 50) is green and (50, 50) keeps the shader's blue. With all ones
    // the fill covers the whole buffer and no blue is left, which -1 marks.
    for (const Case& c : std::initializer_list<Case>{{"the upper-left quarter", {0, 0, 0.5f, 0.5f}, {10, 50}, {50, 50}},
                                                     {"all ones: the whole buffer", {1, 1, 1, 1}, {50, 10}, {-1, -1}}}) {
        SCOPED_TRACE(c.what);
        auto sequence = PlayedSequence(
            "{\"Tracks\": [" +
            Track(Shader(R"("Shaders/Fragment": "shader/test/fx/viewport_out.fs", "Shaders/Vertex": "")")) + "," +
            Track(Item("fxFill", R"("Color.r": 0, "Color.g": 1, "Color.b": 0, "Color.a": 1)")) + "]}");
        ShaderEffect& fx = First(*sequence);
        // Set once before the first draw, since a uniform keeps its value in the program. The
        // assert also catches a shader that has no vOut, in which case the fill would land
        // elsewhere for an unclear reason.
        ASSERT_TRUE(fx.program.SetUniform("vOut", &c.out));
        DrawOver(*sequence, {0, 0, 0, 1});
        EXPECT_PIXEL_NEAR(At(c.green[0], c.green[1]), 0, 255, 0, 255);
        if (c.blue[0] >= 0) {
            EXPECT_PIXEL_NEAR(At(c.blue[0], c.blue[1]), 0, 0, 255, 255);
        }
        EndFrame();
    }
}

} // namespace shader_2d_gl
