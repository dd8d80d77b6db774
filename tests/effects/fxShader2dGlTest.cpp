// The 2D shader effect drawing into "Default" (64 x 64) from effect JSON:
// blending, depth, clocks, sub-viewports, texture slots, builds that fail
// and recover, and other effects reaching its program.
#include "nimbar/effects/fxShader2d.h"

#include "effects/BufferEffectTestSupport.h"
#include "nimbar/render/shader/TextureSlotArrays.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTextureBuf.h"
#include "support/CountOf.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

using namespace buffer_test;

namespace {

// Sets a uniform of the shader effect named "Target" through its program, each frame.
class fxSetColour : public FxClass<fxSetColour, fxBase> {
public:
    // SetUp looks the registry up by this name before adding the class, and the effect JSON names
    // it too.
    static constexpr const char* kClassName = "fxSetColour";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxSetColour& sample) {
        info.AddAttribute(FxAttributeType::ColorRGBA, "Color", sample, &fxSetColour::color);
    }
    // Looks the target up by name and class on each update and keeps no pointer, so a target that
    // is absent, of another type or without a program is passed over for that frame.
    void OnUpdate() override {
        auto* target = dynamic_cast<fxShader*>(sequence->FindEffect("Target", "fxShader", false));
        if (target && target->GetShaderProgram()) target->GetShaderProgram()->SetUniform("uColor", &color);
    }
    glm::vec4 color{0.0f};
};

class fxShader2dGl : public BufferEffectGl {
protected:
    // The registry is a singleton that outlasts one test, so the helper class is added only when
    // FindClass does not know it yet.
    void SetUp() override {
        if (!FxRegistry::GetInstance().FindClass(fxSetColour::kClassName))
            FxRegistry::GetInstance().Add(fxSetColour::DeclareAttributes());
        BufferEffectGl::SetUp();
    }
    // Slot arrays, variables and images are static state shared by the tests. They are emptied
    // before the base fixture ends, as otherwise one test's blocks or "Pic_Buf" could reach the
    // next.
    void TearDown() override {
        TextureSlotArrays::Clear();
        VariableManager::Clear();
        TextureImage::FreeAll();
        BufferEffectGl::TearDown();
    }
    FreshVariableLists lists;
};

std::string Timeline(const std::string& items) { return "{\"Tracks\": [" + Track(items) + "]}"; }

std::string Shader(const std::string& properties) { return Item("fxShader2d", properties); }

// The first item's effect of the first track.
fxShader2d& First(Sequence& sequence) { return dynamic_cast<fxShader2d&>(*sequence.tracks[0]->items[0].effect); }

std::array<uint8_t, 4> At(int x, int y) { return ReadPixel(DefaultId(), x, y); }

// One frame over "Default" filled with `destination` (and `depth`).
void DrawOver(Sequence& sequence, const glm::vec4& destination, float depth = 1.0f) {
    // The fill comes after BeginFrame and before the update, so the effect meets exactly this
    // colour and depth. The frame is left open, and the caller must close it with EndFrame.
    RenderBuffer::BeginFrame(0.0f, false);
    Fill(destination, depth);
    sequence.Update(0.0f);
}

// In bytes this is about (77, 128, 51, 204): 0.3 x 255 = 76.5 and 0.5 x 255 = 127.5. The depth
// test below expects these numbers where the quad is rejected.
const glm::vec4 kDestination{0.3f, 0.5f, 0.2f, 0.8f};
constexpr const char* kSolid = R"("Shaders/Fragment": "shader/test/fx/solid.fs", "Shaders/Vertex": "")";
constexpr const char* kBlue = R"("Shaders/Fragment": "shader/test/fx/blue.fs", "Shaders/Vertex": "")";

} // namespace

TEST_F(fxShader2dGl, BlendsByEachRowOfTheTableOverAKnownDestination) {
    // Source (0.6, 0.2, 0.4, 0.5) over (0.3, 0.5, 0.2, 0.8); alpha always takes the larger.
    struct Case {
        int64_t mode;
        int r, g, b, a;
    };
    // Row 1 weighs by source alpha: red 0.6 x 0.5 + 0.3 x 0.5 = 0.45, or 115. Row 2 adds, row 3
    // takes the larger, row 4 adds the source times its alpha. Row 5 subtracts the source from the
    // destination, green 0.5 - 0.2 = 0.3, or 77, and stops at 0; row 6 subtracts the source times
    // alpha, green 0.5 - 0.1 = 0.4, or 102. Row 0 replaces colour and alpha alike, and 7, -1 and
    // INT_MIN draw as row 0.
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
        // A mode outside the table falls back only for drawing; comparing after the frame shows
        // that the fallback is not written into the field.
        EXPECT_EQ(First(*sequence).blendMode, static_cast<int32_t>(c.mode)) << "the stored value stays";
    }
}

TEST_F(fxShader2dGl, DepthBufferTestsTheQuadAgainstTheDepthThere) {
    for (bool depth : {false, true}) {
        SCOPED_TRACE(depth);
        auto sequence = PlayedSequence(Timeline(Shader(std::string(kBlue) + ", \"DepthBuffer\": " + (depth ? "true" : "false"))));
        DrawOver(*sequence, kDestination, 0.25f); // the quad lies at depth 0.5
        // The quad's 0.5 lies behind the stored 0.25, so with the test on it is rejected and the
        // destination's colour survives.
        if (depth) {
            EXPECT_PIXEL_NEAR(At(32, 32), 77, 128, 51, 204);
        } else {
            EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 255, 255);
        }
        EndFrame();
    }
}

TEST_F(fxShader2dGl, TimeModesTakeTheirClocksInANestedTimeline) {
    // The root plays a sequence effect at 3.5 s; the nested timeline is at
    // 2.5 s, where the shader's item has run 1.5 s; the frame clock reads 0.5 s.
    auto root = PlayedSequence(Timeline(Item("fxSequence", R"("Name": "Nested")")));
    root->time = 3.5f;
    // The item starts at tick 60, which is 1 s at 60 ticks a second, so at 2.5 s it has run for
    // 1.5 s.
    auto nested = PlayedSequence(Timeline(Item("fxShader2d", R"("Shaders/Fragment": "shader/test/fx/time.fs",
        "Shaders/Vertex": "")", 60, 600)));
    // Only this link ties the nested timeline to the root, whose 3.5 s mode 2 must find. The
    // pointer leads into the root's item, so the root has to outlive its use.
    nested->owner = root->tracks[0]->items[0].effect.get();
    nested->time = 2.5f;
    fxShader2d& fx = First(*nested);
    struct Case {
        int32_t mode;
        float offset;
        int red; // time / 4
    };
    // The red byte is (clock + offset) / 4 x 255. Mode 0 reads the item: 1.5 / 4 x 255 = 95.6, so
    // 96. Mode 1 reads the nested timeline at 2.5 s, mode 2 the root at 3.5 s and mode 3 the frame
    // clock at 0.5 s. Modes 9 and -1 take a clock of 0, which leaves the offset alone: 0.75 / 4 x
    // 255 = 47.8, so 48.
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
        RenderBuffer::Clock.totalTime = 0.5;
        Fill({0, 0, 0, 1});
        nested->Update(0.0f);
        EXPECT_PIXEL_NEAR(At(10, 10), c.red, 0, 0, 255);
        EndFrame();
    }
}

TEST_F(fxShader2dGl, ASubViewportIsMeasuredFromTheLowerLeftOfTheViewport) {
    struct Case {
        const char* viewport;
        std::array<int, 2> inside, outside;
    };
    // In the 64 x 64 target the first row covers x and y from 32 to 63. In the second only the
    // width changes, so (10, 50) is inside and (20, 10) lies right of the 16 pixels. The third
    // shows that a size of 0 still paints one pixel, (32, 32), and not its neighbour.
    for (const Case& c : std::initializer_list<Case>{
             {R"("Viewport.x": 0.5, "Viewport.y": 0.5, "Viewport.z": 0.5, "Viewport.w": 0.5)", {40, 40}, {20, 40}},
             {R"("Viewport.z": -0.25)", {10, 50}, {20, 10}}, // 0.25 of the height: 16 pixels wide
             {R"("Viewport.x": 0.5, "Viewport.y": 0.5, "Viewport.z": 0, "Viewport.w": 0)", {32, 32}, {33, 32}}}) {
        SCOPED_TRACE(c.viewport);
        auto sequence = PlayedSequence(Timeline(Shader(std::string(kBlue) + ", " + c.viewport)));
        DrawOver(*sequence, {0, 0, 0, 1});
        EXPECT_PIXEL_NEAR(At(c.inside[0], c.inside[1]), 0, 0, 255, 255);
        EXPECT_PIXEL_NEAR(At(c.outside[0], c.outside[1]), 0, 0, 0, 255);
        EndFrame();
    }
}

TEST_F(fxShader2dGl, AnotherEffectSetsAUniformThroughTheProgram) {
    auto sequence = PlayedSequence(
        "{\"Tracks\": [" + Track(Item("fxSetColour", R"("Color.g": 1, "Color.a": 1)")) + "," +
        Track(Shader(R"("Name": "Target", "Shaders/Fragment": "shader/test/fx/colour.fs", "Shaders/Vertex": "")")) +
        "]}");
    // A single frame is drawn, so the setter on the first track must have set the uniform before
    // the shader on the second draws. The JSON gives only green and alpha; red and blue keep their
    // zeros.
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 0, 255, 0, 255);
    EndFrame();
}

TEST_F(fxShader2dGl, TheSamePathsTwiceDoNotRebuildAndCompileDoes) {
    auto sequence = PlayedSequence(Timeline(Shader(kBlue)));
    fxShader2d& fx = First(*sequence);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile shader/test/fx/blue.fs"), 1);
    Json::Value properties;
    ASSERT_TRUE(JsonRead::Parse(std::string("{") + kBlue + "}", properties));
    // Neither loading equal paths nor going through the states may compile again, because the
    // program already stands for these paths.
    fx.Load(properties, Json::Value());
    fx.SetState(0);
    fx.SetState(2);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile"), 1) << "every path as built";
    // The button builds even though no path has changed, so the count rises to 2.
    fxShader::OnCompileButton(&fx);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Shader] compile shader/test/fx/blue.fs"), 2);
    EXPECT_TRUE(fx.compileLog.empty());
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 255, 255);
    EndFrame();
}

TEST_F(fxShader2dGl, FailedBuildsLogOnceDrawNothingAndRecover) {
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
        Log::Get().Clear();
        std::unique_ptr<Sequence> sequence;
        {
            // The scope ends with the build, so GL errors are expected there and not in the frames
            // drawn later.
            GlErrorsExpected compileErrors; // the compiler's log comes through debug output too
            sequence = PlayedSequence(Timeline(Shader(c.properties)));
        }
        fxShader2d& fx = First(*sequence);
        EXPECT_FALSE(fx.compileLog.empty());
        // A failed build must not be tried again per frame: after 100 frames the log still holds
        // one message, and the target shows the black fill.
        for (int frame = 0; frame < 100; ++frame) {
            DrawOver(*sequence, {0, 0, 0, 1});
            EndFrame();
        }
        EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 0, 255);
        const std::string log = Log::Get().GetText();
        EXPECT_EQ(CountOf(log, c.logged), 1) << log;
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
            // The edit hook is told which attribute changed; for a shader path it builds at once,
            // where the bare assignment further up did nothing.
            fx.OnAttributeEdited(*fx.classInfo->FindAttribute("Shaders/Fragment"));
        }
        EXPECT_FALSE(fx.compileLog.empty());
        fx.fragmentFile.path = "shader/test/fx/solid.fs";
        fx.OnAttributeEdited(*fx.classInfo->FindAttribute("Shaders/Fragment"));
        EXPECT_TRUE(fx.compileLog.empty()) << fx.compileLog;
    }
}

TEST_F(fxShader2dGl, SlotsPassTheirPlacementAndLeaveEveryUnitUnbound) {
    VariableTextureBuf* picture = VariableManager::CreateTextureBuf("Pic_Buf", 16, 16);
    picture->texture.uv = {0.25f, 0.5f, 0.75f, 1.0f};
    picture->texture.mat = {2.0f, 3.0f, 4.0f, 5.0f};
    // Zeroes the arrays so that slot 6 proves something: a slot whose reference finds no variable
    // must leave them untouched.
    TextureSlotArrays::Clear();
    auto sequence = PlayedSequence(Timeline(Shader(std::string(kBlue) + R"(,
        "Textures/Tex3.TexFile": "img/quadrants.png", "Textures/Tex3.Uv.x": 0.5, "Textures/Tex3.Mat.w": 7,
        "Textures/Tex4.TexRef": "Pic_Buf", "Textures/Tex4.Uv.x": 9,
        "Textures/Tex6.TexRef": "Nothing_Named_So")")));
    DrawOver(*sequence, {0, 0, 0, 1});
    EXPECT_PIXEL_NEAR(At(32, 32), 0, 0, 255, 255);
    EndFrame();
    // Components missing from the JSON are 1, so Uv.x alone gives (0.5, 1, 1, 1).
    EXPECT_EQ(TextureSlotArrays::uv[3], glm::vec4(0.5f, 1, 1, 1));
    EXPECT_EQ(TextureSlotArrays::mat[3], glm::vec4(1, 1, 1, 7));
    EXPECT_EQ(TextureSlotArrays::uv[4], picture->texture.uv) << "the variable's blocks, not the slot's";
    EXPECT_EQ(TextureSlotArrays::mat[4], picture->texture.mat);
    EXPECT_EQ(TextureSlotArrays::uv[6], glm::vec4(0.0f)) << "an empty slot writes nothing";
    for (int unit = 0; unit < fxShader::kTextureSlots; ++unit) {
        SCOPED_TRACE(unit);
        // GL_TEXTURE_BINDING_2D is read for the active unit, so each unit is selected before it is
        // asked.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0);
        EXPECT_EQ(TextureSlotArrays::lod[static_cast<size_t>(unit)], glm::vec2(1.0f));
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
}
