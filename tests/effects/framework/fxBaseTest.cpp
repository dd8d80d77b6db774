/*
 * Exercises fxBase through small helpers: an effect with one field per kind of value supplies
 * attribute paths, a recording effect notes each operation with the state it saw, and a linear
 * driver yields values that can be worked out by hand. A fake timeline answers lookups from a
 * plain list. Recorder, driver and timeline can write to one shared log, so a single comparison
 * settles their relative order. Effects hold their timeline, item and log without owning them, so
 * each test keeps those objects itself.
 */
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxClass.h"

#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/effects/framework/NamedEntry.h"
#include "nimbar/effects/framework/VideoClip.h"
#include "nimbar/core/rvTransform2D.h"
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/render/texture/Texture.h"
#include "support/ScopedTickRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Type = FxAttributeType;
using CallLog = std::vector<std::string>;

// An effect class with a field of every kind of value, declared the way
// effect classes declare theirs.
class fxFieldsTest : public FxClass<fxFieldsTest, fxBase> {
public:
    static constexpr const char* kClassName = "fxFieldsTest";
    using FxClass::FxClass;

    // Ties each path to a field through a member pointer, so a node can reach that field in
    // whichever effect is passed to it later. A compound type brings a subtree: Transform gives
    // Transform.Pos.x and Placement gives Placement.Rot. The tests look these paths up as text, so
    // a rename here has to be made there too.
    static void DeclareOwnAttributes(FxClassInfo& info, const fxFieldsTest& sample) {
        info.AddAttribute(Type::Int, "Count", sample, &fxFieldsTest::count);
        info.AddAttribute(Type::Transform3D, "Transform", sample, &fxFieldsTest::transform3d);
        info.AddAttribute(Type::Transform2D, "Placement", sample, &fxFieldsTest::transform2d);
        info.AddAttribute(Type::Texture, "Tex", sample, &fxFieldsTest::texture);
        info.AddAttribute(Type::ColorScaled, "Tint", sample, &fxFieldsTest::tint);
        info.AddAttribute(Type::NamedEntry, "Entry", sample, &fxFieldsTest::entry);
        // Takes the element array together with the field holding the live count. Clips.size
        // addresses clipCount itself, and element nodes reach past the count: Clips[3].Enabled can
        // be written while clipCount is 3.
        info.AddAttributeArray("Clips", Type::VideoClip, sample, &fxFieldsTest::clips, &fxFieldsTest::clipCount);
    }

    int32_t count = 0;
    rvTransform3D transform3d;
    rvTransform2D transform2d;
    Texture texture;
    glm::vec4 tint{0.0f};
    NamedEntry entry;
    VideoClip clips[4];
    int32_t clipCount = 1;
};

// Goes through the factory in the record, so that path is exercised as well. The factory returns a
// base class pointer; the downcast holds because the record is fxFieldsTest's own, and release
// passes ownership to the new unique_ptr.
std::unique_ptr<fxFieldsTest> MakeFieldsEffect() {
    FxClassInfo* info = fxFieldsTest::DeclareAttributes();
    return std::unique_ptr<fxFieldsTest>(static_cast<fxFieldsTest*>(info->factory(info).release()));
}

// Notes every operation with the state it was called in.
class fxRecording : public fxBase {
public:
    // Uses fxBase's record rather than declaring one, so fxBase's paths are what Attribute finds
    // here. The log is a reference and must outlive the effect; tests declare it first.
    explicit fxRecording(CallLog& log_) : fxBase(fxBase::DeclareAttributes()), log(log_) {}
    void OnStartDemo() override { Note("OnStartDemo"); }
    void OnKillDemo() override { Note("OnKillDemo"); }
    void OnLoad() override { Note("OnLoad"); }
    void OnUnload() override { Note("OnUnload"); }
    void OnPlay() override { Note("OnPlay"); }
    void OnStop() override { Note("OnStop"); }
    // Reads the state at the moment of the call, which shows when SetState changes it. On the way
    // up OnStartDemo@0 and OnLoad@1 are noted before the new state is set, but OnPlay@3 after it.
    // On the way down OnStop@3, OnUnload@2 and OnKillDemo@1 see the state being left.
    void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(state)); }
    CallLog& log;
};

// offset + slope x t, noting each evaluation when given a log.
class LinearDriver : public NoneDriver {
public:
    LinearDriver(fxBase* effect, FxAttribute* attribute, float offset_, float slope_, CallLog* log_ = nullptr)
        : NoneDriver(effect, attribute), offset(offset_), slope(slope_), log(log_) {}
    bool Evaluate(float t, float& value) override {
        if (log) log->push_back("Evaluate");
        value = offset + slope * t;
        return true;
    }
    float offset, slope;
    CallLog* log;
};

class FakeTimeline : public EffectTimeline {
public:
    float GetTime() const override { return 0.0f; }
    fxBase* GetOwner() const override { return nullptr; }
    // Fails the test if a lookup asks for a class or for parent timelines: viewport names are
    // resolved in the effect's own timeline. The note comes before the search, so a name that
    // isn't found is logged too. With duplicate names the first in the list wins.
    fxBase* FindEffect(const char* name, const char* className, bool searchParents) const override {
        EXPECT_EQ(className, nullptr);
        EXPECT_FALSE(searchParents);
        if (log) log->push_back(std::string("FindEffect ") + name);
        for (fxBase* effect : effects)
            if (effect->Name == name) return effect;
        return nullptr;
    }
    std::vector<fxBase*> effects;
    CallLog* log = nullptr;
};

// Searches from the effect's own record, so for an effect with per-instance attributes the result
// is a node of its private copy, not of the shared tree.
FxAttribute& Attribute(const fxBase& effect, const std::string& name) {
    FxAttribute* node = effect.classInfo->FindAttribute(name);
    EXPECT_NE(node, nullptr) << name;
    return *node;
}

} // namespace

TEST(fxBase, NewEffectsStartFromTheDefaultsOfTheirRecord) {
    fxBase effect(fxBase::DeclareAttributes());
    EXPECT_EQ(effect.state, 0);
    EXPECT_EQ(effect.Name, "fxBase");
    EXPECT_EQ(effect.classInfo, fxBase::GetClassInfo());
    EXPECT_EQ(effect.RectIn, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(effect.RectOut, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(effect.inputViewport.x1, 1.0f);
    EXPECT_EQ(effect.outputViewport.y1, 1.0f);
    EXPECT_EQ(effect.ScaleIn, 1.0f);
    EXPECT_EQ(effect.pendingSeek, -1);
    EXPECT_TRUE(effect.Enabled);
    EXPECT_FALSE(effect.ReInit);
    EXPECT_EQ(effect.ReInitAction, &fxBase::RequestReInit);
    EXPECT_EQ(MakeFieldsEffect()->Name, "fxFieldsTest");
}

TEST(fxBase, DeclaresItsAttributesOnlyOnTheFirstCall) {
    FxClassInfo* info = fxBase::DeclareAttributes();
    const size_t count = info->attributes.size();
    EXPECT_EQ(fxBase::DeclareAttributes(), info);
    EXPECT_EQ(info->attributes.size(), count);

    std::vector<std::string> names;
    // The list holds top-level nodes in the order of their declaration. Components such as
    // Viewport/RectIn.w are reached through FindAttribute but are no entries of their own.
    for (const auto& node : info->attributes) names.push_back(node->fullName);
    EXPECT_EQ(names, (std::vector<std::string>{"ReInit", "Name", "FadeIn", "FadeOut", "Enabled", "Viewport/FxIn",
                                               "Viewport/RectIn", "Viewport/OffsetIn", "Viewport/ScaleIn",
                                               "Viewport/StencilIn", "Viewport/FxOut", "Viewport/RectOut",
                                               "Viewport/OffsetOut", "Viewport/ScaleOut", "Viewport/Debug"}));
    EXPECT_EQ(info->className, "fxBase");
    EXPECT_EQ(info->group, "_HIDDEN_");
    EXPECT_EQ(info->parent, nullptr);
    EXPECT_EQ(info->attributes[0]->tooltip, "ReInit : Force call kill then Init");
    EXPECT_EQ(info->FindAttribute("Viewport/OffsetOut.y")->min.f, -0.5f);
    EXPECT_EQ(info->FindAttribute("Viewport/RectIn.w")->max.f, 1.0f);
    EXPECT_EQ(info->FindAttribute("Viewport/Debug")->enumCount, 3);
    EXPECT_STREQ(info->FindAttribute("Viewport/Debug")->enumTable[2], "ViewportOut");
}

// A driver value is a float whatever the field's type, so the store has to convert: 45 must reach
// an integer and 0 a bool. Each case writes by path and reads the C++ field directly, so a node
// that addresses the wrong place is caught.
TEST(fxBase, WritesThroughTheAttributeTreeLandInTheirFields) {
    auto effect = MakeFieldsEffect();
    struct Case {
        const char* name;
        float value;
        std::function<float(const fxFieldsTest&)> field;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"FadeIn", 45, [](const fxFieldsTest& e) { return float(e.FadeIn); }},
             {"FadeOut", 46, [](const fxFieldsTest& e) { return float(e.FadeOut); }},
             {"Enabled", 0, [](const fxFieldsTest& e) { return float(e.Enabled); }},
             {"Viewport/RectIn.z", 0.25f, [](const fxFieldsTest& e) { return e.RectIn.z; }},
             {"Viewport/RectOut.x", 0.5f, [](const fxFieldsTest& e) { return e.RectOut.x; }},
             {"Viewport/OffsetIn.x", 0.125f, [](const fxFieldsTest& e) { return e.OffsetIn.x; }},
             {"Viewport/OffsetOut.y", -0.25f, [](const fxFieldsTest& e) { return e.OffsetOut.y; }},
             {"Viewport/ScaleIn", 0.75f, [](const fxFieldsTest& e) { return e.ScaleIn; }},
             {"Viewport/ScaleOut", 0.5f, [](const fxFieldsTest& e) { return e.ScaleOut; }},
             {"Viewport/StencilIn", 1, [](const fxFieldsTest& e) { return float(e.StencilIn); }},
             {"Viewport/Debug", 2, [](const fxFieldsTest& e) { return float(e.viewportDebug); }},
             {"Count", 7, [](const fxFieldsTest& e) { return float(e.count); }},
             {"Transform.Pos.x", 3, [](const fxFieldsTest& e) { return e.transform3d.position.x; }},
             {"Transform.Pivot.z", 4, [](const fxFieldsTest& e) { return e.transform3d.pivot.z; }},
             {"Transform.Rot.y", 5, [](const fxFieldsTest& e) { return e.transform3d.rotation.y; }},
             {"Transform.Scale.z", 6, [](const fxFieldsTest& e) { return e.transform3d.scale.z; }},
             {"Placement.Pos.y", 7, [](const fxFieldsTest& e) { return e.transform2d.position.y; }},
             {"Placement.Pivot.x", 8, [](const fxFieldsTest& e) { return e.transform2d.pivot.x; }},
             {"Placement.Rot", 9, [](const fxFieldsTest& e) { return e.transform2d.rotation; }},
             {"Placement.Scale.y", 10, [](const fxFieldsTest& e) { return e.transform2d.scale.y; }},
             {"Tex.TexFilter", 4, [](const fxFieldsTest& e) { return float(e.texture.params.filter); }},
             {"Tex.TexWrapU", 0, [](const fxFieldsTest& e) { return float(e.texture.params.wrapU); }},
             {"Tex.TexWrapV", 1, [](const fxFieldsTest& e) { return float(e.texture.params.wrapV); }},
             {"Tex.Uv.w", 11, [](const fxFieldsTest& e) { return e.texture.uv.w; }},
             {"Tex.Mat.x", 12, [](const fxFieldsTest& e) { return e.texture.mat.x; }},
             {"Tint.s", 13, [](const fxFieldsTest& e) { return e.tint.w; }},
             {"Entry.Speed", 14, [](const fxFieldsTest& e) { return e.entry.Speed; }},
             {"Entry.Highlight", 1, [](const fxFieldsTest& e) { return float(e.entry.Highlight); }},
             {"Entry.b", 15, [](const fxFieldsTest& e) { return e.entry.b; }},
             {"Clips.size", 3, [](const fxFieldsTest& e) { return float(e.clipCount); }},
             {"Clips[2].StartFrame", 16, [](const fxFieldsTest& e) { return float(e.clips[2].StartFrame); }},
             {"Clips[3].Enabled", 0, [](const fxFieldsTest& e) { return float(e.clips[3].Enabled); }}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Attribute(*effect, c.name).StoreDriverValue(effect.get(), c.value));
        EXPECT_EQ(c.field(*effect), c.value);
    }

    struct TextCase {
        const char* name;
        // Returns a reference, and the lambdas below spell out that type. Left to deduction they
        // would return a copy, and the reference would refer to a temporary that is already gone.
        std::function<const std::string&(const fxFieldsTest&)> field;
    };
    for (const TextCase& c : std::initializer_list<TextCase>{
             {"Name", [](const fxFieldsTest& e) -> const std::string& { return e.Name; }},
             {"Viewport/FxOut", [](const fxFieldsTest& e) -> const std::string& { return e.FxOut; }},
             {"Tex.TexFile", [](const fxFieldsTest& e) -> const std::string& { return e.texture.params.fileName; }},
             {"Tex.TexRef", [](const fxFieldsTest& e) -> const std::string& { return e.texture.params.referenceName; }},
             {"Entry.Name", [](const fxFieldsTest& e) -> const std::string& { return e.entry.Name; }},
             {"Clips[1].File", [](const fxFieldsTest& e) -> const std::string& { return e.clips[1].File; }}}) {
        SCOPED_TRACE(c.name);
        // The path doubles as the text, so each case stores a different string, and one that lands
        // in another text field can't be mistaken for the right one.
        ASSERT_TRUE(Attribute(*effect, c.name).StoreDriverText(effect.get(), c.name));
        EXPECT_EQ(c.field(*effect), c.name);
    }
}

TEST(fxBase, TheReInitButtonRunsItsActionOnTheEffect) {
    fxBase effect(fxBase::DeclareAttributes());
    const FxButtonAction action = Attribute(effect, "ReInit").ValueIn<FxButtonAction>(&effect);
    action(&effect);
    EXPECT_TRUE(effect.ReInit);
}

TEST(fxBase, AnArraySizeIsClampedToItsRangeWhenWritten) {
    auto effect = MakeFieldsEffect();
    const FxAttribute& size = Attribute(*effect, "Clips.size");
    struct Case {
        float value;
        int32_t stored;
    };
    // 2 fits and is kept, 99 drops to the capacity of 4 and -3 rises to 0. NaN and 1e20 can't be
    // held by an int32_t, and both become 0: a positive value that is far too large does not end
    // up at 4.
    for (const Case& c : std::initializer_list<Case>{{2, 2},
                                                     {99, 4},
                                                     {-3, 0},
                                                     {std::numeric_limits<float>::quiet_NaN(), 0},
                                                     {1e20f, 0}}) {
        SCOPED_TRACE(c.value);
        size.StoreDriverValue(effect.get(), c.value);
        EXPECT_EQ(effect->clipCount, c.stored);
    }
    size.StoreInt(effect.get(), 1000);
    EXPECT_EQ(effect->clipCount, 4);

    // Other Int ranges are editor hints only.
    FxAttribute& count = Attribute(*effect, "Count");
    count.SetIntRange(0, 10);
    count.StoreInt(effect.get(), 1000);
    EXPECT_EQ(effect->count, 1000);
}

// The shared log also fixes the steps between the operations. Viewport names are resolved after
// OnStartDemo and before OnLoad, and drivers run after OnLoad and before OnPlay, so OnPlay already
// sees driven values. ScaleOut starts at 0 and the driver gives a constant 0.5, whatever the time.
TEST(fxBase, SteppingUpRunsEachOperationOnceInOrder) {
    CallLog log;
    fxRecording effect(log);
    FakeTimeline timeline;
    timeline.log = &log;
    effect.sequence = &timeline;
    // FxOut stays empty, and the single FindEffect entry in the log shows that an empty name isn't
    // looked up.
    effect.FxIn = "Other";
    effect.ScaleOut = 0.0f;
    effect.AddDriver(std::make_unique<LinearDriver>(&effect, &Attribute(effect, "Viewport/ScaleOut"), 0.5f, 0.0f, &log));
    effect.AddDriver(std::make_unique<LinearDriver>(&effect, nullptr, 0.5f, 0.0f, &log)); // drives nothing

    EXPECT_EQ(effect.SetState(3), 3);
    // One Evaluate for two drivers: the one without an attribute is passed over before it is
    // evaluated.
    EXPECT_EQ(log, (CallLog{"OnStartDemo@0", "FindEffect Other", "OnLoad@1", "Evaluate", "OnPlay@3"}));
    EXPECT_EQ(effect.ScaleOut, 0.5f);
}

TEST(fxBase, SteppingDownRunsStopUnloadKillInOrder) {
    CallLog log;
    fxRecording effect(log);
    effect.SetState(3);
    log.clear();
    EXPECT_EQ(effect.SetState(0), 0);
    EXPECT_EQ(log, (CallLog{"OnStop@3", "OnUnload@2", "OnKillDemo@1"}));

    log.clear();
    // Partial walks: 0 to 2 ends before OnPlay, asking for the current state 2 runs nothing, and 2
    // to 1 runs OnUnload alone.
    effect.SetState(2);
    EXPECT_EQ(effect.SetState(2), 2);
    EXPECT_EQ(effect.SetState(1), 1);
    EXPECT_EQ(log, (CallLog{"OnStartDemo@0", "OnLoad@1", "OnUnload@2"}));
}

TEST(fxBase, SetStateStaysWithinTheFourStates) {
    CallLog log;
    fxRecording effect(log);
    EXPECT_EQ(effect.SetState(7), 3);
    EXPECT_EQ(effect.SetState(-5), 0);
    log.clear();
    effect.state = -1; // as while under construction
    // A negative current state blocks the walk: no operation runs, the state stays -1 and -1 is
    // returned.
    EXPECT_EQ(effect.SetState(3), -1);
    EXPECT_TRUE(log.empty());
    effect.state = 0;
}

// Start sets the clock to how far timeline 0 lies inside the item. An item starting at tick -120
// has been running for 120 / 60 = 2 s by then. One that starts at 0 or later, or no item at all,
// gives 0. The 9 and 1 set beforehand are leftovers that Start must overwrite.
TEST(fxBase, StartPlacesTheClockByTheItemStart) {
    ScopedTickRate rate(60.0f);
    struct Case {
        bool hasItem;
        int32_t frameStart;
        float localTime;
    };
    for (const Case& c : std::initializer_list<Case>{{true, 120, 0.0f}, {true, -120, 2.0f}, {true, 0, 0.0f}, {false, 0, 0.0f}}) {
        SCOPED_TRACE(c.frameStart);
        fxBase effect(fxBase::DeclareAttributes());
        SequenceItem item;
        item.FrameStart = c.frameStart;
        item.FrameEnd = c.frameStart + 600;
        if (c.hasItem) effect.item = &item;
        effect.localTime = effect.previousTime = 9.0f;
        effect.step = effect.requestedStep = 1.0f;
        effect.Start();
        EXPECT_EQ(effect.state, 3);
        EXPECT_EQ(effect.localTime, c.localTime);
        EXPECT_EQ(effect.previousTime, c.localTime);
        EXPECT_EQ(effect.step, 0.0f);
        EXPECT_EQ(effect.requestedStep, 0.0f);
        // -0.0 compares equal to 0.0, so the checks above would let it through. Negating a start
        // of 0 as a float is one way to produce it.
        EXPECT_FALSE(std::signbit(effect.localTime));
    }
}

// The clock has to be placed before the drivers run. At 1.5 s the driver yields 0 + 2 x 1.5 = 3;
// evaluated at time 0 it would store 0 in Count.
TEST(fxBase, StartAppliesDriversAtTheNewLocalTime) {
    ScopedTickRate rate(60.0f);
    auto effect = MakeFieldsEffect();
    SequenceItem item;
    item.FrameStart = -90; // 1.5 s before the timeline's 0
    effect->item = &item;
    effect->AddDriver(std::make_unique<LinearDriver>(effect.get(), &Attribute(*effect, "Count"), 0.0f, 2.0f));
    effect->Start();
    EXPECT_EQ(effect->count, 3);
}

// The state is remembered before the descent. An effect in state 2 comes back to 2, so neither
// OnStop nor OnPlay appears in the log.
TEST(fxBase, ReInitGoesDownToZeroAndBackToTheStateItLeft) {
    CallLog log;
    fxRecording effect(log);
    effect.SetState(2);
    log.clear();
    effect.ProcessReInit();
    EXPECT_TRUE(log.empty()); // nothing requested

    // The first call reads the function pointer out of the effect, the second runs it. That raises
    // the flag; the walk itself waits for ProcessReInit.
    Attribute(effect, "ReInit").ValueIn<FxButtonAction>(&effect)(&effect);
    effect.ProcessReInit();
    EXPECT_EQ(log, (CallLog{"OnUnload@2", "OnKillDemo@1", "OnStartDemo@0", "OnLoad@1"}));
    EXPECT_EQ(effect.state, 2);
    EXPECT_FALSE(effect.ReInit);
}

TEST(fxBase, FadeRampsInFromTheStartAndOutBeforeTheEnd) {
    ScopedTickRate rate(60.0f);
    struct Case {
        int32_t fadeIn, fadeOut;
        bool hasItem;
        int32_t frameStart, frameEnd;
        float t, fade;
    };
    // Fades are in ticks, t in seconds. FadeIn 30 lasts 0.5 s, so t = 0.25 gives 0.5. Item 0 to
    // 599 counts both ends and lasts 600 / 60 = 10 s; FadeOut 60 covers its last second, so 9.5
    // gives 0.5 and times past the end give 0. Item 300 to 359 lasts 1 s, so 0.75 leaves 0.25.
    // Negative lengths mean no fade, and without an item there is no end to fade towards.
    for (const Case& c : std::initializer_list<Case>{{30, 0, true, 0, 599, 0.25f, 0.5f},
                                                     {30, 0, true, 0, 599, 0.0f, 0.0f},
                                                     {30, 0, true, 0, 599, 0.5f, 1.0f},
                                                     {0, 60, true, 0, 599, 9.0f, 1.0f},
                                                     {0, 60, true, 0, 599, 9.5f, 0.5f},
                                                     {0, 60, true, 0, 599, 10.0f, 0.0f},
                                                     {0, 60, true, 0, 599, 12.0f, 0.0f},
                                                     {0, 60, true, 300, 359, 0.75f, 0.25f},
                                                     {-30, 0, true, 0, 599, 0.0f, 1.0f},
                                                     {0, -60, true, 0, 599, 9.9f, 1.0f},
                                                     {0, 60, false, 0, 0, 9.5f, 1.0f},
                                                     {0, 60, true, INT32_MIN, INT32_MAX, 1.0f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.fadeIn << " " << c.fadeOut << " t=" << c.t);
        fxBase effect(fxBase::DeclareAttributes());
        SequenceItem item;
        // In the last case the length is 2^32 ticks, too many for an int32_t. It has to be worked
        // out in a wider type, or the item would seem to have ended already.
        item.FrameStart = c.frameStart;
        item.FrameEnd = c.frameEnd;
        if (c.hasItem) effect.item = &item;
        effect.FadeIn = c.fadeIn;
        effect.FadeOut = c.fadeOut;
        effect.localTime = c.t;
        EXPECT_FLOAT_EQ(effect.GetFade(), c.fade);
    }
}

// GetRootTime climbs from an effect to its timeline, then to the effect owning that timeline,
// until there is no owner. From inner the way is nested, player, root, ending at 7.5; inner's own
// 1.0 is passed over. An effect without a timeline answers with its local time.
TEST(fxBase, RootTimeIsTheOutermostTimelinesTime) {
    FxClassInfo* info = fxBase::DeclareAttributes();
    Sequence root(1);
    root.time = 7.5f;
    Sequence nested(0);
    fxBase player(info); // plays `nested` inside `root`
    player.sequence = &root;
    nested.owner = &player;
    fxBase inner(info);
    inner.sequence = &nested;
    inner.localTime = 1.0f;
    EXPECT_EQ(inner.GetRootTime(), 7.5f);
    EXPECT_EQ(player.GetRootTime(), 7.5f);

    fxBase alone(info);
    alone.localTime = 3.25f;
    EXPECT_EQ(alone.GetRootTime(), 3.25f);
}

// The rejected names are prefixes, an extension, another letter case and an empty text, so a
// comparison by prefix or one that ignores case would fail here.
TEST(fxBase, IsKindOfComparesWholeClassNamesAlongTheChain) {
    auto effect = MakeFieldsEffect();
    EXPECT_TRUE(effect->IsKindOf("fxFieldsTest"));
    EXPECT_TRUE(effect->IsKindOf("fxBase"));
    for (const char* other : {"fxBas", "fxBase2", "FXBASE", "", "fxFields"}) EXPECT_FALSE(effect->IsKindOf(other)) << other;
}

// Evaluating at 2 s moves the clock there for the moment, lets the driver write 10 x 2 = 20 into
// Pos.x, recomposes the scene and sets the local time back to 1.
TEST(fxBase, EvaluateSceneAtAppliesDriversThereAndRestoresTheLocalTime) {
    auto effect = MakeFieldsEffect();
    SceneNode root;
    root.AddChild();
    root.SetTransformSource(&effect->transform3d);
    effect->sceneRoot = &root;
    effect->AddDriver(std::make_unique<LinearDriver>(effect.get(), &Attribute(*effect, "Transform.Pos.x"), 0.0f, 10.0f));
    effect->localTime = 1.0f;

    EXPECT_EQ(effect->EvaluateSceneAt(2.0f), &root);
    EXPECT_EQ(effect->localTime, 1.0f);
    EXPECT_EQ(effect->transform3d.position.x, 20.0f); // drivers' values stay
    // glm stores columns, so this is the x translation. It is 20 because the matrix is composed
    // after the drivers have run.
    EXPECT_EQ(effect->transform3d.matrix[3][0], 20.0f);

    // A negative time, NaN and the time the effect is already at skip the drivers; applying them
    // would turn the 0 into -10, NaN or 10. The scene root is returned all the same.
    for (float t : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f}) {
        SCOPED_TRACE(t);
        effect->transform3d.position.x = 0.0f;
        EXPECT_EQ(effect->EvaluateSceneAt(t), &root);
        EXPECT_EQ(effect->transform3d.position.x, 0.0f);
    }

    effect->sceneRoot = nullptr;
    EXPECT_EQ(effect->EvaluateSceneAt(2.0f), nullptr);
    EXPECT_EQ(effect->transform3d.position.x, 0.0f);
}

TEST(fxBase, FrameRoundTimeRoundsToWholeTicksAndNeverConvertsNaN) {
    ScopedTickRate rate(4.0f); // a quarter second per tick: halves are exact
    struct Case {
        float t, rounded;
    };
    // Time times rate gives ticks, rounded with halves away from zero: 0.625 x 4 = 2.5 becomes 3
    // ticks, or 0.75 s, and -2.5 becomes -3. 0.6 x 4 = 2.4 becomes 2, or 0.5 s. Times beyond the
    // int32_t range stop at its ends, since converting such a float to an integer is undefined in
    // C++.
    for (const Case& c : std::initializer_list<Case>{{0.625f, 0.75f},
                                                     {-0.625f, -0.75f},
                                                     {0.6f, 0.5f},
                                                     {0.0f, 0.0f},
                                                     {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                                     {1e30f, 2147483647.0f / 4.0f},
                                                     {INFINITY, 2147483647.0f / 4.0f},
                                                     {-1e30f, -2147483648.0f / 4.0f}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(fxBase::FrameRoundTime(c.t), c.rounded);
    }
}

TEST(fxBase, ViewportInputsNameAnEffectAndWhichOfItsViewports) {
    fxBase other(fxBase::DeclareAttributes());
    other.Name = "Other";
    FakeTimeline timeline;
    timeline.effects = {&other};
    struct Case {
        const char* fxIn;
        const char* fxOut;
        bool inFound, outFound;
        uint32_t sources;
    };
    fxBase effect(fxBase::DeclareAttributes());
    effect.sequence = &timeline;
    // In sources, bit 0 belongs to FxIn and bit 1 to FxOut; a set bit picks the other effect's
    // input viewport. A bare name and .out leave it clear, for the output. Other.in on both sides
    // gives 1 + 2 = 3. The ending .in.out counts as .in, while .IN is not recognised and nothing
    // is found.
    for (const Case& c : std::initializer_list<Case>{{"Other", "", true, false, 0},
                                                     {"Other.in", "", true, false, 1},
                                                     {"Other.out", "", true, false, 0},
                                                     {"", "Other.in", false, true, 2},
                                                     {"Other.in", "Other.in", true, true, 3},
                                                     {"Other.in.out", "Other.out", true, true, 1},
                                                     {"Other.IN", "Missing", false, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.fxIn << " / " << c.fxOut);
        // One effect serves all cases, so a resolve also has to clear what the one before found:
        // the last case expects two nulls after two hits.
        effect.FxIn = c.fxIn;
        effect.FxOut = c.fxOut;
        effect.ResolveViewportInputs();
        EXPECT_EQ(effect.FxInEffect, c.inFound ? &other : nullptr);
        EXPECT_EQ(effect.FxOutEffect, c.outFound ? &other : nullptr);
        EXPECT_EQ(effect.viewportSources, c.sources);
    }
    effect.sequence = nullptr;
    effect.FxIn = "Other";
    effect.ResolveViewportInputs();
    EXPECT_EQ(effect.FxInEffect, nullptr);
}

// The chain is base, a, b, c. An effect of a marked class gets private copies of the marked
// records, linked to one another, while the unmarked fxBase record at the top stays shared.
TEST(fxBase, PerInstanceEffectsOwnAndFreeTheirCopiesOfTheChain) {
    FxClassInfo* base = fxBase::DeclareAttributes();
    FxClassInfo a(base, "fxA", nullptr);
    FxClassInfo b(&a, "fxB", nullptr);
    FxClassInfo c(&b, "fxC", nullptr);
    {
        // The sample is gone before the first effect is built, so the nodes must keep a position
        // within an effect and not the address of the sample's field.
        const fxBase sample(base);
        a.AddAttribute(Type::Float, "A/Speed", sample, &fxBase::ScaleOut);
        c.AddAttribute(Type::Int, "C/Count", sample, &fxBase::FadeOut);
    }
    a.perInstanceAttributes = true;
    b.perInstanceAttributes = true;
    c.perInstanceAttributes = true;
    const FxAttribute* sharedSpeed = a.attributes[0].get();

    // The second round builds from the shared records after the first effect has freed its copies,
    // so damage done to them by the first would show.
    for (int round = 0; round < 2; ++round) {
        auto effect = std::make_unique<fxBase>(&c);
        const FxClassInfo* copyC = effect->classInfo;
        ASSERT_TRUE(copyC->copy);
        ASSERT_TRUE(copyC->parent->copy);
        ASSERT_TRUE(copyC->parent->parent->copy);
        EXPECT_EQ(copyC->parent->parent->parent, base);
        EXPECT_EQ(effect->Name, "fxC");
        EXPECT_TRUE(effect->IsKindOf("fxB"));

        // The copies address the same fields as the shared trees.
        FxAttribute& speed = Attribute(*effect, "A/Speed");
        // Declared on a but found from the copy of c, so the lookup follows the copied parents.
        EXPECT_NE(&speed, sharedSpeed);
        speed.StoreDriverValue(effect.get(), 0.25f);
        Attribute(*effect, "C/Count").StoreDriverValue(effect.get(), 9.0f);
        EXPECT_EQ(effect->ScaleOut, 0.25f);
        EXPECT_EQ(effect->FadeOut, 9);
        effect->classInfo->AddAttribute(Type::Float, "Generated", 0);
    } // the sanitizer run checks that every copy is freed and nothing else is

    EXPECT_FALSE(a.copy || b.copy || c.copy);
    EXPECT_EQ(a.attributes[0].get(), sharedSpeed);
    EXPECT_EQ(c.FindAttribute("Generated"), nullptr);
}

TEST(fxBase, DestroyingAnEffectTellsTheTexturesShowingItFirst) {
    struct ShowingTexture : Texture {
        void OnDependencyReleased(Dependency* released) override {
            releasedEffect = released;
            // The callback has to come while the effect is intact, since a receiver may look at
            // it; called later, this line would read freed memory.
            stillListed = !released->GetDependents().empty(); // its memory is still there
        }
        Dependency* releasedEffect = nullptr;
        bool stillListed = false;
    };
    ShowingTexture texture;
    auto effect = std::make_unique<fxBase>(fxBase::DeclareAttributes());
    // Converted while the effect lives, because the Dependency part may lie at another address
    // than the effect. After the reset the pointer is compared, not followed.
    Dependency* effectPart = effect.get();
    texture.AddDependency(effect.get());

    effect.reset();
    EXPECT_EQ(texture.releasedEffect, effectPart);
    EXPECT_TRUE(texture.stillListed);
    EXPECT_TRUE(texture.GetDependencies().empty());
}

TEST(fxBase, DeleteDriversEmptiesTheListAndDriversWithoutValuesWriteNothing) {
    fxBase effect(fxBase::DeclareAttributes());
    effect.ScaleIn = 0.75f;
    effect.AddDriver(std::make_unique<NoneDriver>(&effect, &Attribute(effect, "Viewport/ScaleIn")));
    effect.ApplyDrivers();
    EXPECT_EQ(effect.ScaleIn, 0.75f);
    effect.DeleteDrivers();
    EXPECT_TRUE(effect.drivers.empty());
}
