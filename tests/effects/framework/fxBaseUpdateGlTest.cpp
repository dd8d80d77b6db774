/*
 * Runs ExternalUpdate on effects in state 3 with a real 64 x 64 render buffer bound, and checks
 * the order of its work: a requested ReInit, then the seek or step of the clock, the drivers, the
 * scene, and OnUpdate between its input and output viewports. An updating effect logs its
 * operations and runs a callback inside OnUpdate, where the tests read the GL state. A driver that
 * writes the time it was given shows whether and when drivers ran. Tick rate, dirty flag and bound
 * buffer are globals, which the fixture sets before each test.
 */
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxClass.h"

#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/ShaderContext.h"
#include "platform/Profiler.h"

#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using CallLog = std::vector<std::string>;

// An effect whose operations run test code and note themselves.
class fxUpdating : public FxClass<fxUpdating, fxBase> {
public:
    static constexpr const char* kClassName = "fxUpdating";
    explicit fxUpdating(FxClassInfo* info = DeclareAttributes()) : FxClass(info) {}

    static void DeclareOwnAttributes(FxClassInfo& info, const fxUpdating& sample) {
        info.AddAttribute(FxAttributeType::Float, "Value", sample, &fxUpdating::value);
    }

    void OnStartDemo() override { log.push_back("OnStartDemo"); }
    void OnKillDemo() override { log.push_back("OnKillDemo"); }
    void OnLoad() override { log.push_back("OnLoad"); }
    void OnUnload() override { log.push_back("OnUnload"); }
    void OnPlay() override { log.push_back("OnPlay"); }
    void OnStop() override { log.push_back("OnStop"); }
    // std::to_string prints six decimals, so a seek to tick 90 from 0.5 s reads "OnSeek 90
    // 1.500000 0.500000" in the expected logs.
    void OnSeek(int tick, float newTime, float oldTime) override {
        log.push_back("OnSeek " + std::to_string(tick) + " " + std::to_string(newTime) + " " +
                      std::to_string(oldTime));
    }
    void OnUpdate() override {
        log.push_back("OnUpdate");
        if (onUpdate) onUpdate();
    }

    float value = 0.0f;
    CallLog log;
    std::function<void()> onUpdate;
};

// Writes the local time it is evaluated at into its attribute and counts its applications.
class TimeDriver : public NoneDriver {
public:
    // Looks up Value, which fxUpdating declares, so it belongs on effects of that class.
    explicit TimeDriver(fxBase* effect) : NoneDriver(effect, effect->classInfo->FindAttribute("Value")) {}
    bool Evaluate(float t, float& out) override {
        ++evaluations;
        out = t;
        return true;
    }
    int evaluations = 0;
};

class FakeTimeline : public EffectTimeline {
public:
    float GetTime() const override { return time; }
    fxBase* GetOwner() const override { return nullptr; }
    // Ignores the class and the parent flag. The list borrows its effects and nothing takes them
    // off it, so those a lookup walks over must still be alive.
    fxBase* FindEffect(const char* name, const char*, bool) const override {
        for (fxBase* effect : effects)
            if (effect->Name == name) return effect;
        return nullptr;
    }
    std::vector<fxBase*> effects;
    float time = 0.0f;
};

void ExpectRect(const ViewportRect& got, const ViewportRect& expected) {
    EXPECT_NEAR(got.x0, expected.x0, 1e-6f);
    EXPECT_NEAR(got.y0, expected.y0, 1e-6f);
    EXPECT_NEAR(got.x1, expected.x1, 1e-6f);
    EXPECT_NEAR(got.y1, expected.y1, 1e-6f);
}

// A 64 x 64 render buffer, current while the test runs; effects playing on a
// 10-second item (ticks 0..599 at 60 ticks per second).
class fxBaseUpdateGl : public testing::Test {
protected:
    void SetUp() override {
        ticksPerSecond = 60.0f;
        driversDirty = false;
        buffer.Create("fxBaseUpdateGl", 64, 64, 0, 0x7); // the stencil tests need a stencil attachment
        RenderBuffer::Bind(&buffer);
    }
    void TearDown() override {
        driversDirty = false;
        buffer.Release();
        // Current could otherwise go on pointing at the fixture's buffer after the fixture is
        // destroyed.
        RenderBuffer::Current = nullptr;
        // The stencil passes leave their function and a write mask of 0 in force by design.
        glStencilFunc(GL_ALWAYS, 0, 0xFFu);
        glStencilMask(0xFFu);
    }

    // A playing effect with one TimeDriver, its log cleared.
    std::unique_ptr<fxUpdating> Playing(const std::string& name = "fxUpdating") {
        auto effect = std::make_unique<fxUpdating>();
        effect->Name = name;
        effect->item = &item;
        effect->sequence = &timeline;
        timeline.effects.push_back(effect.get());
        effect->AddDriver(std::make_unique<TimeDriver>(effect.get()));
        // SetState rather than Start, so the clock isn't placed by the item. The climb logs
        // operations and applies the driver once, which is why log and counter are cleared
        // afterwards; tests then count from zero. Fields read during the climb, such as FxIn, are
        // too late to set on the returned effect.
        effect->SetState(3);
        effect->log.clear();
        Driver(*effect).evaluations = 0;
        return effect;
    }
    // The cast holds for effects made by Playing, whose first driver is a TimeDriver.
    static TimeDriver& Driver(fxBase& effect) { return static_cast<TimeDriver&>(*effect.drivers[0]); }

    RenderBuffer buffer;
    ItemSpan item{0, 599};
    FakeTimeline timeline;
};

} // namespace

TEST_F(fxBaseUpdateGl, TheClockAdvancesByTheRequestedStepWithinTheItem) {
    struct Case {
        float start, step, expected;
    };
    // The item lasts 10 s, so 9.8 + 0.5 stops at 10 and 0.2 - 1 stops at 0. A NaN step sends the
    // clock to 0 instead of spreading into it. The step field keeps the request as given: 0.5,
    // although the clock moved by just 0.2.
    for (const Case& c : std::initializer_list<Case>{{1.0f, 0.5f, 1.5f},
                                                      {9.8f, 0.5f, 10.0f}, // (599 - 0 + 1) / 60
                                                      {0.2f, -1.0f, 0.0f},
                                                      {3.0f, 0.0f, 3.0f},
                                                      {3.0f, kNaN, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.step);
        auto effect = Playing();
        effect->localTime = c.start;
        effect->requestedStep = c.step;
        effect->ExternalUpdate();
        EXPECT_EQ(effect->localTime, c.expected);
        EXPECT_EQ(effect->previousTime, c.start);
        // NaN is unequal to itself, so that case needs isnan on both sides.
        EXPECT_TRUE(effect->step == c.step || (std::isnan(c.step) && std::isnan(effect->step)));
        // Drivers see the new time whenever the clock was asked to move (a NaN step included).
        EXPECT_EQ(Driver(*effect).evaluations, c.step == 0.0f ? 0 : 1);
        if (c.step != 0.0f) {
            EXPECT_EQ(effect->value, c.expected);
        }
    }
}

// Tick 90 lies at 90 / 60 = 1.5 s, and step becomes the distance jumped, 1.5 - 0.5 = 1. OnSeek
// hears both times before OnUpdate runs. pendingSeek returns to -1, or the next update would jump
// again.
TEST_F(fxBaseUpdateGl, ASeekJumpsToItsTickThenAppliesTheDrivers) {
    auto effect = Playing();
    effect->localTime = 0.5f;
    effect->pendingSeek = 90;
    effect->ExternalUpdate();
    EXPECT_EQ(effect->log, (CallLog{"OnSeek 90 1.500000 0.500000", "OnUpdate"}));
    EXPECT_EQ(effect->localTime, 1.5f);
    EXPECT_EQ(effect->step, 1.0f);
    EXPECT_EQ(effect->value, 1.5f);
    EXPECT_EQ(effect->pendingSeek, -1);

    // OnSeek hears the unclamped time; the clock stops at the item's end.
    effect->log.clear();
    effect->pendingSeek = 1200;
    effect->ExternalUpdate();
    EXPECT_EQ(effect->log.front(), "OnSeek 1200 20.000000 1.500000");
    EXPECT_EQ(effect->localTime, 10.0f);
}

TEST_F(fxBaseUpdateGl, DriversRunOnlyWhenSomethingMayHaveChanged) {
    struct Case {
        const char* what;
        float step;
        int32_t seek;
        bool dirty;
        uint32_t flags;
        bool applied;
    };
    // A seek to tick 60 with the clock at 1 s moves nothing, yet it applies the drivers. The last
    // case sets each flag except the one that matters. Value starts at -1, which no local time
    // here equals, so a skipped driver is seen in the field as well as in the counter.
    for (const Case& c : std::initializer_list<Case>{
             {"standing still", 0.0f, -1, false, 0, false},
             {"a step", 0.1f, -1, false, 0, true},
             {"a seek to where it is", 0.0f, 60, false, 0, true},
             {"drivers dirty", 0.0f, -1, true, 0, true},
             {"apply at every update", 0.0f, -1, false, fxBaseFlags_ApplyDriversEveryUpdate, true},
             {"other flags", 0.0f, -1, false, ~uint32_t(fxBaseFlags_ApplyDriversEveryUpdate), false},
         }) {
        SCOPED_TRACE(c.what);
        auto effect = Playing();
        effect->localTime = 1.0f;
        effect->value = -1.0f;
        effect->requestedStep = c.step;
        effect->pendingSeek = c.seek;
        effect->flags = c.flags;
        driversDirty = c.dirty;
        effect->ExternalUpdate();
        EXPECT_EQ(Driver(*effect).evaluations, c.applied ? 1 : 0);
        EXPECT_EQ(effect->value, c.applied ? effect->localTime : -1.0f);
        driversDirty = false;
    }
}

TEST_F(fxBaseUpdateGl, ADisabledEffectAdvancesAndDrivesButDrawsNothing) {
    auto effect = Playing();
    effect->Enabled = false;
    effect->RectIn = {0.5f, 0.0f, 1.0f, 1.0f};
    effect->StencilIn = true;
    // An odd viewport that none of the settings above would produce; finding it unchanged shows
    // that no viewport was applied at all.
    glViewport(3, 4, 5, 6);
    effect->requestedStep = 0.25f;
    effect->ExternalUpdate();
    EXPECT_EQ(effect->localTime, 0.25f);
    EXPECT_EQ(effect->value, 0.25f);
    EXPECT_TRUE(effect->log.empty());
    EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{3, 4, 5, 6}));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    ExpectRect(effect->inputViewport, {0.0f, 0.0f, 1.0f, 1.0f});
}

TEST_F(fxBaseUpdateGl, OnUpdateRunsAsTheCurrentEffectWithItsClockPublishedToShaders) {
    auto effect = Playing();
    timeline.time = 42.0f;
    effect->FadeIn = 60; // one second
    effect->localTime = 0.25f;
    effect->requestedStep = 0.25f;
    fxBase* seenEffect = nullptr;
    ShaderEffectClock seenClock{};
    // Both globals are null again after the update, so the clock is copied out while OnUpdate
    // runs. The ASSERT returns from the lambda, not from the test.
    effect->onUpdate = [&] {
        seenEffect = currentEffect;
        ASSERT_NE(ShaderContext::currentEffect, nullptr);
        seenClock = *ShaderContext::currentEffect;
    };
    // The clock reaches 0.25 + 0.25 = 0.5 s of a fade-in lasting 1 s, so the fade is 0.5. The
    // timeline has no owner, which makes its 42 both sequence and root time.
    effect->ExternalUpdate();
    EXPECT_EQ(seenEffect, effect.get());
    EXPECT_EQ(seenClock.localTime, 0.5f);
    EXPECT_EQ(seenClock.sequenceTime, 42.0f);
    EXPECT_EQ(seenClock.rootTime, 42.0f);
    EXPECT_EQ(seenClock.fade, 0.5f);
    EXPECT_EQ(currentEffect, nullptr);
    EXPECT_EQ(ShaderContext::currentEffect, nullptr);

    // Without a timeline the sequence time is the effect's own.
    effect->sequence = nullptr;
    // The requested step is still 0.25, so this update takes the clock to 0.75.
    effect->ExternalUpdate();
    EXPECT_EQ(seenClock.sequenceTime, 0.75f);
    EXPECT_EQ(seenClock.rootTime, 0.75f);
}

TEST_F(fxBaseUpdateGl, TheInputViewportPlacesShiftsAndScalesItsRectangle) {
    struct Case {
        const char* what;
        glm::vec4 rect;
        glm::vec2 offset;
        float scale;
        ViewportRect expected;
        std::array<GLint, 4> glViewport; // x, y from the bottom, width, height
    };
    // Offsets count in units of the rectangle's own size: 0.5 x a width of 0.5 shifts by 0.25,
    // from 0.5..1 to 0.75..1.25. The rectangle keeps its overhang, but the GL viewport is cut to
    // the buffer, 16 pixels instead of 32. Scaling works about the centre, so half size gives
    // 0.25..0.75. Rectangles count y from the top and GL from the bottom, so the top left quarter
    // starts at y = 32.
    for (const Case& c : std::initializer_list<Case>{
             {"defaults", {0, 0, 1, 1}, {0, 0}, 1.0f, {0, 0, 1, 1}, {0, 0, 64, 64}},
             {"right half", {0.5f, 0, 1, 1}, {0, 0}, 1.0f, {0.5f, 0, 1, 1}, {32, 0, 32, 64}},
             {"shifted half its width", {0.5f, 0, 1, 1}, {0.5f, 0}, 1.0f, {0.75f, 0, 1.25f, 1}, {48, 0, 16, 64}},
             {"half size", {0, 0, 1, 1}, {0, 0}, 0.5f, {0.25f, 0.25f, 0.75f, 0.75f}, {16, 16, 32, 32}},
             {"top left quarter", {0, 0, 0.5f, 0.5f}, {0, 0}, 1.0f, {0, 0, 0.5f, 0.5f}, {0, 32, 32, 32}},
         }) {
        SCOPED_TRACE(c.what);
        auto effect = Playing();
        effect->RectIn = c.rect;
        effect->OffsetIn = c.offset;
        effect->ScaleIn = c.scale;
        std::array<GLint, 4> during{};
        effect->onUpdate = [&] { during = GlViewport(); };
        RenderBuffer::Bind(&buffer);
        buffer.ApplyViewport(); // the whole buffer: within one frame a bind restores the last viewport
        effect->ExternalUpdate();
        ExpectRect(effect->inputViewport, c.expected);
        EXPECT_EQ(during, c.glViewport);
    }
}

TEST_F(fxBaseUpdateGl, FxInBasesTheInputViewportOnAnotherEffects) {
    auto source = Playing("Source");
    source->RectIn = {0.5f, 0.0f, 1.0f, 1.0f};  // input: right half
    source->RectOut = {0.0f, 0.5f, 1.0f, 1.0f}; // output: bottom half of that
    // The update computes these viewports, so it has to run before another effect builds on them.
    // RectOut lies within the input viewport: x stays 0.5..1 and y becomes 0.5..1.
    source->ExternalUpdate();
    ExpectRect(source->outputViewport, {0.5f, 0.5f, 1.0f, 1.0f});

    struct Case {
        const char* fxIn;
        glm::vec4 rect;
        ViewportRect expected;
    };
    // A bare name and .out start from the output viewport, .in from the input, and RectIn is laid
    // inside that base. In the fourth case x ends at 0.5 + 0.5 x 0.5 = 0.75.
    for (const Case& c : std::initializer_list<Case>{
             {"Source", {0, 0, 1, 1}, {0.5f, 0.5f, 1.0f, 1.0f}},
             {"Source.out", {0, 0, 1, 1}, {0.5f, 0.5f, 1.0f, 1.0f}},
             {"Source.in", {0, 0, 1, 1}, {0.5f, 0.0f, 1.0f, 1.0f}},
             {"Source.in", {0, 0, 0.5f, 1}, {0.5f, 0.0f, 0.75f, 1.0f}},
             {"Source.in", {1, 1, 1, 1}, {0.0f, 0.0f, 1.0f, 1.0f}}, // the whole buffer, whatever the base
             {"Nobody", {0, 0, 1, 1}, {0.0f, 0.0f, 1.0f, 1.0f}},
         }) {
        SCOPED_TRACE(c.fxIn);
        RenderBuffer::Bind(&buffer);
        // Built by hand because Playing climbs to state 3 before FxIn could be set.
        auto effect = std::make_unique<fxUpdating>();
        effect->item = &item;
        effect->sequence = &timeline;
        effect->FxIn = c.fxIn;
        effect->RectIn = c.rect;
        effect->SetState(3); // resolves FxIn on the way through state 1
        effect->ExternalUpdate();
        ExpectRect(effect->inputViewport, c.expected);
    }
}

TEST_F(fxBaseUpdateGl, TheOutputViewportIsWhatTheFollowingEffectsDrawInto) {
    auto effect = Playing();
    effect->RectIn = {0.5f, 0.0f, 1.0f, 1.0f};
    effect->RectOut = {0.0f, 0.0f, 0.0f, 0.0f}; // pass the input viewport on
    effect->ExternalUpdate();
    ExpectRect(effect->outputViewport, {0.5f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{32, 0, 32, 64}));

    // Without output settings the output is whatever OnUpdate left in force.
    auto drawer = Playing("Drawer");
    drawer->onUpdate = [] { glViewport(0, 0, 16, 16); };
    drawer->ExternalUpdate();
    // 16 of 64 pixels is 0.25. GL places them at the bottom, which counted from the top is y =
    // 0.75..1.
    ExpectRect(drawer->outputViewport, {0.0f, 0.75f, 0.25f, 1.0f});

    // FxOut takes another effect's viewport as the base: its input with ".in".
    auto follower = Playing("Follower");
    follower->FxOut = "fxUpdating.in";
    follower->RectOut = {0.0f, 0.0f, 0.5f, 1.0f};
    // Playing has already passed the point where names are resolved, so the new FxOut needs this
    // explicit call.
    follower->ResolveViewportInputs();
    follower->ExternalUpdate();
    // The base is the first effect's input, x = 0.5..1. Its left half is 0.5..0.75, or 16 pixels
    // from x = 32.
    ExpectRect(follower->outputViewport, {0.5f, 0.0f, 0.75f, 1.0f});
    EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{32, 0, 16, 64}));

    auto scaled = Playing("Scaled");
    scaled->OffsetOut = {0.0f, 0.25f};
    scaled->ScaleOut = 0.5f;
    RenderBuffer::Bind(&buffer);
    buffer.ApplyViewport();
    scaled->ExternalUpdate();
    // The shift moves the full rectangle's centre to y = 0.75, and halving about that centre gives
    // 0.5..1; x is halved about 0.5.
    ExpectRect(scaled->outputViewport, {0.25f, 0.5f, 0.75f, 1.0f});
}

TEST_F(fxBaseUpdateGl, StencilInTestsForTwoWhileOnUpdateRunsAndNeverWritesTheStencil) {
    auto effect = Playing();
    effect->StencilIn = true;
    // Starting from a full write mask shows that the 0 read during and after OnUpdate comes from
    // the update.
    glStencilMask(0xFF);
    struct State {
        bool enabled;
        GLint func, ref, valueMask, writeMask;
    } during{};
    effect->onUpdate = [&] {
        during = {glIsEnabled(GL_STENCIL_TEST) == GL_TRUE, GlInteger(GL_STENCIL_FUNC), GlInteger(GL_STENCIL_REF),
                  GlInteger(GL_STENCIL_VALUE_MASK), GlInteger(GL_STENCIL_WRITEMASK)};
    };
    effect->ExternalUpdate();
    EXPECT_TRUE(during.enabled);
    EXPECT_EQ(during.func, GL_EQUAL);
    EXPECT_EQ(during.ref, 2);
    EXPECT_EQ(during.valueMask, 0xFF);
    EXPECT_EQ(during.writeMask, 0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GlInteger(GL_STENCIL_WRITEMASK), 0);

    // An effect that turns StencilIn off while it draws still gets the test turned off.
    effect->onUpdate = [&] { effect->StencilIn = false; };
    effect->StencilIn = true;
    effect->ExternalUpdate();
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(fxBaseUpdateGl, AReInitRunsTheStatesDownAndUpBeforeTheClockMoves) {
    auto effect = Playing();
    effect->localTime = 4.0f;
    effect->ReInit = true;
    // This step is lost: the ReInit comes first, and climbing back to state 3 clears it, so the
    // clock stays at 0.
    effect->requestedStep = 0.5f;
    effect->ExternalUpdate();
    const CallLog expected = {"OnStop", "OnUnload", "OnKillDemo", "OnStartDemo", "OnLoad", "OnPlay", "OnUpdate"};
    EXPECT_EQ(effect->log, expected);
    EXPECT_FALSE(effect->ReInit);
    EXPECT_EQ(effect->state, 3);
    // Start put the clock back to the item's start and cleared the requested step.
    EXPECT_EQ(effect->localTime, 0.0f);
    EXPECT_EQ(effect->requestedStep, 0.0f);
}

TEST_F(fxBaseUpdateGl, TheSceneIsRecomposedBeforeOnUpdate) {
    auto effect = Playing();
    rvTransform3D transform;
    SceneNode root;
    root.SetTransformSource(&transform);
    effect->sceneRoot = &root;
    transform.position = {1.0f, 2.0f, 3.0f};
    glm::vec4 seen{0.0f};
    // matrix[3] holds the translation, so it matches the position set above if the scene was
    // composed before this call.
    effect->onUpdate = [&] { seen = transform.matrix[3]; };
    effect->ExternalUpdate();
    EXPECT_EQ(seen, glm::vec4(1.0f, 2.0f, 3.0f, 1.0f));
}

TEST_F(fxBaseUpdateGl, TheUpdateIsProfiledInItsThreeBlocks) {
    auto effect = Playing();
    effect->requestedStep = 0.1f;
    platform::ProfilerClear();
    effect->ExternalUpdate();
    std::vector<std::pair<std::string, uint32_t>> blocks;
    for (const platform::ProfileRecord& record : platform::ProfilerGetRecords())
        blocks.emplace_back(record.name, record.colour);
    // Records are kept as blocks close: inner blocks first.
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Apply Drivers", 0xff3f51b5}, {"fxUpdating", 0xff00bcd4}, {"fxBase::ExternalUpdate", 0xffffecb3}};
    EXPECT_EQ(blocks, expected);

    // With no step, seek or dirty flag the drivers are skipped, and a disabled effect runs no
    // OnUpdate. Neither opens its block, which leaves the outer one.
    effect->requestedStep = 0.0f;
    effect->Enabled = false;
    platform::ProfilerClear();
    effect->ExternalUpdate();
    ASSERT_EQ(platform::ProfilerGetRecords().size(), 1u);
    EXPECT_EQ(platform::ProfilerGetRecords()[0].name, "fxBase::ExternalUpdate");
}
