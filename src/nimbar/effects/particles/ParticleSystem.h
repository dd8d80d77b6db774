#pragma once
// A small CPU particle simulation drawn as glowing segments (or dots) on a
// vector display: an emitter moving through space, or sampling the polylines
// of a vector scene, emits particles at a rate or in bursts; each lives for a
// random time, is pushed by gravity and by radial and tangential pulls around
// the emitter, slowed by friction, may bounce off one plane, and runs through
// a colour ramp.
//
//   ParticleSystem system;          // the settings below, then
//   system.Reset();                 // storage reserved to the capacity (the first Update does it too)
//   system.Restart();               // a burst of initialCount
//   system.Update(dt);              // each frame: step, emit (dt <= 0 moves nothing)
//   system.Draw(fade);              // onto the current render buffer's vector display
//
// Every random value comes from the runtime's shared generator
// (platform/RuntimeRandom) in a fixed order of draws, so the particles of a
// run depend on every draw made before them. Main thread only. Nothing is
// allocated per frame while the capacity holds: particles die by swapping
// with the last one (their order is not kept).
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

class SceneNode;
class VectorDisplay;

// A uniform value in [a, a + 0.99608 (b - a)] built from four draws of the
// runtime generator, one byte each (draw mod 255); b < a runs downward.
float RandomFloat(float a, float b);
// A point on the sphere of radius r around the origin: z, then the angle.
glm::vec3 RandomPointOnSphere(float r);
// True in the run modes whose emission angles are Z-up (2 and 3, the
// production's); modes 0 and 1 are Y-up.
bool IsZUpRunMode();
// The unit direction of an emission cone's axis from its two angles in
// radians, by the run mode: Z-up (cos ax cos ay, sin ax cos ay, sin ay),
// Y-up (cos ax cos ay, sin ax, sin ay cos ax). (90, 0) degrees is +y in both.
glm::vec3 EmissionDirection(float ax, float ay);

struct Particle {
    glm::vec4 color{0.0f};
    glm::vec4 previousColor{0.0f}; // before the last step
    glm::vec3 position{0.0f};
    glm::vec3 tail{0.0f};          // where the drawn segment starts
    glm::vec3 velocity{0.0f};      // units per second
    float gravity = 0.0f;          // acceleration along the gravity direction
    float radial = 0.0f;
    float tangential = 0.0f;
    float age = 0.0f;              // seconds
    float lifetime = 0.0f;         // seconds
};
static_assert(sizeof(Particle) == 22 * sizeof(float), "22 floats, as saved and benchmarked");

class ParticleSystem {
public:
    // The most live particles any capacity allows: the storage reserved at
    // Reset follows the capacity, which files and drivers can set to anything.
    static constexpr int kMaxCapacity = 10000;
    static constexpr float kLongestStep = 0.1f;  // seconds; a longer frame is not divided
    static constexpr float kThickness = 1.0f;    // of every drawn vertex
    static constexpr glm::vec3 kGravityDirection{0.0f, 1.0f, 0.0f};

    // Storage reserved to the capacity, every particle removed, the emission
    // carry cleared; the system counts as initialised from here on.
    void Reset();
    // The burst: the emitter's path starts here, the emitted count restarts,
    // initialCount is cut to the capacity (and stays so), then that many
    // particles, fewer when the capacity fills first.
    void Restart();
    // One frame: the plane's normal made unit (unless dt is 0), the particles
    // stepped by min(dt, kLongestStep) and the rate's particles emitted when
    // that is above 0; the emitter's path then starts at its position.
    void Update(float dt);
    // Onto the current render buffer's vector display (made on first access);
    // nothing without one.
    void Draw(float fade);
    // Each particle as one segment from its tail (previous colour) to its
    // head, or as a dot when the segment length is 0 or less; alphas times
    // `fade`, nothing at all when it is 0.
    void Draw(VectorDisplay& display, float fade) const;

    // capacity within 0..kMaxCapacity; the setting itself keeps its value.
    int GetCapacity() const;
    const std::vector<Particle>& GetParticles() const { return particles; }
    bool IsInitialised() const { return initialised; }
    int GetEmittedCount() const { return emittedCount; }
    float GetEmissionCarry() const { return emissionCarry; }

    // Settings.
    int capacity = 1000;            // most live particles
    int initialCount = 0;           // burst size at a restart
    int emissionRate = 0;           // particles per second
    bool respawn = true;            // keep emitting after capacity particles were emitted
    float segmentLength = 1.0f;     // tail as a fraction of the last step; <= 0 draws dots
    glm::vec2 lifetime{0.1f, 3.0f}; // seconds, min and max
    glm::vec3 position{0.0f};       // of the emitter
    glm::vec2 rotation{90.0f, 0.0f}; // degrees: the emission cone's axis (EmissionDirection)
    float radius = 0.5f;            // of the sphere births are spread over
    std::string sourceName;         // effect whose vector scene emits (the owner binds sourceNode)
    bool radialEmission = false;    // velocity away from the emitter instead of along the cone
    bool debug = false;             // no effect on the output
    glm::vec4 colorStart{0.9f, 0.5f, 0.1f, 1.0f};
    glm::vec4 colorMid{0.0f};       // used when its alpha is above 0
    glm::vec4 colorEnd{0.3f, 0.1f, 0.1f, 1.0f};
    float spread = 30.0f;           // degrees, full width of the cone
    glm::vec2 speed{10.0f, 20.0f};  // initial speed, min and max
    glm::vec2 gravity{-1.0f, -20.0f};
    glm::vec2 radial{0.0f, 0.0f};
    glm::vec2 tangential{0.0f, 0.0f};
    float friction = 0.0f;          // 0 none .. 1 full stop (per second, as a power)
    float rebound = 0.0f;           // restitution at the plane
    glm::vec4 plane{0.0f};          // normal x, y, z and offset w; a zero normal means no plane

    // Where births are sampled instead of the emitter's path; not owned, null: none.
    const SceneNode* sourceNode = nullptr;

private:
    bool IsFull() const;
    bool CanEmit() const;
    void UpdatePlane();
    void Step(float h);
    void Emit(float count);
    void EmitOne(float sourceLength);
    void AddParticle(const glm::vec3& start);
    glm::vec3 StartVelocity(const glm::vec3& start) const;
    glm::vec3 EmitterOffset() const;

    glm::vec3 previousPosition{0.0f}; // where the emitter was at the last update or restart
    bool initialised = false;
    bool planeActive = false;
    float emissionCarry = 0.0f;       // the fraction of a particle owed to the next update
    int emittedCount = 0;             // since the last restart
    std::vector<Particle> particles;
};
