// The particle system drawn on a vector display: the vertices it appends and
// a burst read back from a 64 x 64 target.
#include "nimbar/effects/particles/ParticleSystem.h"

#include "nimbar/core/RunMode.h"
#include "platform/RuntimeRandom.h"
#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Checks the drawing of particles at two depths: the vertices Draw appends to a display's draw
// list, and the pixels a rendered burst leaves. The fixture fixes the run mode and the random
// sequence, and switches gravity off. A test then fills the shared system through Reset, Restart
// and one Update, makes a display and calls Draw on it. Only the burst test goes on to Render and
// Read.
class ParticleSystemGl : public VectorGlFixture {
protected:
    void SetUp() override {
        VectorGlFixture::SetUp();
        runModeBit = 1 << 3;
        platform::ResetRuntimeRand();
        system.gravity = {0.0f, 0.0f};
        system.lifetime = {10.0f, 10.0f};
    }
    void TearDown() override {
        runModeBit = savedRunMode;
        VectorGlFixture::TearDown();
    }

    // Two particles flying apart from the emitter, stepped once: their
    // colours and alphas change on the way (start alpha 1, end alpha 0).
    void TwoStepped() {
        system.radius = 0.0f;
        system.speed = {1.0f, 1.0f};
        system.spread = 360.0f;
        system.colorStart = {1.0f, 0.5f, 0.25f, 1.0f};
        system.colorEnd = {0.0f, 1.0f, 1.0f, 0.0f};
        // Restart births this burst, so the count and the birth settings have to be in place
        // before it.
        system.initialCount = 2;
        system.Reset();
        system.Restart();
        system.Update(1.0f);
    }

    ParticleSystem system;
    // Read when the fixture is constructed, before SetUp overwrites the global, so TearDown can
    // put the earlier mode back.
    int savedRunMode = runModeBit;
};

} // namespace

TEST_F(ParticleSystemGl, DrawAppendsOneSegmentOfFourVerticesPerParticle) {
    TwoStepped();
    VectorDisplay& d = MakeDisplay();
    // Taken before Draw, so that only the segments Draw adds are counted.
    const int segments = d.drawList.segmentCount;
    system.Draw(d, 0.5f);
    // Two particles of four vertices each. The loop below indexes up to item 7, so a shorter list
    // has to stop the test here.
    ASSERT_EQ(d.drawList.strips.count, 8);
    EXPECT_EQ(d.drawList.segmentCount, segments + 2);
    EXPECT_EQ(d.drawList.dots.count, 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Particle& p = system.GetParticles()[static_cast<size_t>(i)];
        const VectorVertex* v = &d.drawList.strips.items[static_cast<size_t>(4 * i)];
        const int32_t tailAlpha = VectorAlphaFlags(p.previousColor.a * 0.5f);
        const int32_t headAlpha = VectorAlphaFlags(p.color.a * 0.5f);
        EXPECT_NE(tailAlpha, headAlpha) << "the alpha moved in the step";
        // Each strip runs tail, tail, head, head. Its first vertex carries the start flag and its
        // last the end flag, which keeps neighbouring particles separate.
        EXPECT_EQ(v[0].flags, tailAlpha | PTF_LINE_STRIPSTART);
        EXPECT_EQ(v[1].flags, tailAlpha);
        EXPECT_EQ(v[2].flags, headAlpha);
        EXPECT_EQ(v[3].flags, headAlpha | PTF_LINE_STRIPEND);
        for (int k : {0, 1}) {
            EXPECT_EQ(v[k].position, p.tail);
            EXPECT_EQ(v[k].color, glm::vec3(p.previousColor));
        }
        for (int k : {2, 3}) {
            EXPECT_EQ(v[k].position, p.position);
            EXPECT_EQ(v[k].color, glm::vec3(p.color));
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].thickness, 1.0f);
    }
}

TEST_F(ParticleSystemGl, DrawsDotsWithoutSegmentsAndNothingAtFadeZero) {
    TwoStepped();
    VectorDisplay& d = MakeDisplay();
    system.Draw(d, 0.0f);
    EXPECT_EQ(d.drawList.strips.count, 0);
    EXPECT_EQ(d.drawList.dots.count, 0);
    // A segment length of zero or less selects dots instead of strips.
    for (float length : {0.0f, -1.0f}) {
        SCOPED_TRACE(length);
        system.segmentLength = length;
        // The list keeps the dots of the earlier pass: the count before drawing is 0 for the first
        // length and 2 for the second.
        const int before = d.drawList.dots.count;
        system.Draw(d, 0.25f);
        ASSERT_EQ(d.drawList.dots.count, before + 2);
        const Particle& p = system.GetParticles()[1];
        const VectorVertex& dot = d.drawList.dots.items[static_cast<size_t>(before + 1)];
        EXPECT_EQ(dot.position, p.position);
        EXPECT_EQ(dot.color, glm::vec3(p.color));
        EXPECT_EQ(dot.flags, VectorAlphaFlags(p.color.a * 0.25f));
        EXPECT_EQ(dot.thickness, 1.0f);
    }
    EXPECT_EQ(d.drawList.strips.count, 0);
}

TEST_F(ParticleSystemGl, ABurstLightsPixelsOnlyAroundTheEmitter) {
    // 5 units a pixel: every particle stays within a pixel of its birth.
    camera.camera.mvp = glm::ortho(-160.0f, 160.0f, -160.0f, 160.0f, -160.0f, 160.0f);
    // From the left edge at -160 to 80 is 240 units, and 240 / 5 = 48; y works out the same.
    system.position = {80.0f, 80.0f, 0.0f}; // pixel (48, 48)
    system.radius = 1.0f;
    system.speed = {0.5f, 2.0f};
    system.spread = 360.0f;
    system.colorStart = system.colorEnd = {1.0f, 1.0f, 1.0f, 1.0f};
    system.initialCount = 300;
    system.Reset();
    system.Restart();
    system.Update(0.1f);
    VectorDisplay& d = MakeDisplay();
    system.Draw(d, 1.0f);
    Render();
    // The lines are drawn some pixels thick whatever the scale: the light
    // gathers around the emitter's pixel and nowhere else.
    int lit = 0, far = 0;
    double weight = 0.0, sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int red = Read(x, y)[0];
            // Faint pixels count neither as lit nor as far.
            if (red < 16) continue;
            ++lit;
            // Adds 1 when the pixel lies more than 12 pixels away, compared in squares: (58, 55)
            // gives 100 + 49 = 149, over 144.
            far += (x - 48) * (x - 48) + (y - 48) * (y - 48) > 12 * 12;
            weight += red;
            // Weighted by brightness and taken at pixel centres, so light spread evenly over
            // pixels 47 and 48 averages to 48.0.
            sumX += red * (x + 0.5);
            sumY += red * (y + 0.5);
        }
    // In a black image `far` would be 0 as well, so this shows that something was drawn at all.
    EXPECT_GT(lit, 20);
    EXPECT_EQ(far, 0);
    EXPECT_NEAR(sumX / weight, 48.0, 1.0);
    EXPECT_NEAR(sumY / weight, 48.0, 1.0);
}
