#include "nimbar/effects/particles/ParticleSystem.h"

#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "nimbar/core/RunMode.h"
#include "nimbar/core/rvTransform.h"
#include "platform/RuntimeRandom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kTwoToMinus32 = 1.0f / 4294967296.0f;
constexpr int kZUpRunModes = (1 << 2) | (1 << 3);

// One byte of the runtime generator: 0..254 (mod 255, not 256).
uint32_t RandomByte() { return static_cast<uint32_t>(platform::RuntimeRand() % 255); }

// 0 for NaN: a driven friction outside 0..1 would make powf's base negative
// (or above 1), and the velocities NaN or growing.
float ClampUnit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

inline glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length != 0.0f ? v / length : glm::vec3(0.0f);
}

VectorVertex ParticleVertex(const glm::vec3& position, const glm::vec4& color, float fade) {
    VectorVertex v;
    v.position = position;
    v.color = glm::vec3(color);
    v.flags = VectorAlphaFlags(color.a * fade);
    v.thickness = ParticleSystem::kThickness;
    return v;
}

} // namespace

float RandomFloat(float a, float b) {
    // Draw order matters: the first draw is the lowest byte.
    uint32_t u = RandomByte();
    u |= RandomByte() << 8;
    u |= RandomByte() << 16;
    u |= RandomByte() << 24;
    return static_cast<float>(u) * kTwoToMinus32 * (b - a) + a;
}

glm::vec3 RandomPointOnSphere(float r) {
    const float z = RandomFloat(-1.0f, 1.0f);
    const float phi = RandomFloat(0.0f, kTwoPi);
    const float s = std::sqrt(1.0f - z * z);
    return {std::cos(phi) * s * r, std::sin(phi) * s * r, z * r};
}

bool IsZUpRunMode() { return (runModeBit & kZUpRunModes) != 0; }

glm::vec3 EmissionDirection(float ax, float ay) {
    if (IsZUpRunMode())
        return {std::cos(ax) * std::cos(ay), std::sin(ax) * std::cos(ay), std::sin(ay)};
    return {std::cos(ax) * std::cos(ay), std::sin(ax), std::sin(ay) * std::cos(ax)};
}

int ParticleSystem::GetCapacity() const { return std::clamp(capacity, 0, kMaxCapacity); }

// ">=": a capacity lowered after a burst leaves more alive than it allows.
bool ParticleSystem::IsFull() const { return particles.size() >= static_cast<size_t>(GetCapacity()); }

bool ParticleSystem::CanEmit() const { return respawn || emittedCount < GetCapacity(); }

void ParticleSystem::Reset() {
    particles.clear();
    particles.reserve(static_cast<size_t>(GetCapacity()));
    emissionCarry = 0.0f;
    initialised = true;
}

void ParticleSystem::Restart() {
    previousPosition = position;
    emittedCount = 0;
    initialCount = std::min(initialCount, GetCapacity());
    // The source tree does not change within one call: its length is taken once.
    const float sourceLength = sourceNode ? sourceNode->TotalLength() : 0.0f;
    for (int i = 0; i < initialCount && !IsFull(); ++i) EmitOne(sourceLength);
}

void ParticleSystem::Update(float dt) {
    if (!initialised) Reset();
    if (dt != 0.0f) {
        UpdatePlane();
        const float h = std::min(dt, kLongestStep);
        if (h > 0.0f) { // not for a backward seek, nor NaN
            Step(h);
            if (CanEmit()) Emit(static_cast<float>(emissionRate) * h + emissionCarry);
        }
    }
    previousPosition = position;
}

void ParticleSystem::UpdatePlane() {
    const glm::vec3 normal(plane);
    planeActive = normal != glm::vec3(0.0f);
    if (planeActive) plane = glm::vec4(glm::normalize(normal), plane.w);
}

void ParticleSystem::Emit(float owed) {
    const float whole = std::trunc(owed);
    emissionCarry = owed - whole;
    if (!(whole > 0.0f)) return;
    const float sourceLength = sourceNode ? sourceNode->TotalLength() : 0.0f;
    // Counted in floats: a rate from a file may owe more than an int holds.
    for (float i = 0.0f; i < whole && !IsFull() && CanEmit(); i += 1.0f) EmitOne(sourceLength);
}

namespace {

// What one step applies to every particle, taken once per step (local
// copies, so that writing a particle does not make the loop read them again).
struct StepSettings {
    float h;
    float keep; // what friction leaves of the velocity: (1 - friction)^h
    glm::vec3 emitter;
    bool planeActive;
    glm::vec3 normal;
    float offset;
    float rebound;
    glm::vec4 start, mid, end;
    float segmentLength;
};

void Bounce(Particle& p, const StepSettings& s) {
    const float above = glm::dot(p.position, s.normal);
    if (!(above - s.offset < 0.0f)) return;
    p.position += s.normal * ((s.offset - above) * (1.0f + s.rebound));
    const float vn = glm::dot(p.velocity, s.normal);
    if (vn < 0.0f) p.velocity += s.normal * (-(1.0f + s.rebound) * vn);
}

void Move(Particle& p, const StepSettings& s) {
    const glm::vec3 d = NormalizedOrZero(p.position - s.emitter);
    const float r = p.radial, t = p.tangential, h = s.h;
    // The tangential pull turns in the x-y plane; its z term is d.z x t, as it always was.
    p.velocity.x += (d.x * r - d.y * t) * h;
    p.velocity.y += (d.y * r + d.x * t) * h;
    p.velocity.z += (d.z * r + d.z * t) * h;
    p.velocity += ParticleSystem::kGravityDirection * (p.gravity * h);
    p.velocity *= s.keep;
    p.tail = p.position;
    p.position += p.velocity * h;
    if (s.planeActive) Bounce(p, s);
}

void Colour(Particle& p, const StepSettings& s) {
    p.previousColor = p.color;
    const float k = p.age / p.lifetime;
    if (s.mid.a > 0.0f)
        p.color = k < 0.5f ? glm::mix(s.start, s.mid, 2.0f * k) : glm::mix(s.mid, s.end, 2.0f * (k - 0.5f));
    else
        p.color = glm::mix(s.start, s.end, k);
}

} // namespace

void ParticleSystem::Step(float h) {
    const float f = ClampUnit(friction);
    const StepSettings settings{.h = h,
                                .keep = f != 0.0f ? std::pow(1.0f - f, h) : 1.0f,
                                .emitter = position,
                                .planeActive = planeActive,
                                .normal = glm::vec3(plane),
                                .offset = plane.w,
                                .rebound = rebound,
                                .start = colorStart,
                                .mid = colorMid,
                                .end = colorEnd,
                                .segmentLength = segmentLength};
    for (size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += h;
        // Written so that a NaN lifetime dies too instead of holding its place for ever.
        if (!(p.age < p.lifetime)) {
            p = particles.back(); // the last one is stepped next, at this index
            particles.pop_back();
            continue;
        }
        Move(p, settings);
        Colour(p, settings);
        if (settings.segmentLength < 1.0f) p.tail = p.position + (p.tail - p.position) * settings.segmentLength;
        ++i;
    }
}

void ParticleSystem::EmitOne(float sourceLength) {
    if (!CanEmit()) return;
    const float f = RandomFloat(0.0f, 1.0f);
    glm::vec3 start = position + (previousPosition - position) * f;
    if (sourceNode) {
        // The value is drawn even when there is nothing to sample: every later draw keeps its place.
        const float at = RandomFloat(0.0f, 1.0f) * sourceLength;
        // An empty source (no font, no characters) would give the default vertex at the
        // world origin: births stay on the emitter's path instead.
        if (sourceLength > 0.0f) start = sourceNode->PointAtLength(at).position;
    }
    start += EmitterOffset();
    AddParticle(start);
}

glm::vec3 ParticleSystem::EmitterOffset() const { return RandomPointOnSphere(radius); }

void ParticleSystem::AddParticle(const glm::vec3& start) {
    Particle& p = particles.emplace_back();
    ++emittedCount;
    p.lifetime = RandomFloat(lifetime.x, lifetime.y);
    p.position = p.tail = start;
    p.color = p.previousColor = colorStart;
    p.velocity = StartVelocity(start);
    p.gravity = RandomFloat(gravity.x, gravity.y);
    p.radial = RandomFloat(radial.x, radial.y);
    p.tangential = RandomFloat(tangential.x, tangential.y);
}

glm::vec3 ParticleSystem::StartVelocity(const glm::vec3& start) const {
    if (radialEmission) {
        const glm::vec3 direction = NormalizedOrZero(start - position);
        return direction * RandomFloat(speed.x, speed.y);
    }
    const float ax = (RandomFloat(-spread, spread) * 0.5f + rotation.x) * kRadiansPerDegree;
    const float ay = (RandomFloat(-spread, spread) * 0.5f + rotation.y) * kRadiansPerDegree;
    const float s = RandomFloat(speed.x, speed.y);
    return EmissionDirection(ax, ay) * s;
}

void ParticleSystem::Draw(float fade) {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) Draw(*display, fade);
}

void ParticleSystem::Draw(VectorDisplay& display, float fade) const {
    if (fade == 0.0f) return;
    VectorDrawList& list = display.drawList;
    const int n = static_cast<int>(particles.size());
    if (segmentLength > 0.0f) {
        // What AddSegment appends, written in place: one reservation for the frame.
        list.strips.Reserve(4 * n);
        VectorVertex* out = list.strips.begin() + list.strips.count;
        for (const Particle& p : particles) {
            const VectorVertex tail = ParticleVertex(p.tail, p.previousColor, fade);
            const VectorVertex head = ParticleVertex(p.position, p.color, fade);
            out[0] = tail;
            out[0].flags |= PTF_LINE_STRIPSTART;
            out[1] = tail;
            out[2] = head;
            out[3] = head;
            out[3].flags |= PTF_LINE_STRIPEND;
            out += 4;
        }
        list.strips.count += 4 * n;
        list.segmentCount += n;
    } else {
        list.dots.Reserve(n);
        for (const Particle& p : particles) display.AddDot(ParticleVertex(p.position, p.color, fade));
    }
}
