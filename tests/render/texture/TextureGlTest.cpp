// Textures resolving names: effect outputs in a two-level timeline, texture
// variables, the special copy names, aliases; and the size queries.
#include "nimbar/render/texture/Texture.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "render/buffer/CountingDisplay.h"
#include "render/texture/TextureTestSupport.h"
#include "render/texture/TextureTestTimeline.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/TestColors.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using texture_test::BufferEffect;
using texture_test::TwoLevelTimeline;

namespace {

// Every test starts with a 64 x 48 "Default" buffer, current and filled red
// with depth 0.25, and the variable lookup installed; it leaves no buffer
// current, no variable, no image and no display classes behind, and the
// lookup installed as the test process has it.
class TextureGl : public testing::Test {
protected:
    // The order matters: Fill takes no target and works on the buffer that is bound, so the
    // default buffer must be created and bound first. Clearing the log first lets a test count
    // just the messages from its own setup and body.
    void SetUp() override {
        Log::Get().Clear();
        RenderBuffer::SetDefaultFormat(0, 0x400);
        RenderBuffer::CreateDefault(64, 48);
        RenderBuffer::Bind(&RenderBuffer::Default);
        Fill(kRed, 0.25f);
        InstallTextureVariables();
    }
    // Current is reset before the default buffer is released, so that it does not go on naming a
    // buffer whose GL objects are gone.
    void TearDown() override {
        VariableManager::Clear();
        TextureImage::FreeAll();
        RenderBuffer::Current = nullptr;
        RenderBuffer::Default.Release();
        CountingDisplay::Uninstall();
        ReleaseBuiltinShaders();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetClearValues();
    }

    // Sets the name without resolving it and returns the same texture, so that a test can chain
    // either Resolve, with or without a sequence, or GetGLTexture, which resolves the name itself.
    static Texture& Named(Texture& texture, const char* referenceName) {
        texture.params.referenceName = referenceName;
        return texture;
    }

    // A texture variable of one element showing an image file, found by name from now on.
    static VariableTexture3d& AddVariable(const char* name, const char* imageFile) {
        auto made = std::make_unique<VariableTexture3d>(name);
        EXPECT_TRUE(made->texture.SetFile(imageFile));
        // The manager owns the variable from here, and `made` is empty after the move, so the
        // object is reached through what Add returns. The reference holds until TearDown clears
        // the variables.
        return static_cast<VariableTexture3d&>(*VariableManager::Add(std::move(made)));
    }
};

} // namespace

// All names are resolved from the nested level, so "Blur" and "Shade" are found one level up and
// "Inner" on the level itself. An effect without a buffer, like the nested "Shade", does not end
// the search.
TEST_F(TextureGl, AnEffectsNameGivesItsColourAndWithDepthItsDepthFromAnyLevel) {
    TwoLevelTimeline timeline;
    BufferEffect& blur = timeline.AddBuffer(timeline.root, "Blur", 32, 16);
    BufferEffect& inner = timeline.AddBuffer(timeline.nested, "Inner", 16, 16);
    timeline.Add(timeline.nested, "Shade"); // no output here,
    BufferEffect& shade = timeline.AddBuffer(timeline.root, "Shade", 8, 8); // one level up
    // Two unequal factors, so that the scale check below would notice a default or swapped scale
    // for "Blur".
    blur.buffer.viewportScale = {0.5f, 0.25f};
    struct Case {
        const char* name;
        BufferEffect* effect;
        bool depth;
    };
    for (const Case& c : std::initializer_list<Case>{{"Blur", &blur, false},
                                                     {"Blur#Depth", &blur, true},
                                                     {"Inner", &inner, false},
                                                     {"Inner#Depth", &inner, true},
                                                     {"Shade", &shade, false}}) {
        SCOPED_TRACE(c.name);
        // Made anew on every turn: its destructor takes it off the effect's dependents, which is
        // why "Blur" counts one user again on its second turn.
        Texture texture;
        Named(texture, c.name).Resolve(&timeline.nested);
        EXPECT_EQ(texture.GetBufferLink(), &c.effect->buffer);
        glm::vec2 scale{0.0f};
        Framebuffer& framebuffer = c.effect->buffer.framebuffer;
        EXPECT_EQ(texture.GetGLTexture(&scale),
                  c.depth ? framebuffer.GetDepthTexture() : framebuffer.GetColorTexture());
        EXPECT_EQ(scale, c.effect->buffer.viewportScale);
        EXPECT_EQ(texture.GetImageKind(), ImageKind_None);
        EXPECT_EQ(c.effect->GetDependents().size(), 1u) << "the texture uses the effect";
        EXPECT_EQ(texture.GetGLTexture(&scale), texture.GetGLTexture(&scale)) << "the link stays without a sequence";
    }
    EXPECT_TRUE(blur.GetDependents().empty()) << "a destroyed texture leaves no user behind";
}

TEST_F(TextureGl, AnotherSuffixFindsTheEffectOnlyUntilTheNextResolutionWithoutASequence) {
    TwoLevelTimeline timeline;
    BufferEffect& blur = timeline.AddBuffer(timeline.root, "Blur", 32, 16);
    Texture texture;
    // With a sequence the part before the # is enough to find the effect, and a suffix other than
    // Depth means its colour.
    Named(texture, "Blur#Glow").Resolve(&timeline.root);
    EXPECT_EQ(texture.GetBufferLink(), &blur.buffer);
    // Passing false reads the link as it stands. This must come before the plain call below, which
    // resolves the name again, finds no match for the suffix and drops the link together with its
    // entry in the effect's dependents.
    EXPECT_EQ(texture.GetGLTexture(nullptr, false), blur.buffer.framebuffer.GetColorTexture()) << "not the depth";
    EXPECT_EQ(texture.GetGLTexture(), 0u) << "the fast path knows only the bare name and #Depth";
    EXPECT_EQ(texture.GetBufferLink(), nullptr);
    EXPECT_TRUE(blur.GetDependents().empty());
}

TEST_F(TextureGl, AVariableOfTheNameOfAnEffectWithoutABufferWins) {
    TwoLevelTimeline timeline;
    // This effect has no render buffer and so nothing to sample, which lets the lookup go on to
    // the variables.
    timeline.Add(timeline.root, "Plain");
    VariableTexture3d& variable = AddVariable("Plain", "img/quadrants.png");

    Texture texture;
    Named(texture, "Plain").Resolve(&timeline.root);
    EXPECT_EQ(texture.GetVariableLink(), &variable);
    EXPECT_EQ(texture.GetBufferLink(), nullptr);
    // The texture holds no image of its own here: the GL name is that of the variable's element.
    EXPECT_EQ(texture.GetGLTexture(), variable.texture.GetImage()->glName);
    EXPECT_EQ(texture.GetImageKind(), ImageKind_File) << "the element's kind";
    EXPECT_EQ(texture.GetVariableLink(), &variable) << "kept by the fast path";
}

TEST_F(TextureGl, AVariableElementIsLinkedOnlyWhenTheVariableHasIt) {
    VariableManager::Add(std::make_unique<VariableFloat>("F", "=3")); // no textures, found first
    // A reference into the variable, not a copy, so the GL name compared below is the one the
    // variable really shows.
    const Texture& picture = AddVariable("V", "img/quadrants.png").texture;
    struct Case {
        const char* name;
        bool linked;
    };
    // The first three spellings all mean element 0, the only one "V" has. Indices 7 and -3 lie
    // outside it, and "F" has no textures to index. An unlinked name yields texture 0, not a
    // fallback to element 0.
    for (const Case& c : std::initializer_list<Case>{
             {"V", true}, {"V[0]", true}, {"V.#0", true}, {"V[7]", false}, {"V[-3]", false}, {"F[1]", false}}) {
        SCOPED_TRACE(c.name);
        Texture texture;
        Named(texture, c.name).Resolve();
        EXPECT_EQ(texture.GetVariableLink() != nullptr, c.linked);
        EXPECT_EQ(texture.GetGLTexture(), c.linked ? picture.GetImage()->glName : 0u);
    }
}

TEST_F(TextureGl, ADeletedEffectLeavesZeroUntilTheNameResolvesAgain) {
    TwoLevelTimeline timeline;
    timeline.AddBuffer(timeline.root, "Blur", 32, 16);
    Texture texture;
    Named(texture, "Blur").Resolve(&timeline.root);
    ASSERT_NE(texture.GetGLTexture(), 0u);
    // Deleting the effect clears the link and the dependency at once, before the texture is asked
    // for anything, so no pointer to the destroyed buffer stays behind.
    timeline.Delete(timeline.root, "Blur");
    EXPECT_EQ(texture.GetBufferLink(), nullptr);
    EXPECT_EQ(texture.GetGLTexture(), 0u);
    EXPECT_TRUE(texture.GetDependencies().empty());

    BufferEffect& again = timeline.AddBuffer(timeline.root, "Blur", 16, 16);
    // The new effect shares just the name with the deleted one. Resolving with the sequence
    // searches the timeline again and links the new buffer.
    texture.Resolve(&timeline.root);
    EXPECT_EQ(texture.GetGLTexture(), again.buffer.framebuffer.GetColorTexture());
}

// A texture moved from one effect's output to another's keeps the second
// when the first is destroyed.
TEST_F(TextureGl, OnlyTheEffectThatGaveTheLinkTakesItAway) {
    TwoLevelTimeline timeline;
    BufferEffect& first = timeline.AddBuffer(timeline.root, "First", 32, 16);
    BufferEffect& second = timeline.AddBuffer(timeline.root, "Second", 16, 16);
    Texture texture;
    Named(texture, "First").Resolve(&timeline.root);
    // Resolving to the second effect must also sign off from the first. Otherwise the deletion of
    // "First" below would still reach this texture and clear a link that now belongs to "Second".
    Named(texture, "Second#Depth").Resolve(&timeline.root);
    EXPECT_TRUE(first.GetDependents().empty()) << "the first effect is no longer used";
    ASSERT_EQ(texture.GetDependencies().size(), 1u);
    EXPECT_EQ(texture.GetDependencies()[0], &second);

    timeline.Delete(timeline.root, "First");
    EXPECT_EQ(texture.GetBufferLink(), &second.buffer);
    EXPECT_EQ(texture.GetGLTexture(), second.buffer.framebuffer.GetDepthTexture());
    // The counterpart: the effect that does own the link takes it away.
    timeline.Delete(timeline.root, "Second");
    EXPECT_EQ(texture.GetGLTexture(), 0u);
}

TEST_F(TextureGl, ANewNameMovesTheTextureToItsSourceAndLetsGoOfTheOld) {
    TwoLevelTimeline timeline;
    BufferEffect& blur = timeline.AddBuffer(timeline.root, "Blur", 32, 16);
    Texture texture;
    Named(texture, "Blur").Resolve(&timeline.root);
    // Both names are set now. The file is loaded, and the reference name is emptied, so a later
    // resolution cannot go back to the effect by itself.
    texture.params.fileName = "img/quadrants.png";
    texture.Resolve(&timeline.root);
    ASSERT_TRUE(texture.GetImage());
    EXPECT_EQ(texture.GetBufferLink(), nullptr);
    EXPECT_TRUE(texture.params.referenceName.empty()) << "a file name wins";
    EXPECT_TRUE(blur.GetDependents().empty());

    // The file name has to be emptied first, since it would win again, and the reference name must
    // be given anew because the file emptied it.
    texture.params.fileName.clear();
    Named(texture, "Blur").Resolve(&timeline.root);
    EXPECT_EQ(texture.GetImage(), nullptr);
    EXPECT_TRUE(Logged("[Texture] free image img/quadrants.png --> vram=0Mo\n")) << "released on leaving it";
    EXPECT_EQ(texture.GetGLTexture(), blur.buffer.framebuffer.GetColorTexture());
}

TEST_F(TextureGl, ABufferIsSkippedUntilEveryDisplayItRequestsExistsAndTheLogSaysWhyOnce) {
    CountingDisplay::Uninstall(); // classes set (to none): their absence is told again
    TwoLevelTimeline timeline;
    // The vector display is requested, but no display class exists yet.
    BufferEffect& vectors = timeline.AddBuffer(timeline.root, "Vectors", 32, 16, 0x1000000);
    timeline.AddBuffer(timeline.root, "More Vectors", 32, 16, 0x1000000);
    // Two buffers ask for a display, yet the message names just the first: it is told once for all
    // buffers, not once per buffer.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[RenderBuffer] Vectors requests displays, but no display classes are "
                                            "installed: none is made, and textures do not sample it\n"),
              1);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "no display classes are installed"), 1) << "once";
    // Two textures of one name, asked three times, make six refusals. The log must hold one line
    // for them, or a running show would fill it with a line per draw.
    Texture texture, sameName;
    Named(texture, "Vectors").Resolve(&timeline.root);
    Named(sameName, "Vectors").Resolve(&timeline.root);
    // The link is made although the buffer cannot be sampled yet. The refusal comes when the GL
    // name is asked for, so the texture starts working later without being resolved again.
    EXPECT_EQ(texture.GetBufferLink(), &vectors.buffer);
    for (int draw = 0; draw < 3; ++draw) {
        EXPECT_EQ(texture.GetGLTexture(), 0u);
        EXPECT_EQ(sameName.GetGLTexture(), 0u);
    }
    const std::string refused = "[Texture] Vectors: render buffer Vectors lacks its Vector display and is not sampled\n";
    EXPECT_EQ(CountOf(Log::Get().GetText(), refused), 1) << Log::Get().GetText();

    CountingDisplay::Install();
    // The display has to exist, not just its class. Once the buffer has it, the link made before
    // gives the colour texture.
    ASSERT_NE(vectors.buffer.GetDisplay(0, true), nullptr);
    EXPECT_EQ(texture.GetGLTexture(), vectors.buffer.framebuffer.GetColorTexture());
    // No class makes a particles display.
    timeline.AddBuffer(timeline.root, "Sparks", 32, 16, 0x4000000);
    Texture sparks;
    Named(sparks, "Sparks").Resolve(&timeline.root);
    EXPECT_EQ(sparks.GetGLTexture(), 0u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Texture] Sparks: render buffer Sparks lacks its Particles display"), 1);
    // One line for "Vectors" and one for "Sparks": a second missing display is still reported
    // after the first.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Texture] "), 2);
}

TEST_F(TextureGl, SpecialNamesCopyTheCurrentBufferAtEachResolution) {
    Framebuffer& screen = RenderBuffer::Default.framebuffer;
    // Copying needs other framebuffers and perhaps another viewport. Both are compared with these
    // values at the end, since a copy happens in the middle of drawing to the current buffer.
    const GLint bound = GlInteger(GL_FRAMEBUFFER_BINDING);
    const auto viewport = GlViewport();

    Texture color, depth;
    // No Resolve is needed before: asking for the GL name makes the copy. The buffer gets a second
    // set of textures for it, so drawing can go on in one set while the other is sampled.
    const GLuint copy = Named(color, "#CopyColor#").GetGLTexture();
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(copy, screen.GetOtherColorTexture()) << "the other set of a buffer now double-buffered";
    EXPECT_TRUE(PixelNear(ReadTexel(copy, 3, 3), 255, 0, 0, 255));
    const GLuint depthCopy = Named(depth, "#CopyDepth#").GetGLTexture();
    EXPECT_EQ(depthCopy, screen.GetOtherDepthTexture());
    EXPECT_NEAR(ReadTexelDepth(depthCopy, 3, 3), 0.25f, 0.001f);
    EXPECT_FALSE(Logged("WARNING"));

    // The buffer changes after the first copies. Asking again must show green and 0.75, so a copy
    // is not kept from one call to the next.
    Fill(kGreen, 0.75f);
    EXPECT_TRUE(PixelNear(ReadTexel(color.GetGLTexture(), 3, 3), 0, 255, 0, 255)) << "copied again";
    EXPECT_NEAR(ReadTexelDepth(depth.GetGLTexture(), 3, 3), 0.75f, 0.001f);
    EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), bound);
    EXPECT_EQ(GlViewport(), viewport);
    EXPECT_EQ(color.GetWidth(), 64u);
    EXPECT_EQ(color.GetHeight(), 48u);
}

TEST_F(TextureGl, TheDefaultBufferIsSampledDirectlyUnlessItIsBeingDrawn) {
    Framebuffer& screen = RenderBuffer::Default.framebuffer;
    Texture texture;
    // The default buffer is still current from SetUp. Sampling the texture that is being drawn to
    // is undefined in OpenGL, so a copy is handed out instead.
    const GLuint whileDrawn = Named(texture, "#BufferDefault#").GetGLTexture();
    EXPECT_EQ(whileDrawn, screen.GetOtherColorTexture()) << "a copy";
    EXPECT_TRUE(PixelNear(ReadTexel(whileDrawn, 1, 1), 255, 0, 0, 255));

    TwoLevelTimeline timeline;
    BufferEffect& blur = timeline.AddBuffer(timeline.root, "Blur", 32, 16);
    RenderBuffer::Bind(&blur.buffer);
    // A copy would change the swap index, so an unchanged index shows that the buffer's own
    // texture was given.
    const int swap = screen.GetSwapIndex();
    EXPECT_EQ(texture.GetGLTexture(), screen.GetColorTexture());
    EXPECT_EQ(screen.GetSwapIndex(), swap) << "no copy";
    // The timeline and its buffers are destroyed when the test body ends, so the current buffer
    // must not point to one of them any longer.
    RenderBuffer::Bind(nullptr);
}

TEST_F(TextureGl, SpecialNamesWithNoBufferCurrentGiveNoSource) {
    // The default buffer still exists, but without a current buffer even its own name gives
    // nothing.
    RenderBuffer::Current = nullptr;
    for (const char* name : {"#CopyColor#", "#CopyDepth#", "#BufferDefault#"}) {
        SCOPED_TRACE(name);
        Texture texture;
        EXPECT_EQ(Named(texture, name).GetGLTexture(), 0u);
        EXPECT_FALSE(texture.HasSource());
    }
}

TEST_F(TextureGl, AnAliasAnswersForTheTextureWhileItsFlagIsSet) {
    Texture picture, texture;
    ASSERT_TRUE(picture.SetFile("img/quadrants.png"));
    // Gives the texture a source of its own, so that each check can tell the alias's GL name from
    // the texture's.
    texture.AllocateRaw3D();
    texture.alias = &picture;
    EXPECT_EQ(texture.GetGLTexture(), texture.GetRawImage()->glName) << "flag off";
    texture.aliasOn = 1;
    EXPECT_EQ(texture.GetGLTexture(), picture.GetImage()->glName);
    texture.alias = nullptr;
    EXPECT_EQ(texture.GetGLTexture(), texture.GetRawImage()->glName) << "no link: its own sources";
    // An alias to itself counts as no alias, and the texture's own image answers although the flag
    // is still on.
    texture.alias = &texture; // a loop ends instead of recursing for ever
    EXPECT_EQ(texture.GetGLTexture(), texture.GetRawImage()->glName);
}

TEST_F(TextureGl, SizesComeFromTheFirstSourcePresent) {
    TwoLevelTimeline timeline;
    timeline.AddBuffer(timeline.root, "Blur", 32, 16); // RGBA8
    Framebuffer half;
    half.Create("Half", 24, 8, 0x801); // RGBA16F
    AddVariable("Var", "img/rgb.png");

    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the timeline and the
        // framebuffer are handed in as arguments.
        void (*make)(Texture&, TwoLevelTimeline&, Framebuffer&);
        // The pixel size has no single unit: images give 4 or 3, while buffers count bits, 4 x 8 =
        // 32 for RGBA8 and 4 x 16 = 64 for RGBA16F. A direct name gives 0. Depth is 0 for flat
        // sources, 32 for the 3D image and 1 for a direct name.
        uint32_t width, height, depth, pixelSize;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"no source", [](Texture&, TwoLevelTimeline&, Framebuffer&) {}, 0, 0, 0, 0},
             {"image", [](Texture& t, TwoLevelTimeline&, Framebuffer&) { t.SetFile("img/quadrants.png"); }, 8, 8, 0, 4},
             {"raw 3D image", [](Texture& t, TwoLevelTimeline&, Framebuffer&) { t.AllocateRaw3D(); }, 32, 32, 32, 4},
             {"buffer link",
              [](Texture& t, TwoLevelTimeline& l, Framebuffer&) { Named(t, "Blur").Resolve(&l.root); }, 32, 16, 0, 32},
             {"framebuffer link", [](Texture& t, TwoLevelTimeline&, Framebuffer& f) { t.AttachFramebuffer(&f); }, 24,
              8, 0, 64},
             {"variable link", [](Texture& t, TwoLevelTimeline&, Framebuffer&) { Named(t, "Var").Resolve(); }, 8, 8, 0,
              3},
             {"direct name", [](Texture& t, TwoLevelTimeline&, Framebuffer&) { Named(t, "#CopyColor#").Resolve(); },
              64, 48, 1, 0}}) {
        SCOPED_TRACE(c.what);
        Texture texture;
        c.make(texture, timeline, half);
        // Set after `make`, which may use texture units itself, and to a unit other than the
        // default, so that a size query that leaves unit 0 active is noticed. The default unit is
        // put back for the next case.
        glActiveTexture(GL_TEXTURE3);
        EXPECT_EQ(texture.GetWidth(), c.width);
        EXPECT_EQ(texture.GetHeight(), c.height);
        EXPECT_EQ(texture.GetDepth(), c.depth);
        EXPECT_EQ(texture.GetPixelSize(), c.pixelSize);
        EXPECT_EQ(GlInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE3) << "the active unit stays";
        glActiveTexture(GL_TEXTURE0);
    }
}

TEST_F(TextureGl, ANameThatMatchesNothingLeavesNoSourceAndAnAttachedOneStays) {
    TwoLevelTimeline timeline;
    Texture texture;
    // The search starts at the nested level and finds neither an effect nor a variable. That is a
    // normal state: the sizes and the GL name are 0, and nothing is logged.
    Named(texture, "Nowhere").Resolve(&timeline.nested);
    EXPECT_FALSE(texture.HasSource());
    EXPECT_EQ(texture.GetGLTexture(), 0u);
    EXPECT_EQ(texture.GetWidth(), 0u);

    // Declared before the texture that attaches it, so it is destroyed after that texture and the
    // link does not outlive it.
    Framebuffer half;
    half.Create("Half", 24, 8, 0x801);
    Texture attached;
    attached.AttachFramebuffer(&half);
    attached.Resolve(&timeline.root); // no names: the owner's framebuffer stays
    EXPECT_EQ(attached.GetGLTexture(), half.GetColorTexture());
    EXPECT_EQ(Log::Get().GetText().find("[Texture]"), std::string::npos) << "no message for names";
}
