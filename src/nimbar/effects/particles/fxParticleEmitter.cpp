/*
 * Runs one ParticleSystem as a timeline effect: its settings are exposed as attributes, its births
 * can come from another effect's scene, and keys on "Restart" fire bursts. The start looks up the
 * source effect, a play empties the system and fires the first burst, and each update refreshes
 * the source, fires a due burst, then steps and draws. Play, seek and the key check share
 * lastRestartTime, which decides which keys are still ahead. The two editor buttons work the other
 * way, turning the camera's place into emitter settings and adding or removing keys for them.
 */
#include "nimbar/effects/particles/fxParticleEmitter.h"

#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/rvTransform.h"

#include <algorithm>
#include <cmath>

namespace {

// What the buttons key, in this order.
constexpr const char* kKeyedAttributes[] = {"Pos.x", "Pos.y", "Pos.z", "Rot.x", "Rot.y", "Restart"};

// One renamed attribute; old must match the whole name exactly.
struct LegacyName {
    const char* old;
    const char* current;
};

// Former separate minimum and maximum values are now the x and y of one pair, so "Speed Min"
// becomes "Speed.x".
constexpr LegacyName kLegacyNames[] = {
    {"Direction", "Rot.x"},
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
    {"Friction", "Accel Friction"},
};

// An asin that rounding cannot push out of its domain: a camera looking
// almost along an axis gives a unit direction whose component reads 1.0000001.
float AsinDegrees(float v) { return std::asin(std::clamp(v, -1.0f, 1.0f)) * kDegreesPerRadian; }

void LogDirection(const glm::vec3& d) {
    Log::Get().Print("fxParticleEmitter::KeyEmitter: dir x=%f y=%f z=%f\n", static_cast<double>(d.x),
                     static_cast<double>(d.y), static_cast<double>(d.z));
}

} // namespace

void fxParticleEmitter::DeclareRecord(FxClassInfo& info) {
    info.group = "3d";
    info.editorColor = kEditorColor;
}

void fxParticleEmitter::DeclareOwnAttributes(FxClassInfo& info, const fxParticleEmitter& s) {
    using Type = FxAttributeType;
    const ParticleSystem& p = s.system;
    // Gives the same limits twice, as floats and as integers, so the two ranges cannot drift
    // apart.
    const auto addInt = [&](const char* name, const int& field, int32_t low, int32_t high) {
        info.AddAttributeAt(Type::Int, name, s, field)->SetRange(static_cast<float>(low), static_cast<float>(high))
            ->SetIntRange(low, high);
    };
    // For settings held as a pair, minimum in x and maximum in y; one range covers both
    // components.
    const auto addPair = [&](const char* name, const glm::vec2& field, float low, float high) {
        info.AddAttributeAt(Type::Vec2, name, s, field)->SetRange(low, high)->SetInlineLayout();
    };
    info.AddAttributeAt(Type::String, "Source", s, p.sourceName);
    info.AddAttributeAt(Type::Vec3, "Pos", s, p.position)->SetRange(-50.0f, 50.0f);
    info.AddAttributeAt(Type::Vec2, "Rot", s, p.rotation)->SetRange(-180.0f, 180.0f);
    info.AddAttributeAt(Type::Float, "Radius", s, p.radius)->SetRange(0.0f, 20.0f);
    info.AddAttributeAt(Type::Bool, "RadialEmission", s, p.radialEmission);
    info.AddAttributeAt(Type::ColorRGBA, "ColorStart", s, p.colorStart);
    info.AddAttributeAt(Type::ColorRGBA, "ColorMid", s, p.colorMid);
    info.AddAttributeAt(Type::ColorRGBA, "ColorEnd", s, p.colorEnd);
    // FireRestartKeys asks this attribute's driver for keys within a span of time and does not
    // read the bool itself.
    info.AddAttribute(Type::Bool, "Restart", s, &fxParticleEmitter::Restart);
    addInt("InitialCount", p.initialCount, 0, 1000);
    addInt("Emission", p.emissionRate, 0, 1000);
    addInt("Particle Max", p.capacity, 0, ParticleSystem::kMaxCapacity);
    info.AddAttributeAt(Type::Bool, "Particle Respawn", s, p.respawn);
    addPair("LifeTime", p.lifetime, 0.01f, 5.0f);
    info.AddAttributeAt(Type::Float, "Segment Length", s, p.segmentLength)->SetRange(0.01f, 1.0f);
    info.AddAttributeAt(Type::Float, "Spread", s, p.spread)->SetRange(0.0f, 360.0f);
    addPair("Speed", p.speed, 0.0f, 20.0f);
    addPair("Accel Gravity", p.gravity, -20.0f, 20.0f);
    addPair("Accel Radial", p.radial, -10.0f, 10.0f);
    addPair("Accel Tangential", p.tangential, -10.0f, 10.0f);
    info.AddAttributeAt(Type::Float, "Accel Friction", s, p.friction)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "Accel Rebound", s, p.rebound)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Vec4, "Plane Rebound", s, p.plane);
    info.AddAttributeAt(Type::Bool, "Debug", s, p.debug);
    info.AddAttribute(Type::Button, "KeyEmitter", s, &fxParticleEmitter::KeyEmitterButton)
        ->SetTooltip("Add keys Pos/rot/Restart at current time from cam transform");
    info.AddAttribute(Type::Button, "DelEmitter", s, &fxParticleEmitter::DelEmitterButton)
        ->SetTooltip("Del keys Pos/rot/Restart at current time");
}

// Rewrites the name in place, and leaves a name that is not in the table as it is.
void fxParticleEmitter::RenameLegacyAttribute(std::string& name) {
    for (const LegacyName& row : kLegacyNames)
        if (name == row.old) {
            name = row.current;
            return;
        }
}

// An empty name, a missing sequence or a failed search leaves the source binding untouched.
void fxParticleEmitter::OnStartDemo() {
    if (system.sourceName.empty() || !sequence) return;
    // This timeline only: an effect of the same name around it is not the source.
    if (fxBase* found = sequence->FindEffect(system.sourceName.c_str(), nullptr, false)) source.Set(found);
}

// Null when no source effect is bound; the system then emits from the emitter's own path.
const SceneNode* fxParticleEmitter::GetSourceScene() const {
    // A vector text rebuilds its tree in place: the root, and so this pointer, stays.
    fxBase* effect = source.Get();
    return effect ? effect->EvaluateSceneAt(-1.0f) : nullptr;
}

// The order matters: the burst samples the source scene, so that is bound first, and Reset removes
// every particle, so it has to come before Restart.
void fxParticleEmitter::OnPlay() {
    system.sourceNode = GetSourceScene();
    system.Reset();
    system.Restart();
    lastRestartTime = localTime; // a second play fires the same bursts as the first
}

// Bursts are counted from where the time lands: the keys after it fire as it
// plays on, those it jumped over do not.
void fxParticleEmitter::OnSeek(int, float, float) { lastRestartTime = localTime; }

// Fires at most one burst per call, however many keys or drivers fall in the span. The span begins
// one tick after the last burst, so the key that caused it does not fire again. At 60 ticks per
// second, with a burst at 2.0 and the time at 2.05, it runs from about 2.017 to 2.05: a key at
// 2.03 fires, the one at 2.0 does not.
bool fxParticleEmitter::FireRestartKeys() {
    // The time went back before the last burst without a seek (the editor's
    // cursor): counted from here, the keys ahead fire again.
    lastRestartTime = std::min(lastRestartTime, localTime);
    const float t1 = localTime;
    // Less than a tick after a burst the start would lie past the end; the min shrinks the span to
    // the single time t1.
    const float t0 = std::min(lastRestartTime + 1.0f / ticksPerSecond, t1);
    for (const auto& driver : drivers) {
        // A driver may have no attribute, so that is tested before the name is read.
        if (!driver->attribute || driver->attribute->fullName != "Restart") continue;
        if (!driver->HasKeyInRange(t0, t1)) continue;
        system.Restart();
        lastRestartTime = localTime;
        return true;
    }
    return false;
}

// The source is refreshed before the key check because a burst may sample it, and bursts come
// before Update so that new particles are stepped and drawn in the same frame.
void fxParticleEmitter::OnUpdate() {
    if (system.debug)
        flags |= fxBaseFlags_DebugView;
    else
        flags &= ~static_cast<uint32_t>(fxBaseFlags_DebugView);
    system.sourceNode = GetSourceScene();
    FireRestartKeys();
    system.Update(step);
    system.Draw(GetFade());
}

// The inverse of EmissionDirection: finds the two angles whose cone axis is the camera's view
// direction, then puts the emitter at the eye. In a Y-up mode, looking along (0, 0, -1) gives
// rot.x = 0 and rot.y = -90. In a Z-up mode, looking along (0, 1, 0) gives rot.x = 90 and rot.y =
// 0.
void fxParticleEmitter::PlaceAtCamera(const glm::mat4& cameraToWorld) {
    const glm::vec3 d = -glm::vec3(cameraToWorld[2]);
    Log::Get().Print("------------------------------------------------------\n");
    LogDirection(d);
    glm::vec2& rot = system.rotation;
    if (IsZUpRunMode()) {
        rot.y = AsinDegrees(d.z);
        // The horizontal components carry this cosine as a factor; dividing it out leaves the
        // plain sine and cosine of the other angle for atan2.
        const float c = std::cos(rot.y * kRadiansPerDegree);
        rot.x = std::atan2(d.y / c, d.x / c) * kDegreesPerRadian;
    } else {
        rot.x = AsinDegrees(d.y);
        const float c = std::cos(rot.x * kRadiansPerDegree);
        rot.y = std::atan2(d.z / c, d.x / c) * kDegreesPerRadian;
    }
    Log::Get().Print("fxParticleEmitter::KeyEmitter: rot.x=%f\n", static_cast<double>(rot.x));
    Log::Get().Print("fxParticleEmitter::KeyEmitter: rot.y=%f\n", static_cast<double>(rot.y));
    // The direction rebuilt from the angles; it should match the one logged above, apart from
    // rounding.
    LogDirection(EmissionDirection(rot.x * kRadiansPerDegree, rot.y * kRadiansPerDegree));
    system.position = glm::vec3(cameraToWorld[3]);
    // Set here so that the "Restart" key KeyEmitter adds next is made with the value true.
    Restart = true;
}

namespace {

// The key-frame driver of one attribute: the first driver driving it when
// that is one (none when another kind drives it), else a new one holding
// each value until the next key; null when the attribute does not exist.
KeyFrameDriver* KeyTrackOf(fxBase& effect, const char* name, bool create) {
    FxAttribute* attribute = effect.classInfo->FindAttribute(name);
    if (!attribute) return nullptr;
    // The first driver on the attribute decides. If it is of another kind the cast gives null, and
    // the caller skips the attribute rather than adding a second driver.
    for (const auto& driver : effect.drivers)
        if (driver->attribute == attribute) return dynamic_cast<KeyFrameDriver*>(driver.get());
    if (!create) return nullptr;
    std::unique_ptr<NoneDriver> made = fxBase::CreateDriver(&effect, DriverType_KeyFrame, attribute);
    // The raw pointer is taken while made still owns the driver, since made is empty after the
    // move below. If the cast fails, made destroys the driver on return.
    auto* track = dynamic_cast<KeyFrameDriver*>(made.get());
    if (!track) return nullptr;
    track->_eInterpolation = KeyFrameInterpolation_None;
    effect.AddDriver(std::move(made));
    return track;
}

} // namespace

// The settings are written first so that the keys take the camera's values. An attribute without a
// usable track is skipped and the others are still keyed.
void fxParticleEmitter::KeyEmitter() {
    if (!RenderBuffer::Current) return;
    PlaceAtCamera(RenderBuffer::GetInverseView(*RenderBuffer::Current));
    for (const char* name : kKeyedAttributes)
        if (KeyFrameDriver* track = KeyTrackOf(*this, name, true)) track->SetKey(-1);
}

// Passes false for create, so deleting does not leave new, empty tracks behind. A negative index
// means there is no key to remove.
void fxParticleEmitter::DelEmitter() {
    for (const char* name : kKeyedAttributes) {
        KeyFrameDriver* track = KeyTrackOf(*this, name, false);
        if (!track) continue;
        const int key = track->FindKey(-1);
        if (key >= 0) track->RemoveKey(key);
    }
}

// The button hands over a base pointer; the cast makes a null or an effect of another class do
// nothing.
void fxParticleEmitter::KeyEmitterAction(fxBase* effect) {
    if (auto* self = dynamic_cast<fxParticleEmitter*>(effect)) self->KeyEmitter();
}

// Same guard as KeyEmitterAction, for the delete button.
void fxParticleEmitter::DelEmitterAction(fxBase* effect) {
    if (auto* self = dynamic_cast<fxParticleEmitter*>(effect)) self->DelEmitter();
}
