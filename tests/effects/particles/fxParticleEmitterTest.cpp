// The particle emitter effect without GL: its class, old names, bursts keyed
// on "Restart", the buttons keying the emitter from the camera, and the
// vector-scene source found in its own timeline.
#include "nimbar/effects/particles/fxParticleEmitter.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/core/Log.h"
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/effects/text/fxText.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/fxSequence.h"
#include "sequence/SequenceTestEffects.h"
#include "support/CountOf.h"
#include "support/ScopedRunMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// Plays the emitter by hand: a test sets localTime and step, calls OnUpdate and reads the particle
// count, where a burst shows as a jump of InitialCount. SetState(3) starts the item and
// SetState(2) stops it, while the replay cases also seek or simply move the time back. KeyEmitter
// and DelEmitter are checked through the key tracks they leave among the effect's drivers, with
// the camera supplied through the global RenderBuffer::Current. The source tests place emitters in
// timelines or destroy the source, then look at the scene node the particle system holds.
struct Emitter {
    explicit Emitter(const std::string& properties = "")
        : effect(MakeEffect(R"({"Class": "fxParticleEmitter", "Properties": {)" + properties + "}}")) {}
    // Goes through `effect` on each use, so an Emitter whose effect has been moved into a timeline
    // must not be dereferenced any more.
    fxParticleEmitter& operator*() const { return dynamic_cast<fxParticleEmitter&>(*effect); }
    fxParticleEmitter* operator->() const { return &**this; }
    std::unique_ptr<fxBase> effect;
};

// A camera-to-world matrix: right, up, backward (the view direction negated) and the eye.
glm::mat4 CameraToWorld(const glm::vec3& right, const glm::vec3& up, const glm::vec3& backward,
                        const glm::vec3& eye) {
    // glm takes columns. Directions carry w = 0 so that translation leaves them alone, and the eye
    // carries w = 1.
    return {glm::vec4(right, 0.0f), glm::vec4(up, 0.0f), glm::vec4(backward, 0.0f), glm::vec4(eye, 1.0f)};
}

// The current render buffer for one test, its camera given camera-to-world.
struct CurrentCamera {
    // View and inverse are set as a pair and the inverse is marked valid, so both describe the
    // same camera. Current then points into this object, which has to outlive each call that reads
    // the camera.
    explicit CurrentCamera(const glm::mat4& cameraToWorld) {
        buffer.camera.view = glm::inverse(cameraToWorld);
        buffer.camera.inverseView = cameraToWorld;
        buffer.camera.inverseViewValid = 1;
        RenderBuffer::Current = &buffer;
    }
    // Resets to null, not to an earlier buffer, so two of these must not be nested.
    ~CurrentCamera() { RenderBuffer::Current = nullptr; }
    RenderBuffer buffer;
};

// Null means either that no driver has this attribute or that the first one found is of another
// kind; callers that need to tell them apart look at `drivers` itself.
const KeyFrameDriver* TrackOf(const fxBase& effect, const char* name) {
    for (const auto& driver : effect.drivers)
        if (driver->attribute && driver->attribute->fullName == name)
            return dynamic_cast<const KeyFrameDriver*>(driver.get());
    return nullptr;
}

// The order matters: the KeyEmitter test pairs these names by index with its array of expected
// values.
constexpr const char* kKeyed[] = {"Pos.x", "Pos.y", "Pos.z", "Rot.x", "Rot.y", "Restart"};

} // namespace

TEST(fxParticleEmitter, IsTheRegistrysClass28WithItsAttributesInOrder) {
    const FxClassInfo& info = *fxParticleEmitter::DeclareAttributes();
    // Rows must stay in declaration order. A default such as 90 for "Rot" stands for both
    // components.
    ExpectOwnAttributes(info, {{"Source", Type::String},
                               {"Pos", Type::Vec3, 0, -50, 50},
                               {"Rot", Type::Vec2, 90, -180, 180},
                               {"Radius", Type::Float, 0.5f, 0, 20},
                               {"RadialEmission", Type::Bool, 0},
                               {"ColorStart", Type::ColorRGBA, 0.9f},
                               {"ColorMid", Type::ColorRGBA, 0},
                               {"ColorEnd", Type::ColorRGBA, 0.3f},
                               {"Restart", Type::Bool, 0},
                               {"InitialCount", Type::Int, 0, 0, 1000},
                               {"Emission", Type::Int, 0, 0, 1000},
                               {"Particle Max", Type::Int, 1000, 0, 10000},
                               {"Particle Respawn", Type::Bool, 1},
                               {"LifeTime", Type::Vec2, 0.1f, 0.01f, 5},
                               {"Segment Length", Type::Float, 1, 0.01f, 1},
                               {"Spread", Type::Float, 30, 0, 360},
                               {"Speed", Type::Vec2, 10, 0, 20},
                               {"Accel Gravity", Type::Vec2, -1, -20, 20},
                               {"Accel Radial", Type::Vec2, 0, -10, 10},
                               {"Accel Tangential", Type::Vec2, 0, -10, 10},
                               {"Accel Friction", Type::Float, 0, 0, 1},
                               {"Accel Rebound", Type::Float, 0, 0, 1},
                               {"Plane Rebound", Type::Vec4, 0},
                               {"Debug", Type::Bool, 0},
                               {"KeyEmitter", Type::Button},
                               {"DelEmitter", Type::Button}});
    EXPECT_EQ(info.group, "3d");
    EXPECT_EQ(info.editorColor, 0xff6a662au);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxParticleEmitter"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 28);
    // These five are pairs of a minimum in x and a maximum in y, laid out inline. "Rot" is a Vec2
    // too, but holds two separate angles and must not carry the flag.
    for (const char* pair : {"LifeTime", "Speed", "Accel Gravity", "Accel Radial", "Accel Tangential"}) {
        SCOPED_TRACE(pair);
        EXPECT_TRUE(info.FindAttribute(pair)->presentation & FxPresentation_InlineLayout);
    }
    EXPECT_FALSE(info.FindAttribute("Rot")->presentation & FxPresentation_InlineLayout);
    EXPECT_EQ(info.FindAttribute("KeyEmitter")->tooltip, "Add keys Pos/rot/Restart at current time from cam transform");
    EXPECT_EQ(info.FindAttribute("DelEmitter")->tooltip, "Del keys Pos/rot/Restart at current time");
}

TEST(fxParticleEmitter, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxParticleEmitter", "Properties": {
        "Source": "Title", "Pos.x": 1.5, "Rot.y": 45, "Radius": 0.25, "InitialCount": 200, "Emission": 300,
        "Particle Max": 400, "Particle Respawn": false, "LifeTime.y": 1.5, "Accel Friction": 0.25,
        "Plane Rebound.y": 1, "ColorStart.g": 0.75}})");
}

TEST(fxParticleEmitter, LoadsOldNamesAsTheirNewOnes) {
    struct Case {
        const char* old;
        const char* current;
    };
    const Case cases[] = {{"Direction", "Rot.x"},
                          {"DirectionXZ", "Rot.y"},
                          {"LifeTime Min", "LifeTime.x"},
                          {"LifeTime Max", "LifeTime.y"},
                          {"Speed Min", "Speed.x"},
                          {"Speed Max", "Speed.y"},
                          {"Gravity Min", "Accel Gravity.x"},
                          {"Gravity Max", "Accel Gravity.y"},
                          {"Radial Accel Min", "Accel Radial.x"},
                          {"Radial Accel Max", "Accel Radial.y"},
                          {"Tangential Accel Min", "Accel Tangential.x"},
                          {"Tangential Accel Max", "Accel Tangential.y"},
                          {"Friction", "Accel Friction"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old);
        // 0.75 is the default of none of the targets, so an old name that was ignored would show:
        // "Speed Min" would leave Speed.x at 10.
        Emitter e(std::string("\"") + c.old + "\": 0.75");
        ASSERT_NE(e.effect, nullptr);
        EXPECT_FLOAT_EQ(e->classInfo->FindAttribute(c.current)->GetValueAsFloat(e.effect.get()), 0.75f);
    }
    // An old name sets its one component; x keeps its default of 90.
    Emitter e(R"("DirectionXZ": 45)");
    EXPECT_EQ(e->system.rotation, glm::vec2(90.0f, 45.0f));
    // "Speed" is a current name and also the beginning of two old ones. It must come back
    // unchanged, so old names have to match whole.
    std::string unknown = "Speed";
    e->RenameLegacyAttribute(unknown);
    EXPECT_EQ(unknown, "Speed");
}

TEST(fxParticleEmitter, RestartKeysFireOnceEachInTheFirstUpdatesReachingThem) {
    ScopedTickRate rate(60.0f);
    // With no emission, and lifetimes of 5 s against 2.5 s of play, the count can change through
    // bursts alone.
    Emitter e(R"("InitialCount": 5, "Emission": 0, "Speed.x": 0, "Speed.y": 0, "Accel Gravity.x": 0, "Accel Gravity.y": 0,
        "LifeTime.x": 5, "LifeTime.y": 5,
        "_apAttribDrivers": [{"_eType": 1, "_attribName": "Restart", "_eInterpolation": 0,
            "_aKeys": [{"f": 60, "v": 1, "i": 1}, {"f": 120, "v": 1, "i": 2}]}])");
    std::vector<int> fired;
    for (int frame = 1; frame <= 150; ++frame) {
        e->localTime = static_cast<float>(frame) / 60.0f;
        e->step = 1.0f / 60.0f;
        const size_t before = e->system.GetParticles().size();
        e->OnUpdate();
        // A rise of exactly 5 is one burst; two bursts in the same update would give 10 and not be
        // recorded.
        if (e->system.GetParticles().size() == before + 5) fired.push_back(frame);
    }
    // At 60 ticks per second the keys lie at 1 s and 2 s, which updates 60 and 120 reach exactly.
    // Later updates must not fire the same key again.
    EXPECT_EQ(fired, (std::vector<int>{60, 120}));
    EXPECT_FLOAT_EQ(e->lastRestartTime, 2.0f);
}

// Keys at ticks 61 and 119 (60 per second) seen at 50 frames per second: no
// update lands exactly on a key, so each fires only inside a window.
TEST(fxParticleEmitter, RestartKeysFireAgainWhenTheItemPlaysAgain) {
    ScopedTickRate rate(60.0f);
    // Plays 2.5 s and lists the updates that burst. It works on the emitter it is given, so a
    // second call continues from whatever state the replay left.
    const auto burstFrames = [](fxParticleEmitter& e) {
        std::vector<int> fired;
        for (int frame = 1; frame <= 125; ++frame) {
            const float t = static_cast<float>(frame) / 50.0f;
            // Taken from the time the effect held before. Where a case leaves localTime at 2.5,
            // the next pass begins with a step of 0.02 - 2.5 = -2.48, the one sign that time went
            // back.
            e.step = t - e.localTime;
            e.localTime = t;
            const size_t before = e.system.GetParticles().size();
            e.OnUpdate();
            if (e.system.GetParticles().size() == before + 5) fired.push_back(frame);
        }
        return fired;
    };
    struct Case {
        const char* what;
        void (*playAgain)(fxParticleEmitter& e);
    };
    const Case cases[] = {
        {"started again (a loop, a replay)", [](fxParticleEmitter& e) { e.SetState(2), e.SetState(3); }},
        {"a seek back to the start",
         [](fxParticleEmitter& e) {
             // The effect already stands at the new time when OnSeek runs, and the time it left is
             // passed along.
             const float from = e.localTime;
             e.localTime = 0.0f;
             e.OnSeek(0, 0.0f, from);
         }},
        {"the time moved back without a seek (the editor's cursor)", [](fxParticleEmitter&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lifetimes of 5 s cover both passes, so no particle dies and hides a burst in the count.
        Emitter e(R"("InitialCount": 5, "Emission": 0, "Speed.x": 0, "Speed.y": 0, "LifeTime.x": 5, "LifeTime.y": 5,
            "_apAttribDrivers": [{"_eType": 1, "_attribName": "Restart", "_eInterpolation": 0,
                "_aKeys": [{"f": 61, "v": 1, "i": 1}, {"f": 119, "v": 1, "i": 2}]}])");
        // The start fires a burst of its own, before the first count is taken, so it does not
        // appear among the recorded updates.
        ASSERT_EQ(e->SetState(3), 3);
        // Tick 61 is 1.0167 s, between updates 50 (1.00 s) and 51 (1.02 s). Tick 119 is 1.9833 s,
        // between updates 99 (1.98 s) and 100 (2.00 s). Each key belongs to the first update past
        // it.
        EXPECT_EQ(burstFrames(*e), (std::vector<int>{51, 100}));
        c.playAgain(*e);
        // The same list again: the memory of the last restart must not hold back keys that are now
        // ahead once more.
        EXPECT_EQ(burstFrames(*e), (std::vector<int>{51, 100}));
    }
}

TEST(fxParticleEmitter, EveryStartEmptiesTheSystemAndFiresTheInitialBurst) {
    Emitter e(R"("InitialCount": 7, "Emission": 600, "LifeTime.x": 5, "LifeTime.y": 5)");
    ASSERT_EQ(e->SetState(3), 3);
    EXPECT_EQ(e->system.GetParticles().size(), 7u);
    e->step = 0.1f;
    e->OnUpdate();
    // The 7 of the burst plus 600 per second * 0.1 s = 60 emitted.
    EXPECT_EQ(e->system.GetParticles().size(), 67u);
    ASSERT_EQ(e->SetState(2), 2);
    EXPECT_EQ(e->system.GetParticles().size(), 67u) << "they live on while stopped";
    ASSERT_EQ(e->SetState(3), 3);
    // 7 and not 74: the start empties the system before it fires the burst.
    EXPECT_EQ(e->system.GetParticles().size(), 7u);
}

TEST(fxParticleEmitter, KeyEmitterPointsTheEmitterTheWayTheCameraLooks) {
    ProductionRunMode mode;
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* what;
        glm::mat4 camera;
        // rot.x is the angle in the xy plane, 0 along +x and 90 along +y; rot.y is the elevation
        // towards z, 0 in both cases.
        glm::vec2 rot;
        const char* direction; // as logged
        // For +x the text stops before the number, as a zero may be printed with or without a
        // minus sign.
        const char* rotX;
    };
    const glm::vec3 eye(1.0f, 2.0f, 3.0f);
    const Case cases[] = {
        {"along +y", CameraToWorld({1, 0, 0}, {0, 0, 1}, {0, -1, 0}, eye), {90.0f, 0.0f},
         " y=1.000000 z=", "fxParticleEmitter::KeyEmitter: rot.x=90.000000\n"},
        {"along +x", CameraToWorld({0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, eye), {0.0f, 0.0f},
         "dir x=1.000000 y=", "fxParticleEmitter::KeyEmitter: rot.x="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emitter e;
        // At 60 ticks per second this is tick 120, where the keys are looked up below.
        e->localTime = 2.0f;
        CurrentCamera camera(c.camera);
        // The log is shared, so text from the case before would spoil the counts.
        Log::Get().Clear();
        e->KeyEmitter();
        EXPECT_NEAR(e->system.rotation.x, c.rot.x, 1e-4f);
        EXPECT_NEAR(e->system.rotation.y, c.rot.y, 1e-4f);
        EXPECT_EQ(e->system.position, eye);
        EXPECT_TRUE(e->Restart);
        const std::string log = Log::Get().GetText();
        EXPECT_EQ(CountOf(log, "------------------------------------------------------\n"), 1) << log;
        EXPECT_EQ(CountOf(log, "fxParticleEmitter::KeyEmitter: dir "), 2) << log;
        // Each text names just the component that is 1. Rebuilding a direction from angles can
        // leave the others a tiny amount off zero, with either sign.
        EXPECT_EQ(CountOf(log, c.direction), 2) << "the camera's, then the one the angles rebuild";
        EXPECT_EQ(CountOf(log, c.rotX), 1) << log;
        EXPECT_EQ(CountOf(log, "fxParticleEmitter::KeyEmitter: rot.y="), 1) << log;
        // Same order as kKeyed; the final 1 is Restart, a bool keyed as a number.
        const float values[] = {eye.x, eye.y, eye.z, c.rot.x, c.rot.y, 1.0f};
        for (size_t i = 0; i < std::size(kKeyed); ++i) {
            SCOPED_TRACE(kKeyed[i]);
            const KeyFrameDriver* track = TrackOf(*e, kKeyed[i]);
            ASSERT_NE(track, nullptr);
            // Without interpolation the pose jumps from key to key, and Restart does not pass
            // through values in between.
            EXPECT_EQ(track->_eInterpolation, KeyFrameInterpolation_None);
            ASSERT_EQ(track->GetKeys().size(), 1u);
            // FindKey returns an index, so 0 means the key was found and is the first.
            EXPECT_EQ(track->FindKey(120), 0);
            EXPECT_NEAR(track->GetKeys()[0].value, values[i], 1e-4f);
        }
        e->DelEmitter();
        // Deleting removes the keys but leaves the tracks in place, which is why TrackOf can be
        // dereferenced here.
        for (const char* name : kKeyed) EXPECT_TRUE(TrackOf(*e, name)->GetKeys().empty()) << name;
    }
}

TEST(fxParticleEmitter, TheButtonsLeaveATrackOfAnotherDriverAlone) {
    Emitter e(R"("_apAttribDrivers": [{"_eType": 2, "_attribName": "Pos.x"}])");
    ASSERT_EQ(e->drivers.size(), 1u);
    e->localTime = 1.0f;
    CurrentCamera camera(CameraToWorld({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 5, 6}));
    e->KeyEmitter();
    // One driver from the file plus five new key tracks. A seventh would mean that Pos.x had been
    // given a second driver.
    EXPECT_EQ(e->drivers.size(), 6u) << "the five others keyed, Pos.x's sine left";
    EXPECT_EQ(e->drivers[0]->attribute->fullName, "Pos.x");
    EXPECT_EQ(dynamic_cast<KeyFrameDriver*>(e->drivers[0].get()), nullptr);
    e->DelEmitter();
    // DelEmitter neither drops the sine nor removes the key tracks it empties.
    EXPECT_EQ(e->drivers.size(), 6u);
}

TEST(fxParticleEmitter, ACameraLookingAlongZPastRoundingKeysNumbers) {
    ProductionRunMode mode;
    // The view direction's z reads 1.0000001: asin of it would be NaN.
    CurrentCamera camera(CameraToWorld({1, 0, 0}, {0, 1, 0}, {0, 0, -1.0000001f}, {0, 0, 0}));
    Emitter e;
    e->KeyEmitter();
    EXPECT_FLOAT_EQ(e->system.rotation.y, 90.0f);
    // With x and y both zero the angle in the plane has no meaning, so it only has to be a finite
    // number.
    EXPECT_TRUE(std::isfinite(e->system.rotation.x));
    const KeyFrameDriver* rotY = TrackOf(*e, "Rot.y");
    ASSERT_NE(rotY, nullptr);
    // The key is checked as well as the live value, since a NaN stored in the track would come
    // back on each playback.
    EXPECT_FLOAT_EQ(rotY->GetKeys().at(0).value, 90.0f);
}

TEST(fxParticleEmitter, TheSourceIsFoundInItsOwnTimelineOnly) {
    Sequence root(0);
    auto text = fxText::CreateInstance(fxText::DeclareAttributes());
    text->Name = "Title";
    // Kept before ownership moves to the timeline, which leaves `text` null.
    fxBase* title = text.get();
    ASSERT_GE(root.AddEffect(std::move(text)).first, 0);
    auto nest = std::make_unique<fxSequence>(fxSequence::DeclareAttributes());
    fxSequence* nested = nest.get();
    ASSERT_GE(root.AddEffect(std::move(nest)).first, 0);

    Emitter beside(R"("Source": "Title")");
    Emitter inside(R"("Source": "Title")");
    // Taken before the moves below, after which neither Emitter can reach its effect.
    auto* besideRaw = &*beside;
    auto* insideRaw = &*inside;
    ASSERT_GE(root.AddEffect(std::move(beside.effect)).first, 0);
    // This emitter goes one level down, while "Title" stays in the root timeline with the other.
    ASSERT_GE(nested->nested.AddEffect(std::move(inside.effect)).first, 0);
    for (fxParticleEmitter* e : {besideRaw, insideRaw}) {
        // No playback runs here, so both calls are made by hand, in this order, before the source
        // is read.
        e->OnStartDemo();
        e->OnPlay();
    }
    // If the text had no scene, the comparison below would pass with null on both sides.
    ASSERT_NE(title->EvaluateSceneAt(-1.0f), nullptr);
    EXPECT_EQ(besideRaw->system.sourceNode, title->EvaluateSceneAt(-1.0f));
    EXPECT_EQ(insideRaw->system.sourceNode, nullptr) << "a name in the timeline around it is not the source";
}

TEST(fxParticleEmitter, ValuesFromAFileThatAskTooMuchRunWithinTheirLimits) {
    ScopedTickRate rate(60.0f);
    // Several values lie outside their declared ranges, such as a friction of -3 against 0 to 1
    // and a maximum of 2000000000 against 10000.
    Emitter e(R"("InitialCount": 500, "Emission": 100000, "Particle Max": 2000000000, "Accel Friction": -3,
        "Plane Rebound.y": 2, "Accel Rebound": 0.5, "LifeTime.x": 0.5, "LifeTime.y": 1)");
    ASSERT_EQ(e->SetState(3), 3);
    // An ordinary frame, a huge jump, a step back, a pause and a long frame, run on the same
    // system so that damage from one step would reach the next.
    for (const float step : {1.0f / 60, 1.0e6f, -1.0f, 0.0f, 0.1f}) {
        e->step = step;
        // A negative step is passed to the update, but the clock itself does not go back.
        e->localTime += std::max(step, 0.0f);
        e->OnUpdate();
    }
    EXPECT_EQ(e->system.capacity, 2000000000) << "the stored value stays";
    // The limit applies when particles are made, not to the stored maximum: 10000 is the upper
    // bound of "Particle Max".
    EXPECT_EQ(e->system.GetParticles().size(), 10000u);
    // Bounds the memory too. A vector left to double from 8000 would end at 16000, and one
    // reserved from the stored value would ask for two billion particles.
    EXPECT_LE(e->system.GetParticles().capacity(), 10000u);
    // One bad velocity would be carried on through later steps, so each particle is checked.
    for (const Particle& p : e->system.GetParticles())
        ASSERT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y) && std::isfinite(p.velocity.z));
}

TEST(fxParticleEmitter, ADestroyedSourceReadsAsNone) {
    auto text = fxText::CreateInstance(fxText::DeclareAttributes());
    Emitter e(R"("InitialCount": 3)");
    // Linked directly instead of by name, as there is no timeline to search here.
    e->source.Set(text.get());
    e->OnPlay();
    EXPECT_EQ(e->system.sourceNode, text->EvaluateSceneAt(-1.0f));
    // The emitter still refers to the text at this point; the reference has to notice that its
    // target is gone.
    text.reset();
    EXPECT_EQ(e->GetSourceScene(), nullptr);
    e->step = 0.1f;
    e->OnUpdate(); // births on the emitter's path, not in freed memory
    // The system holds a plain node pointer taken from the source, so the update has to replace it
    // once the source reads as null.
    EXPECT_EQ(e->system.sourceNode, nullptr);
}
