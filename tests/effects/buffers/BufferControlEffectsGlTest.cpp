// The buffer control effects at their place in a played timeline: what each
// does to the current buffer, and the links to their partners.
#include "nimbar/effects/buffers/fxBufferClear.h"
#include "nimbar/effects/buffers/fxBufferDefault.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/buffers/fxBufferStencil.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/effects/camera/fxCameraReference.h"
#include "support/ParseOrFail.h"
#include "support/TestColors.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/render/target/StencilWrite.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/sequence/fxSequence.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>

using namespace buffer_test;

namespace {

// Red, green, blue and alpha, in the order glColorMask takes them, so the result compares directly
// with the four flags a test set.
std::array<GLboolean, 4> ColorMask() {
    std::array<GLboolean, 4> mask{};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask.data());
    return mask;
}

// A buffer effect "Target" (64 x 64, colour, depth) filled green, then `items`.
std::string AfterTarget(const std::string& items) {
    // The items follow the display effect on one track, so by the time they play "Target" is
    // cleared and current, with "Default" as the buffer to go back to.
    return Timeline(Item("fxBufferDisplay", R"("Name": "Target", "Clear": true, "BackColor.g": 1, "BackColor.r": 0)") +
                    "," + items);
}

constexpr GLboolean T = GL_TRUE, F = GL_FALSE;

} // namespace

// Color.b is 1 but its switch ColorB is not given, so blue must stay 0, while Alpha is switched
// on. The red pixel (1, 0, 0, 1) therefore ends as (1, 0, 0, 0.5).
TEST_F(BufferEffectGl, fxBufferClearClearsOnlyTheChosenChannels) {
    auto sequence = PlayedSequence(Timeline(Item("fxBufferClear", R"("Alpha": true, "Color.a": 0.5, "Color.b": 1)")));
    RenderBuffer::BeginFrame(0.0f, false);
    Fill(glm::vec4(1, 0, 0, 1), 0.25f, 5);
    // Set after the fill so that it cannot hold back the fill's own writes. Green is off because
    // an effect that reset the mask to all true, instead of putting back what it found, would pass
    // unnoticed if the mask started all true.
    glColorMask(T, F, T, T);
    // Differs from the colour the effect clears with, so reading green afterwards shows that the
    // effect's own clear value did not stay behind.
    RenderBuffer::Default.framebuffer.SetClearColor(kGreen);
    sequence->Update(0.0f);
    ExpectColor(ReadColor(DefaultId(), 5, 5), {1, 0, 0, 0.5f});
    EXPECT_EQ(ColorMask(), (std::array<GLboolean, 4>{T, F, T, T})) << "the mask it found";
    ExpectColor(RenderBuffer::Default.framebuffer.GetClearColor(), kGreen);
    // Depth is not switched on in the item, so the fill's 0.25 survives.
    EXPECT_FLOAT_EQ(ReadDepth(DefaultId(), 5, 5), 0.25f);
    EndFrame();
}

TEST_F(BufferEffectGl, fxBufferClearClearsStencilAndDepthOnlyWhereTheBufferHasThem) {
    // "Target" has no stencil: its stencil clear does nothing; "Default" has one.
    auto sequence = PlayedSequence(AfterTarget(Item("fxBufferClear", R"("Stencil": true)") + "," +
                                               Item("fxBufferDefault", R"("Mode": 1)") + "," +
                                               Item("fxBufferClear", R"("Stencil": true, "Depth": true)")));
    RenderBuffer& target = *dynamic_cast<fxBufferDisplay&>(*sequence->FindEffectByName("Target")).GetRenderBuffer();
    // Frame 0 clears in ordinary state, frame 1 while stencil writing is on. Both start from depth
    // 0.25 and stencil 5, so the 1.0 and 0 read back are the clear's doing.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        RenderBuffer::BeginFrame(0.0f, false);
        Fill(kRed, 0.25f, 5);
        if (frame == 1) {
            // Under stencil writing colour and depth writes are off, and the stencil write mask is 0 after it.
            glEnable(GL_STENCIL_TEST);
            // Turned on before the timeline plays, so the writing has to outlast the visit to
            // "Target" and back before the second clear meets it.
            SetStencilWrite(true, &RenderBuffer::Default.framebuffer);
        }
        sequence->Update(0.0f);
        EXPECT_EQ(ReadStencil(DefaultId(), 5, 5), 0);
        EXPECT_FLOAT_EQ(ReadDepth(DefaultId(), 5, 5), 1.0f);
        // Neither clear item switches a colour channel on, so the red of the fill stays.
        ExpectColor(ReadColor(DefaultId(), 5, 5), kRed);
        // Asking for a stencil clear must not give the target a stencil it was made without.
        EXPECT_EQ(target.framebuffer.GetFlags() & FramebufferFlag_Stencil, 0u);
        if (frame == 1) {
            // glClear obeys the write masks, so depth reaches 1.0 only if depth writes are on at
            // that moment. Finding colour and depth writes off again here shows that the clear put
            // the state of stencil writing back.
            EXPECT_EQ(ColorMask(), (std::array<GLboolean, 4>{F, F, F, F})) << "stencil writing goes on";
            GLboolean depthWrites = T;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
            EXPECT_EQ(depthWrites, F);
            EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK), 0xFF);
        }
        EndFrame();
    }
}

// The display effect makes "Target" current at the start of each frame, so each step begins from
// the same place and the one enabled effect decides which buffer is current at the end.
TEST_F(BufferEffectGl, fxBufferDefaultBindsItsPartnerOrDefaultAndRestoresThePreviousTargetOnce) {
    auto sequence = PlayedSequence(AfterTarget(Item("fxBufferDefault", R"("Name": "ToDefault")") + "," +
                                               Item("fxBufferDefault", R"("Name": "ToTarget", "FxBufferDisplay": "Target")") +
                                               "," + Item("fxBufferDefault", R"("Name": "Back1", "Mode": 1)") + "," +
                                               Item("fxBufferDefault", R"("Name": "Back2", "Mode": 1)")));
    RenderBuffer& target = *dynamic_cast<fxBufferDisplay&>(*sequence->FindEffectByName("Target")).GetRenderBuffer();
    auto& toTarget = dynamic_cast<fxBufferDefault&>(*sequence->FindEffectByName("ToTarget"));
    // The name was resolved when PlayedSequence set the effect states, before any frame has
    // played.
    EXPECT_EQ(toTarget.partner.Get(), sequence->FindEffectByName("Target"));
    struct Step {
        const char* enabled; // the one effect of the four that plays
        RenderBuffer* current;
    };
    for (const Step& step : {Step{"ToDefault", &RenderBuffer::Default}, Step{"ToTarget", &target},
                             Step{"Back1", &RenderBuffer::Default}}) {
        SCOPED_TRACE(step.enabled);
        // Sets all four switches on each step, so an effect enabled for an earlier step does not
        // play again in this one.
        for (const char* name : {"ToDefault", "ToTarget", "Back1", "Back2"})
            sequence->FindEffectByName(name)->Enabled = std::string(name) == step.enabled;
        PlayFrame(*sequence, 0.0f);
        EXPECT_EQ(RenderBuffer::Current, step.current);
        // Both buffers are 64 x 64, so one expected viewport serves every step.
        EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{0, 0, 64, 64}));
        EndFrame();
    }
    // Both mode-1 effects: the first restores "Default", the second finds nothing left to restore.
    sequence->FindEffectByName("Back2")->Enabled = true;
    // "Back1" is still enabled from the last step of the loop, so both mode-1 effects play in this
    // frame, in track order.
    PlayFrame(*sequence, 0.0f);
    EXPECT_EQ(RenderBuffer::Current, &RenderBuffer::Default);
    // Going back empties the link, which is why the second effect leaves "Default" current.
    EXPECT_EQ(target.previous.Get(), nullptr);
    EndFrame();
}

// The stencil starts at 5, a marked pixel becomes 2, and Clear sets the unmarked ones to 1, so the
// three outcomes can be told apart. With a depth range of 0 to 0.5, the left half at 0.25 is
// marked and the right half at 0.75 keeps its 5, or reads 1 with Clear. With red from 0.5 to 1,
// only the red half is marked.
TEST_F(BufferEffectGl, fxBufferStencilMarksThePixelsInRange) {
    struct Case {
        const char* properties;
        int left, right; // stencil where the picture is green at depth 0.25, and red at depth 0.75
    };
    for (const Case& c : {Case{"", 2, 2}, Case{R"("WriteRange/Depthi": 0, "WriteRange/Depthf": 0.5)", 2, 5},
                          Case{R"("WriteRange/Depthi": 0, "WriteRange/Depthf": 0.5, "Clear": true)", 2, 1},
                          Case{R"("WriteRange/Colori.r": 0.5, "WriteRange/Colorf.r": 1)", 5, 2}}) {
        SCOPED_TRACE(c.properties);
        auto sequence = PlayedSequence(Timeline(Item("fxBufferStencil", c.properties)));
        RenderBuffer::BeginFrame(0.0f, false);
        FillHalves({kGreen, 0.25f, 5}, {kRed, 0.75f, 5});
        sequence->Update(0.0f);
        EXPECT_EQ(ReadStencil(DefaultId(), 10, 10), c.left);
        EXPECT_EQ(ReadStencil(DefaultId(), 50, 10), c.right);
        ExpectColor(ReadColor(DefaultId(), 50, 10), kRed); // the pass writes no colour
        EXPECT_FLOAT_EQ(ReadDepth(DefaultId(), 50, 10), 0.75f);
        // None of the cases sets KeepWriting, so the effect must leave stencil writing and testing
        // off and the colour mask open for whatever draws next.
        EXPECT_FALSE(IsStencilWriteOn());
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
        EXPECT_EQ(ColorMask(), (std::array<GLboolean, 4>{T, T, T, T}));
        EndFrame();
    }
}

TEST_F(BufferEffectGl, fxBufferStencilKeepsWritingUntilTheNextOneAndStencilInDrawsThere) {
    // Neither pass marks a pixel (none has depth 0): "Keep" clears the stencil
    // to 1 and leaves writing on, so the marker's drawing marks its half
    // instead of painting it; "Stop" ends the writing; "Masked" draws where
    // the mark is.
    const char* none = R"("WriteRange/Depthi": 0, "WriteRange/Depthf": 0)";
    // The order of the items matters. On the left half the stencil goes from 0 to 1 at "Keep" and
    // to 2 at "Marker"; "Stop" has no Clear, so the marks are still there when "Masked" tests
    // them.
    auto sequence = PlayedSequence(Timeline(
        Item("fxBufferStencil", std::string(R"("Name": "Keep", "Clear": true, "KeepWriting": true, )") + none) + "," +
        Item("fxFill", R"("Name": "Marker", "Color.g": 1, "Viewport/RectIn.z": 0.5)") + "," +
        Item("fxBufferStencil", std::string(R"("Name": "Stop", )") + none) + "," +
        Item("fxFill", R"("Name": "Masked", "Color.b": 1, "Color.r": 0, "Viewport/StencilIn": true)")));
    RenderBuffer::BeginFrame(0.0f, false);
    // Depth 1 lies outside the range 0 to 0, so neither stencil pass marks anything by itself.
    Fill(kRed, 1.0f, 0);
    sequence->Update(0.0f);
    const GLuint id = DefaultId();
    ExpectColor(ReadColor(id, 10, 10), kBlue);
    // "Marker" covers only the left half, so the stencil here stays 1 and "Masked" is kept out,
    // leaving the fill's red.
    ExpectColor(ReadColor(id, 50, 10), kRed);
    EXPECT_EQ(ReadStencil(id, 10, 10), 2);
    EXPECT_EQ(ReadStencil(id, 50, 10), 1);
    EXPECT_FALSE(IsStencilWriteOn());
    EndFrame();
}

TEST_F(BufferEffectGl, fxBufferStencilDoesNothingOnADepthOnlyBuffer) {
    auto sequence = PlayedSequence(Timeline(Item("fxBufferDisplay", R"("Name": "Shadow", "ShadowMap": true)") + "," +
                                            Item("fxBufferStencil", R"("Clear": true)")));
    // The display effect plays first, so the stencil effect meets the shadow map as the current
    // buffer.
    PlayFrame(*sequence, 0.0f);
    RenderBuffer& shadow = *dynamic_cast<fxBufferDisplay&>(*sequence->FindEffectByName("Shadow")).GetRenderBuffer();
    EXPECT_EQ(shadow.framebuffer.GetFlags() & FramebufferFlag_Stencil, 0u);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(IsStencilWriteOn());
    EndFrame();
}

namespace {

// An effect of the registry's class made from its JSON, outside any timeline.
template <class Effect>
std::unique_ptr<Effect> MakeEffect(const std::string& json) {
    std::unique_ptr<fxBase> effect = FxRegistry::GetInstance().CreateFromJson(ParseOrFail(json), nullptr);
    auto* typed = dynamic_cast<Effect*>(effect.get());
    EXPECT_NE(typed, nullptr) << json;
    if (!typed) return nullptr;
    // Ownership passes from the base pointer to the typed one. Releasing only after the cast has
    // succeeded means that an effect of the wrong class is still deleted by the early return
    // above.
    effect.release();
    return std::unique_ptr<Effect>(typed);
}

// The nested timeline owns the reference; the returned pointer is good only while that timeline
// keeps it. The name goes into the JSON as it stands, so it must not contain quotes or
// backslashes.
fxCameraReference* AddReference(fxSequence& nest, const char* cameraName) {
    auto reference = MakeEffect<fxCameraReference>(
        std::string(R"({"Class": "fxCameraReference", "Properties": {"FxCamera": ")") + cameraName + "\"}}");
    fxCameraReference* raw = reference.get();
    nest.nested.AddEffect(std::move(reference));
    return raw;
}

} // namespace

TEST_F(BufferEffectGl, fxCameraReferenceFindsACameraThroughTheTimelinesAroundItAndApplies) {
    auto outer = PlayedSequence(Timeline(Item("fxCamera", R"("Name": "Main Camera")") + "," +
                                         Item("fxFill", R"("Name": "Not A Camera")") + "," +
                                         Item("fxSequence", R"("Name": "Nest")")));
    auto& camera = dynamic_cast<fxCamera&>(*outer->FindEffectByName("Main Camera"));
    auto& nest = dynamic_cast<fxSequence&>(*outer->FindEffectByName("Nest"));
    fxCameraReference* found = AddReference(nest, "Main Camera");
    fxCameraReference* stopped = AddReference(nest, "Not A Camera");
    fxCameraReference* missing = AddReference(nest, "Nobody");
    // The references were added after the outer timeline was loaded, so their states are set here,
    // and that is when they search for their cameras.
    nest.nested.SetAllEffectStates(1);
    EXPECT_EQ(found->camera.Get(), &camera) << "found in the timeline holding the nested one";
    EXPECT_EQ(stopped->camera.Get(), nullptr) << "the first effect of that Name ends the search";
    EXPECT_EQ(missing->camera.Get(), nullptr);

    camera.projection = glm::ortho(-2.0f, 2.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    camera.view = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, -5.0f));
    camera.CamFov = 90.0f;
    RenderBuffer buffer;
    buffer.Create("Seen", 32, 32, 0, 0x3);
    // A model matrix other than the identity, so that the mvp check below fails if the buffer's
    // own model is left out of the product.
    buffer.camera.model = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    RenderBuffer::Bind(&buffer);
    const glm::mat4 ownProjection = buffer.camera.projection;
    // Runs before the reference that found its camera, while the buffer still holds its own
    // projection to compare with.
    stopped->OnUpdate();
    EXPECT_EQ(buffer.camera.projection, ownProjection) << "nothing applied without a camera";
    found->OnUpdate();
    EXPECT_EQ(buffer.camera.projection, camera.projection);
    EXPECT_EQ(buffer.camera.view, camera.view);
    EXPECT_EQ(buffer.camera.mvp, camera.projection * camera.view * buffer.camera.model);
    // CamFov is in degrees and the buffer's field of view in radians: 90 degrees is pi / 2, about
    // 1.5708.
    EXPECT_NEAR(buffer.camera.fieldOfView, 1.5707964f, 1e-6f);
    // The view moves the world by (1, 0, -5), so its inverse puts the eye at (-1, 0, 5).
    EXPECT_NEAR(buffer.camera.position.x, -1.0f, 1e-5f) << "the eye extracted from the view";
    EXPECT_NEAR(buffer.camera.position.z, 5.0f, 1e-5f);
    EXPECT_NEAR(camera.cameraTransform.matrix[3][2], 5.0f, 1e-5f) << "the camera's transform is camera to world";

    // A camera that only updates outside nested timelines applies nothing from inside one.
    auto local = MakeEffect<fxCamera>(R"({"Class": "fxCamera"})");
    local->LocalUpdate = 1;
    // Unlike the view already in the buffer, so the check below would notice if this camera were
    // applied.
    local->view = glm::mat4(2.0f);
    fxCamera* nestedCamera = local.get();
    nest.nested.AddEffect(std::move(local));
    nestedCamera->ApplyToRenderBuffer();
    EXPECT_EQ(buffer.camera.view, camera.view);
    // The buffer is a local of this test, so it must not stay bound when it goes out of scope.
    RenderBuffer::Bind(nullptr);
}

// Whatever links to a buffer effect or a camera reads none once the effect is gone.
TEST_F(BufferEffectGl, LinksToDestroyedBufferEffectsAndCamerasReadNone) {
    auto sequence = PlayedSequence(Timeline(Item("fxBufferDisplay", R"("Name": "Target")") + "," +
                                            Item("fxCamera", R"("Name": "Main Camera")")));
    // Made outside the timeline, so that clearing the timeline destroys their partners but not
    // these two effects.
    auto bufferDefault = MakeEffect<fxBufferDefault>(R"({"Class": "fxBufferDefault", "Properties": {
        "FxBufferDisplay": "Target"}})");
    auto reference = MakeEffect<fxCameraReference>(R"({"Class": "fxCameraReference", "Properties": {
        "FxCamera": "Main Camera"}})");
    for (fxBase* effect : {static_cast<fxBase*>(bufferDefault.get()), static_cast<fxBase*>(reference.get())}) {
        // The search needs a timeline to look in, so the pointer is set before the state change
        // that starts the search.
        effect->sequence = sequence.get();
        effect->SetState(1);
    }
    ASSERT_NE(bufferDefault->partner.Get(), nullptr);
    ASSERT_NE(reference->camera.Get(), nullptr);
    Texture texture;
    texture.params.referenceName = "Target";
    texture.Resolve(sequence.get());
    ASSERT_NE(texture.GetBufferLink(), nullptr);
    RenderBuffer later;
    later.Create("Later", 32, 32, 0, 0x3);
    PlayFrame(*sequence, 0.0f); // "Target" current
    // Begun while "Target" is current, so "Target" becomes its previous buffer, the fourth link
    // that the clear must empty.
    later.BeginRender(RenderBufferSettings{}, 1.0f);
    ASSERT_NE(later.previous.Get(), nullptr);

    // Destroys the display effect and the camera while the four links still point to them or to
    // the buffer.
    sequence->Clear();
    EXPECT_EQ(bufferDefault->partner.Get(), nullptr);
    EXPECT_EQ(reference->camera.Get(), nullptr);
    EXPECT_EQ(texture.GetBufferLink(), nullptr);
    EXPECT_EQ(texture.GetGLTexture(nullptr, false), 0u);
    EXPECT_EQ(later.previous.Get(), nullptr);
    // Inert now: mode 0 binds "Default", the reference applies nothing.
    bufferDefault->OnUpdate();
    EXPECT_EQ(RenderBuffer::Current, &RenderBuffer::Default);
    reference->OnUpdate();
    EndFrame();
    // The Sequence object itself outlives its Clear, so the pointer is still valid for the change
    // to state 0 and is dropped afterwards.
    for (fxBase* effect : {static_cast<fxBase*>(bufferDefault.get()), static_cast<fxBase*>(reference.get())}) {
        effect->SetState(0);
        effect->sequence = nullptr;
    }
}
