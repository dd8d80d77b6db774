// One frame of 10,000 live particles (respawning, lives of 1-2 s, friction,
// a rebound plane, a middle colour): the engine's ParticleSystem stepped and
// drawn into a real vector display whose lists are emptied between frames,
// against plain C++ doing the same arithmetic on the same records with the
// same random draws and writing the same four vertices per particle into a
// reserved array. No GL: the display's lists are plain memory.
#include "BenchRatio.h"

#include "nimbar/core/RunMode.h"
#include "nimbar/effects/particles/ParticleSystem.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCapacity = 10000;
constexpr float kFrame = 1.0f / 60.0f;
// 180 frames are 3 s, more than the longest life of 2 s; at about 333 births a frame the 10,000
// places fill in about 30 frames.
constexpr int kWarmUpFrames = 180; // the capacity fills, lives start to end

// The settings both sides use.
void Configure(ParticleSystem& s) {
    s.capacity = kCapacity;
    // Lives average 1.5 s, so a full system loses about 6,700 particles a second against 20,000
    // offered.
    s.emissionRate = 20000; // more than the deaths: the system stays full
    s.respawn = true;
    s.lifetime = {1.0f, 2.0f};
    s.radius = 0.5f;
    s.speed = {2.0f, 6.0f};
    s.gravity = {-2.0f, -6.0f};
    s.radial = {-0.5f, 0.5f};
    s.tangential = {0.0f, 1.0f};
    s.friction = 0.2f;
    s.rebound = 0.5f;
    s.plane = {0.0f, 1.0f, 0.0f, -3.0f};
    s.colorMid = {1.0f, 0.5f, 0.2f, 0.8f};
}

void BM_ParticleSystemFrame(benchmark::State& state) {
    runModeBit = 1 << 3;
    ParticleSystem system;
    Configure(system);
    VectorDisplay display;
    // Four vertices per particle for a full system; clearing the counts each frame keeps the
    // frames from adding up past this size.
    display.drawList.Allocate(4 * kCapacity);
    system.Reset();
    for (int i = 0; i < kWarmUpFrames; ++i) system.Update(kFrame);
    for (auto _ : state) {
        display.drawList.ClearCounts();
        system.Update(kFrame);
        system.Draw(display, 0.75f);
        benchmark::DoNotOptimize(display.drawList.strips.items.get());
    }
    state.counters["particles"] = static_cast<double>(system.GetParticles().size());
}

// The same simulation written out plainly over the same records.
class PlainParticles {
public:
    PlainParticles() {
        Configure(s);
        particles.reserve(kCapacity);
        vertices = std::make_unique<VectorVertex[]>(4 * kCapacity);
    }

    // Steps first and emits after, so the places of particles that died this frame are refilled at
    // once, and a newborn is drawn before it has moved.
    void Frame(float dt, float fade) {
        const float h = std::min(dt, 0.1f);
        Step(h);
        // carry keeps the fraction of a birth: 20,000 / 60 is 333.33, so 333 are due and 0.33
        // waits for the next frame. Births refused by a full system are dropped, not carried over.
        const float owed = static_cast<float>(s.emissionRate) * h + carry;
        const float whole = std::trunc(owed);
        carry = owed - whole;
        for (float i = 0.0f; i < whole && particles.size() < size_t{kCapacity}; i += 1.0f) EmitOne();
        vertexCount = 0;
        for (const Particle& p : particles) {
            const VectorVertex tail = Vertex(p.tail, p.previousColor, fade);
            const VectorVertex head = Vertex(p.position, p.color, fade);
            VectorVertex* v = &vertices[static_cast<size_t>(vertexCount)];
            v[0] = tail;
            // Each particle is a strip of its own: both ends are doubled and only the outer copies
            // take the strip marks, added with OR because flags already holds the alpha.
            v[0].flags |= PTF_LINE_STRIPSTART;
            v[1] = tail;
            v[2] = head;
            v[3] = head;
            v[3].flags |= PTF_LINE_STRIPEND;
            vertexCount += 4;
        }
    }

    size_t Count() const { return particles.size(); }
    const VectorVertex* Vertices() const { return vertices.get(); }

private:
    static VectorVertex Vertex(const glm::vec3& position, const glm::vec4& color, float fade) {
        VectorVertex v;
        v.position = position;
        v.color = glm::vec3(color);
        v.flags = VectorAlphaFlags(color.a * fade);
        v.thickness = 1.0f;
        return v;
    }

    void Step(float h) {
        const glm::vec3 n(s.plane);
        // Friction is a loss per second, independent of the step: 0.8 to the power 1/60 keeps
        // about 0.9963 of the velocity each frame.
        const float keep = std::pow(1.0f - s.friction, h);
        for (size_t i = 0; i < particles.size();) {
            Particle& p = particles[i];
            p.age += h;
            // Negated so that a NaN age also ends the particle; the last one fills the gap and i
            // stays, so that it is stepped next.
            if (!(p.age < p.lifetime)) {
                p = particles.back();
                particles.pop_back();
                continue;
            }
            glm::vec3 d = p.position - s.position;
            const float length = glm::length(d);
            // A particle exactly at the centre has no direction; zero avoids a division that would
            // give NaN.
            d = length != 0.0f ? d / length : glm::vec3(0.0f);
            p.velocity.x += (d.x * p.radial - d.y * p.tangential) * h;
            p.velocity.y += (d.y * p.radial + d.x * p.tangential) * h;
            p.velocity.z += (d.z * p.radial + d.z * p.tangential) * h;
            p.velocity.y += p.gravity * h;
            p.velocity *= keep;
            p.tail = p.position;
            p.position += p.velocity * h;
            const float above = glm::dot(p.position, n);
            // n must be of unit length. At y = -3.1 the particle is 0.1 below the plane and moves
            // up 0.15 to -2.95; a vertical velocity of -4 gains 6 and becomes 2, half the speed
            // back.
            if (above - s.plane.w < 0.0f) {
                p.position += n * ((s.plane.w - above) * (1.0f + s.rebound));
                const float vn = glm::dot(p.velocity, n);
                if (vn < 0.0f) p.velocity += n * (-(1.0f + s.rebound) * vn);
            }
            // Taken before the new colour, so the tail shows the last frame's colour.
            p.previousColor = p.color;
            // k = 0.25 is halfway from the start to the middle colour, k = 0.75 halfway from the
            // middle to the end.
            const float k = p.age / p.lifetime;
            p.color = k < 0.5f ? glm::mix(s.colorStart, s.colorMid, 2.0f * k)
                               : glm::mix(s.colorMid, s.colorEnd, 2.0f * (k - 0.5f));
            ++i;
        }
    }

    void EmitOne() {
        const float f = RandomFloat(0.0f, 1.0f);
        const glm::vec3 start = s.position + (s.position - s.position) * f + RandomPointOnSphere(s.radius);
        Particle& p = particles.emplace_back();
        p.lifetime = RandomFloat(s.lifetime.x, s.lifetime.y);
        p.position = p.tail = start;
        p.color = p.previousColor = s.colorStart;
        // The spread is the full angle in degrees: 20 gives -10 to 10 around the rotation, then
        // turned into radians.
        const float ax = (RandomFloat(-s.spread, s.spread) * 0.5f + s.rotation.x) * 0.017453292f;
        const float ay = (RandomFloat(-s.spread, s.spread) * 0.5f + s.rotation.y) * 0.017453292f;
        const float speed = RandomFloat(s.speed.x, s.speed.y);
        p.velocity = glm::vec3(std::cos(ax) * std::cos(ay), std::sin(ax) * std::cos(ay), std::sin(ay)) * speed;
        p.gravity = RandomFloat(s.gravity.x, s.gravity.y);
        p.radial = RandomFloat(s.radial.x, s.radial.y);
        p.tangential = RandomFloat(s.tangential.x, s.tangential.y);
    }

    ParticleSystem s; // its settings only
    std::vector<Particle> particles;
    float carry = 0.0f;
    std::unique_ptr<VectorVertex[]> vertices;
    int vertexCount = 0;
};

void BM_PlainParticleFrame(benchmark::State& state) {
    PlainParticles plain;
    for (int i = 0; i < kWarmUpFrames; ++i) plain.Frame(kFrame, 0.75f);
    for (auto _ : state) {
        plain.Frame(kFrame, 0.75f);
        benchmark::DoNotOptimize(plain.Vertices());
    }
    // Both sides report their count, so unequal loads show beside the times.
    state.counters["particles"] = static_cast<double>(plain.Count());
}

} // namespace

BENCHMARK(BM_ParticleSystemFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainParticleFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_ParticleSystemFrame", "BM_PlainParticleFrame", 1.30}});
}
