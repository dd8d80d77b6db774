// The particle simulation without GL: its random values, emission, bursts,
// the capacity, the forces, the plane, the colour ramp, the tail and the
// vector-scene source.
#include "nimbar/effects/particles/ParticleSystem.h"

#include "nimbar/vector/shapes/SceneNode.h"
#include "platform/RuntimeRandom.h"
#include "support/ScopedRunMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The production's run mode (Z-up emission angles) for one test.
// A system whose particles stand still where they are born (no speed, no
// gravity, no offset) and live long, from a reset generator.
struct StillSystem : ProductionRunMode {
    // The generator restarts for every instance, so two systems set up alike draw the same values.
    // No particle exists until Restart or Update is called.
    StillSystem() {
        platform::ResetRuntimeRand();
        system.radius = 0.0f;
        system.speed = {0.0f, 0.0f};
        system.gravity = {0.0f, 0.0f};
        system.lifetime = {100.0f, 100.0f};
    }
    size_t Live() const { return system.GetParticles().size(); }
    // at() throws when no particle is alive, so a test that lost its particle fails instead of
    // reading past the end.
    const Particle& First() const { return system.GetParticles().at(0); }
    ParticleSystem system;
};

// One particle born at the emitter, flying straight down (-y) at `speed`.
struct Faller : StillSystem {
    // The base constructor has already set the speed to 0, so it is replaced here. Whatever shapes
    // the birth must be set before Restart; friction, plane and segment length can still be set
    // afterwards, because Update reads them.
    explicit Faller(float speed, const glm::vec3& at) {
        system.spread = 0.0f;
        system.rotation = {-90.0f, 0.0f};
        system.speed = {speed, speed};
        system.position = at;
        system.initialCount = 1;
        system.Reset();
        system.Restart();
    }
};

void ExpectVec3Near(const glm::vec3& got, const glm::vec3& want, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

} // namespace

TEST(ParticleSystem, RandomFloatFromAResetGeneratorMatchesValuesComputedByHand) {
    // Four draws of the generator per value, one byte each (mod 255), in float.
    const float expected[] = {0.921240509f, 0.128962114f, 0.37255761f,  0.922134161f,
                              0.320035249f, 0.598835289f, 0.395775676f, 0.200622872f};
    platform::ResetRuntimeRand();
    // The eight values take 32 consecutive draws, so a single extra draw would shift all the
    // values after it.
    for (float want : expected) EXPECT_FLOAT_EQ(RandomFloat(0.0f, 1.0f), want);
}

TEST(ParticleSystem, RandomFloatRunsDownwardWhenTheBoundsAreSwapped) {
    platform::ResetRuntimeRand();
    // The value is first + (second - first) x r: 5 - 3 x 0.92124 is about 2.236, and the next
    // about 4.613.
    EXPECT_FLOAT_EQ(RandomFloat(5.0f, 2.0f), 5.0f - 3.0f * 0.921240509f);
    EXPECT_FLOAT_EQ(RandomFloat(5.0f, 2.0f), 5.0f - 3.0f * 0.128962114f);
}

TEST(ParticleSystem, RandomPointsOnASphereLieOnItAndCoverBothHalves) {
    platform::ResetRuntimeRand();
    int above = 0;
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 p = RandomPointOnSphere(2.5f);
        ASSERT_NEAR(glm::length(p), 2.5f, 1e-4f);
        // Counts the points in the upper half. About 100 of 200 are expected, and the limits of 60
        // and 140 leave a wide margin.
        above += p.z > 0.0f;
    }
    EXPECT_GT(above, 60);
    EXPECT_LT(above, 140);
}

TEST(ParticleSystem, EmitsTheRateOfEachFrameAndNothingForAZeroOrBackwardStep) {
    struct Case {
        const char* what;
        int rate;
        std::vector<float> steps;
        // Running totals, not births per frame: a particle lives 100 s here, so none dies during a
        // case.
        std::vector<size_t> liveAfter;
    };
    const Case cases[] = {
        {"30 per second at 60 frames: one every second frame", 30, {1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f / 60},
         {0, 1, 1, 2}},
        {"a long frame is simulated as 0.1 s", 100, {0.5f, 0.5f}, {10, 20}},
        {"a backward step emits nothing", 100, {0.1f, -0.5f, -0.05f}, {10, 10, 10}},
        {"a step of 0 emits nothing", 100, {0.0f, 0.1f, 0.0f}, {0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new system for each case, so no fraction of a birth carries over. At 30 per second a
        // frame of 1/60 s earns half a particle, and the second frame completes it.
        StillSystem s;
        s.system.emissionRate = c.rate;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            s.system.Update(c.steps[i]);
            EXPECT_EQ(s.Live(), c.liveAfter[i]) << "frame " << i;
        }
    }
}

TEST(ParticleSystem, ABackwardStepLeavesParticlesWhereTheyAre) {
    Faller f(1.0f, {0.0f, 5.0f, 0.0f});
    f.system.Update(0.1f);
    const glm::vec3 before = f.First().position;
    f.system.Update(-0.5f);
    EXPECT_EQ(f.First().position, before);
    // The age stays at the 0.1 s of the forward step; the backward one is not subtracted.
    EXPECT_FLOAT_EQ(f.First().age, 0.1f);
}

TEST(ParticleSystem, AStepOfZeroOnlyMovesTheStartOfTheEmittersPath) {
    StillSystem s;
    s.system.emissionRate = 600;
    s.system.Update(0.0f);                   // the path starts at the origin
    s.system.position = {4.0f, 0.0f, 0.0f};
    s.system.Update(0.0f);                   // ... and now at (4, 0, 0), nothing born
    EXPECT_EQ(s.Live(), 0u);
    s.system.Update(0.1f);
    ASSERT_EQ(s.Live(), 60u);
    // The 600 x 0.1 = 60 births share one point because the path now starts and ends at x = 4. Had
    // the zero step not moved its start, they would be spread from 0 to 4.
    for (const Particle& p : s.system.GetParticles()) ExpectVec3Near(p.position, {4.0f, 0.0f, 0.0f});
}

TEST(ParticleSystem, AMovingEmitterSpreadsBirthsAlongItsPath) {
    StillSystem s;
    s.system.emissionRate = 1000;
    // Sets the start of the path at the origin and already emits: 1000 / 60 is 16.67, so 16 are
    // born and 0.67 is carried over.
    s.system.Update(1.0f / 60);
    const size_t before = s.Live();
    s.system.position = {10.0f, 0.0f, 0.0f};
    s.system.Update(0.1f);
    float lowest = 10.0f, highest = 0.0f;
    // Starts behind the particles of the first frame, which were born at the origin before the
    // emitter moved.
    for (size_t i = before; i < s.Live(); ++i) {
        const glm::vec3 p = s.system.GetParticles()[i].position;
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
        lowest = std::min(lowest, p.x);
        highest = std::max(highest, p.x);
    }
    // The step earns 1000 x 0.1 = 100, and with the carried 0.67 still yields 100 whole births.
    EXPECT_EQ(s.Live() - before, 100u);
    EXPECT_GE(lowest, 0.0f);
    // A hundred births over 10 units average one every 0.1, so each end of the path should have
    // one within a unit.
    EXPECT_LT(lowest, 1.0f);
    EXPECT_GT(highest, 9.0f);
    EXPECT_LE(highest, 10.0f);
}

TEST(ParticleSystem, WithoutRespawnACapacityIsEmittedOncePerRestart) {
    StillSystem s;
    s.system.respawn = false;
    s.system.capacity = 100;
    s.system.emissionRate = 1000;
    s.system.lifetime = {0.5f, 0.5f};
    s.system.Reset();
    s.system.Restart();
    // Twenty frames last a third of a second, less than the 0.5 s lives, so the whole capacity is
    // still alive at the check.
    for (int frame = 0; frame < 20; ++frame) s.system.Update(1.0f / 60);
    EXPECT_EQ(s.Live(), 100u);
    EXPECT_EQ(s.system.GetEmittedCount(), 100);
    for (int frame = 0; frame < 60; ++frame) s.system.Update(1.0f / 60);
    EXPECT_EQ(s.Live(), 0u) << "they died and none came back";
    // The quota counts births, not live particles: deaths do not free room for new ones while
    // respawn is off.
    EXPECT_EQ(s.system.GetEmittedCount(), 100);
    s.system.Restart();
    // Restart opens a new quota, and one step of 0.1 s at 1000 per second fills it exactly.
    s.system.Update(0.1f);
    EXPECT_EQ(s.Live(), 100u);
}

TEST(ParticleSystem, TheCapacityBoundsBurstsRatesAndStorageAndKeepsItsValue) {
    struct Case {
        int capacity;
        int initialCount;
        int rate;
        size_t liveAfter;          // a restart, then one step of 0.1 s
        int initialCountAfter;     // cut to what the capacity allows
    };
    const Case cases[] = {
        {1000, 5000, 0, 1000, 1000},
        {0, 10, 1000, 0, 0},
        {-5, 10, 1000, 0, 0},
        {2000000000, 50000, 0, 10000, 10000}, // reserving it all would ask for 176 GB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        StillSystem s;
        s.system.capacity = c.capacity;
        s.system.initialCount = c.initialCount;
        s.system.emissionRate = c.rate;
        s.system.Reset();
        // However large the capacity, no more than 10000 particles are reserved.
        EXPECT_LE(s.system.GetParticles().capacity(), 10000u);
        s.system.Restart();
        s.system.Update(0.1f);
        EXPECT_EQ(s.Live(), c.liveAfter);
        // The system writes the reduced burst back to the public field: 5000 becomes 1000 under a
        // capacity of 1000. The capacity itself is left as it was set, even when negative or above
        // the limit.
        EXPECT_EQ(s.system.initialCount, c.initialCountAfter);
        EXPECT_EQ(s.system.capacity, c.capacity);
    }
}

TEST(ParticleSystem, ALoweredCapacityEmitsNothingMoreWhileMoreAreAlive) {
    StillSystem s;
    s.system.capacity = 100;
    s.system.initialCount = 100;
    s.system.emissionRate = 1000;
    s.system.Reset();
    s.system.Restart();
    s.system.capacity = 10; // a driver lowers it
    s.system.Update(0.1f);
    // The room left is 10 - 100, below zero, and has to count as none. The step would otherwise
    // add 1000 x 0.1 = 100 births; the particles already alive are kept.
    EXPECT_EQ(s.Live(), 100u);
}

TEST(ParticleSystem, FrictionOutsideZeroToOneIsClampedWhenStepping) {
    struct Case {
        float friction;
        float speedAfter; // of a particle at 1 unit per second, one step of 0.1 s
    };
    // A step scales the speed by (1 - friction)^dt. Friction -1 counts as 0 and keeps the speed, 2
    // counts as 1 and stops the particle, and NaN counts as 0 instead of spreading into the
    // velocity.
    for (const Case c : {Case{-1.0f, 1.0f}, Case{2.0f, 0.0f}, Case{NAN, 1.0f}}) {
        SCOPED_TRACE(c.friction);
        Faller f(1.0f, {0.0f, 0.0f, 0.0f});
        f.system.friction = c.friction;
        f.system.Update(0.1f);
        EXPECT_NEAR(glm::length(f.First().velocity), c.speedAfter, 1e-5f);
    }
}

TEST(ParticleSystem, APlaneIsUsedWithAUnitNormalAndBouncesByTheRebound) {
    struct Case {
        float rebound;
        float heightAfter; // fell 0.1 from 0.05 above the plane y = 0
        float verticalSpeedAfter;
    };
    // The particle ends 0.05 below the plane. Rebound scales both the depth it is lifted back by
    // and the speed it leaves with: 0.5 gives a height of 0.025 and an upward speed of 0.5.
    for (const Case c : {Case{0.0f, 0.0f, 0.0f}, Case{0.5f, 0.025f, 0.5f}, Case{1.0f, 0.05f, 1.0f}}) {
        SCOPED_TRACE(c.rebound);
        Faller f(1.0f, {0.0f, 0.05f, 0.0f});
        f.system.plane = {0.0f, 2.0f, 0.0f, 0.0f};
        f.system.rebound = c.rebound;
        f.system.Update(0.1f);
        // Update stores the normalised plane back in the field: the normal (0, 2, 0) becomes (0,
        // 1, 0).
        EXPECT_EQ(f.system.plane, glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(f.First().position.y, c.heightAfter, 1e-6f);
        EXPECT_NEAR(f.First().velocity.y, c.verticalSpeedAfter, 1e-6f);
    }
}

TEST(ParticleSystem, OneStepOfGravityPullsAndFrictionMatchesHandValues) {
    StillSystem s;
    s.system.position = {0.48f, 0.64f, 0.6f}; // born here, then the emitter moves to the origin
    s.system.gravity = {-5.0f, -5.0f};
    s.system.radial = {2.0f, 2.0f};
    s.system.tangential = {3.0f, 3.0f};
    s.system.friction = 0.5f;
    s.system.initialCount = 1;
    s.system.Reset();
    s.system.Restart();
    // Must follow Restart, so that the particle keeps its birthplace while the pulls are measured
    // from the origin. Its offset then has length 1 (0.2304 + 0.4096 + 0.36), so it serves
    // directly as the radial direction.
    s.system.position = glm::vec3(0.0f);
    s.system.Update(0.1f);
    // d = (0.48, 0.64, 0.6); (x: 0.96 - 1.92, y: 1.28 + 1.44 - 5, z: 1.2 + 1.8) x 0.1, then x 0.5^0.1.
    ExpectVec3Near(s.First().velocity, {-0.08957117f, -0.21273152f, 0.27990990f});
    // The new velocity already moves the particle in the same step: x = 0.48 - 0.08957 x 0.1 =
    // 0.47104.
    ExpectVec3Near(s.First().position, {0.47104288f, 0.61872685f, 0.62799099f});
    ExpectVec3Near(s.First().tail, {0.48f, 0.64f, 0.6f});
}

TEST(ParticleSystem, ShowsTheMiddleColourAtHalfItsLife) {
    StillSystem s;
    s.system.lifetime = {1.0f, 1.0f};
    s.system.colorStart = {1.0f, 0.0f, 0.0f, 1.0f};
    s.system.colorMid = {0.0f, 1.0f, 0.0f, 0.5f};
    s.system.colorEnd = {0.0f, 0.0f, 1.0f, 0.0f};
    s.system.initialCount = 1;
    s.system.Reset();
    s.system.Restart();
    // Eight steps of 0.0625 add up to exactly 0.5 in binary floating point, which is why the next
    // check can ask for equality.
    for (int i = 0; i < 8; ++i) s.system.Update(0.0625f);
    EXPECT_EQ(s.First().color, s.system.colorMid);
    // A step before, at 0.4375: 7/8 of the way from the start to the middle.
    const glm::vec4 before = s.First().previousColor;
    EXPECT_FLOAT_EQ(before.r, 0.125f);
    EXPECT_FLOAT_EQ(before.g, 0.875f);
    // Alpha falls from 1 towards 0.5, so 7/8 of the way is 1 - 0.4375 = 0.5625.
    EXPECT_FLOAT_EQ(before.a, 0.5625f);
    s.system.Update(0.0625f);
    // At age 0.5625 the second half of the ramp is 0.0625 / 0.5 = 1/8 done.
    EXPECT_FLOAT_EQ(s.First().color.b, 0.125f) << "from the middle to the end";
}

TEST(ParticleSystem, TheSegmentLengthShortensTheTail) {
    for (float length : {1.0f, 0.5f, 0.25f}) {
        SCOPED_TRACE(length);
        Faller f(2.0f, {0.0f, 0.0f, 0.0f});
        f.system.segmentLength = length;
        f.system.Update(0.1f);
        // The particle covers 2 x 0.1 = 0.2 in the step, and the tail lies that far behind it
        // times the length: 0.05 for 0.25.
        EXPECT_NEAR(glm::distance(f.First().tail, f.First().position), 0.2f * length, 1e-6f);
    }
}

TEST(ParticleSystem, ALifeOfZeroDiesAtItsFirstStep) {
    StillSystem s;
    s.system.lifetime = {0.0f, 0.0f};
    s.system.initialCount = 10;
    s.system.Reset();
    s.system.Restart();
    // Restart births without ageing, so even particles with no life are there until the first
    // Update.
    EXPECT_EQ(s.Live(), 10u);
    s.system.Update(0.001f);
    EXPECT_EQ(s.Live(), 0u);
}

namespace {

// A 2 x 2 square outline around the origin, in z = 0.
void AddSquare(SceneNode& node) {
    VectorShape* shape = node.AddShape();
    // The first corner is repeated at the end to close the outline: five points make four edges.
    for (const glm::vec3& p : {glm::vec3(-1, -1, 0), glm::vec3(1, -1, 0), glm::vec3(1, 1, 0), glm::vec3(-1, 1, 0),
                               glm::vec3(-1, -1, 0)})
        shape->AddPoint(p);
}

} // namespace

TEST(ParticleSystem, WithASourceEveryBirthLiesOnItsOutline) {
    StillSystem s;
    SceneNode square;
    // The shape hangs on a child, so births also have to find outlines below the source node
    // itself.
    AddSquare(*square.AddChild());
    s.system.sourceNode = &square;
    // Well away from the square: births on a source take its coordinates and are not shifted by
    // the emitter.
    s.system.position = {5.0f, 5.0f, 5.0f};
    s.system.initialCount = 200;
    s.system.Reset();
    s.system.Restart();
    ASSERT_EQ(s.Live(), 200u);
    for (const Particle& p : s.system.GetParticles()) {
        const glm::vec3 q = p.position;
        // The larger of |x| and |y| is 1 everywhere on the outline, as at (0.3, -1), and smaller
        // inside it: (0.3, 0.4) gives 0.4.
        const float edge = std::max(std::abs(q.x), std::abs(q.y));
        ASSERT_NEAR(edge, 1.0f, 1e-5f) << q.x << ", " << q.y;
        ASSERT_EQ(q.z, 0.0f);
    }
}

TEST(ParticleSystem, AnEmptySourceBirthsOnTheEmittersPathAfterTheSameDraws) {
    // The generator's next value after one birth, with a square and with an empty tree.
    const auto nextDrawAfterOneBirth = [](const SceneNode& source, glm::vec3& born) {
        // Resets the generator, so both calls start from the same state and their next draws can
        // be compared.
        StillSystem s;
        s.system.sourceNode = &source;
        s.system.position = {2.0f, 3.0f, 4.0f};
        s.system.initialCount = 1;
        s.system.Reset();
        s.system.Restart();
        born = s.First().position;
        return platform::RuntimeRand();
    };
    SceneNode square, empty;
    AddSquare(square);
    // A shape without points: the tree has a node and a shape but no outline to be born on.
    empty.AddChild()->AddShape();
    glm::vec3 onSquare, onEmpty;
    const int afterSquare = nextDrawAfterOneBirth(square, onSquare);
    // Equal next values show that a birth uses up the same draws whether or not the source has an
    // outline, so emptying a source does not shift the random values that follow.
    EXPECT_EQ(nextDrawAfterOneBirth(empty, onEmpty), afterSquare);
    EXPECT_EQ(onEmpty, glm::vec3(2.0f, 3.0f, 4.0f)) << "not the world origin";
}

TEST(ParticleSystem, KeepsItsStorageOverAHundredFrames) {
    ProductionRunMode mode;
    ParticleSystem system;
    system.capacity = 500;
    system.emissionRate = 1000;
    // Lives this short make particles die and be born throughout the 100 frames. At 1000 per
    // second and at most 0.3 s, about 300 can be alive, below the capacity of 500.
    system.lifetime = {0.05f, 0.3f};
    system.friction = 0.2f;
    system.plane = {0.0f, 1.0f, 0.0f, -2.0f};
    system.Reset();
    // Taken after Reset, which reserves the storage. An unchanged address in every later frame
    // means the vector was never reallocated.
    const Particle* storage = system.GetParticles().data();
    const size_t reserved = system.GetParticles().capacity();
    for (int frame = 0; frame < 100; ++frame) {
        system.Update(1.0f / 60);
        ASSERT_EQ(system.GetParticles().data(), storage) << "frame " << frame;
        ASSERT_EQ(system.GetParticles().capacity(), reserved);
    }
    // Without live particles the checks in the loop would hold trivially.
    EXPECT_GT(system.GetParticles().size(), 0u);
}
