/*
 * Checks the effect that pushes a source's vertices along a direction inside an ellipsoidal zone.
 * UpdateZone comes first: it works out centre, unit direction and fade, stores them in the effect,
 * and returns false when there is nothing usable to apply. ApplyWave then moves vertices by those
 * stored values, ApplyToRange limits it to part of a list, and ApplyToDisplay picks the part that
 * the source drew in the current frame. With d as the distance from the centre in units of the
 * zone size, the push fades out as 1 - d², from full strength in the middle to none on the
 * surface.
 */
#include "nimbar/effects/vector/fxVectorDeformWave.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "sequence/SequenceTestEffects.h"
#include "support/NearChecks.h"
#include "support/NonFinite.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// Owns the effect and gives typed access to it. One instance must serve a whole sequence of calls,
// since the results of UpdateZone are kept in it for the calls that follow.
struct Wave {
    Wave() : effect(fxVectorDeformWave::CreateInstance(fxVectorDeformWave::DeclareAttributes())) {}
    fxVectorDeformWave& operator*() const { return dynamic_cast<fxVectorDeformWave&>(*effect); }
    fxVectorDeformWave* operator->() const { return &**this; }
    std::unique_ptr<fxBase> effect;
};

// Colour, flags and thickness get recognisable values, so that a wave writing to more than the
// position would be noticed.
VectorVertex MarkedVertex(float x, float y, float z) {
    VectorVertex v;
    v.position = {x, y, z};
    v.color = {0.25f, 0.5f, 0.75f};
    v.flags = 0x40;
    v.thickness = 0.3f;
    return v;
}

// The positions of `vertices` after the wave.
std::vector<glm::vec3> Waved(const fxVectorDeformWave& wave, std::vector<VectorVertex> vertices) {
    // The list was passed by value, so the caller's vertices stay as they were. UpdateZone must
    // have succeeded before, as ApplyWave works from what it stored.
    wave.ApplyWave(vertices.data(), static_cast<int>(vertices.size()));
    std::vector<glm::vec3> positions;
    for (const VectorVertex& v : vertices) positions.push_back(v.position);
    return positions;
}

} // namespace

TEST(fxVectorDeformWave, DeclaresItsZoneAndWaveInOrder) {
    ExpectOwnAttributes(*fxVectorDeformWave::DeclareAttributes(), {{"Source", Type::String},
                                                                    {"ZoneAttached", Type::Bool},
                                                                    {"ZonePos", Type::Vec3, 0},
                                                                    {"ZoneSize", Type::Vec3, 0.5f, 0.001f, 5},
                                                                    {"WaveDir", Type::Vec3, 0, -1, 1},
                                                                    {"WavePeriod1", Type::Float, 1, 0, 10},
                                                                    {"WavePeriod2", Type::Float, 1, 0, 10},
                                                                    {"WaveMinMax", Type::Vec2, -0.1f, -1, 1},
                                                                    {"WavePhase", Type::Float, 0, -5, 5},
                                                                    {"Debug", Type::Bool}});
    const FxClassInfo& info = *fxVectorDeformWave::GetClassInfo();
    EXPECT_EQ(info.group, "Vector");
    EXPECT_EQ(info.editorColor, 0xff5ceaf4u);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxVectorDeformWave"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 33);
}

TEST(fxVectorDeformWave, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxVectorDeformWave", "Properties": {
        "Source": "Logo", "ZoneAttached": true, "ZonePos.x": 0.5, "ZoneSize.y": 2, "WaveDir.z": -1,
        "WavePeriod1": 3, "WavePeriod2": 4, "WaveMinMax.y": 0.5, "WavePhase": -2, "Debug": true}})");
}

TEST(fxVectorDeformWave, DoesNothingWithoutAUsableDirectionOrZone) {
    Wave wave;
    // A new effect therefore moves nothing until a direction is set, even though its zone has a
    // valid default size.
    EXPECT_FALSE(wave->UpdateZone(nullptr)) << "the default direction is 0";
    struct Case {
        const char* what;
        glm::vec3 direction;
        glm::vec3 size;
    };
    // A direction has to be normalized and the distances are divided by the zone's sides, so one
    // bad component is enough to spoil every moved position. Each case breaks just one of the two
    // inputs; a length of 0.0001 already counts as no direction.
    for (const Case& c : std::initializer_list<Case>{{"NaN direction", {kNaN, 0, 0}, {1, 1, 1}},
                                                     {"infinite direction", {0, kInf, 0}, {1, 1, 1}},
                                                     {"tiny direction", {0.0001f, 0, 0}, {1, 1, 1}},
                                                     {"flat zone", {1, 0, 0}, {1, 0, 1}},
                                                     {"NaN zone", {1, 0, 0}, {1, 1, kNaN}}}) {
        SCOPED_TRACE(c.what);
        wave->WaveDir = c.direction;
        wave->ZoneSize = c.size;
        EXPECT_FALSE(wave->UpdateZone(nullptr));
    }
    wave->WaveDir = {0, 0.5f, 0};
    wave->ZoneSize = {1, 1, 1};
    ASSERT_TRUE(wave->UpdateZone(nullptr));
    // The given length of 0.5 is gone: WaveDir only says where to, and the amount comes from
    // WaveMinMax.
    EXPECT_EQ(wave->unitDirection, glm::vec3(0, 1, 0));
}

TEST(fxVectorDeformWave, PushesTheCentreByTheSineAndLeavesTheSurface) {
    Wave wave;
    wave->WaveDir = {0, 2, 0};
    wave->ZoneSize = {1, 1, 1};
    wave->WaveMinMax = {-0.1f, 0.3f}; // mid 0.1, half 0.2
    wave->WavePeriod1 = 2.0f;
    wave->WavePhase = 0.5f;
    // WavePeriod1 multiplies the time: 0.5 + 0.25 x 2 = 1. WavePeriod2 multiplies d² and adds
    // nothing at the centre.
    wave->localTime = 0.25f; // phase 1
    const ScopedTickRate rate(60.0f);
    // After 0.25 seconds 15 of the 30 ticks have passed. The rate must be in force before
    // UpdateZone, which is where the fade is calculated.
    wave->FadeIn = 30;       // half a second at 60 ticks: fade 0.5
    ASSERT_TRUE(wave->UpdateZone(nullptr));
    EXPECT_FLOAT_EQ(wave->fade, 0.5f);
    std::vector<VectorVertex> vertices = {MarkedVertex(0, 0, 0), MarkedVertex(1, 0, 0), MarkedVertex(0, 0, -1),
                                          MarkedVertex(2, 2, 2)};
    wave->ApplyWave(vertices.data(), 4);
    // The sine runs between the two bounds: (0.841 x 0.2 + 0.1) x 0.5 is about 0.134. The next two
    // vertices lie exactly on the surface, where 1 - d² is 0, and the last lies outside, where the
    // factor must not turn negative and pull it back.
    ExpectNear(vertices[0].position, {0, (std::sin(1.0f) * 0.2f + 0.1f) * 0.5f, 0}, 1e-5f);
    ExpectNear(vertices[1].position, {1, 0, 0}, 1e-5f);
    ExpectNear(vertices[2].position, {0, 0, -1}, 1e-5f);
    ExpectNear(vertices[3].position, {2, 2, 2}, 1e-5f);
    EXPECT_EQ(vertices[0].color, glm::vec3(0.25f, 0.5f, 0.75f)) << "only positions change";
    EXPECT_EQ(vertices[0].flags, 0x40);
    EXPECT_FLOAT_EQ(vertices[0].thickness, 0.3f);
}

TEST(fxVectorDeformWave, EqualBoundsGiveABulgeWithoutWaves) {
    Wave wave;
    wave->WaveDir = {0, 0, 1};
    wave->ZoneSize = {1, 2, 1};
    // Half the difference of equal bounds is 0, so the sine drops out and WavePeriod2 has no
    // effect. What stays is the middle value, 0.2.
    wave->WaveMinMax = {0.2f, 0.2f};
    wave->WavePeriod2 = 7.0f;
    ASSERT_TRUE(wave->UpdateZone(nullptr));
    const std::vector<glm::vec3> moved =
        Waved(*wave, {MarkedVertex(0.5f, 0, 0), MarkedVertex(0, 1, 0), MarkedVertex(0, 0, 0)});
    // The vertex at x = 0.5 is halfway out, which leaves 1 - 0.25 = 0.75 of the push. The one at y
    // = 1 is also halfway, as that side measures 2.
    ExpectNear(moved[0], {0.5f, 0, 0.2f * 0.75f}, 1e-5f);
    ExpectNear(moved[1], {0, 1, 0.2f * 0.75f}, 1e-5f); // the zone is twice as tall
    ExpectNear(moved[2], {0, 0, 0.2f}, 1e-5f);
}

TEST(fxVectorDeformWave, AnAttachedZoneTurnsWithTheSourceRoot) {
    SceneNode root;
    root.ownMatrix = true; // a quarter turn about z, then one to the right
    root.matrix = glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)) *
                  glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    Wave wave;
    wave->ZoneAttached = true;
    wave->ZonePos = {0.5f, 0, 0};
    wave->ZoneSize = {0.25f, 1, 1};
    wave->WaveDir = {1, 0, 0};
    wave->WaveMinMax = {0.2f, 0.2f};
    ASSERT_TRUE(wave->UpdateZone(&root));
    // The turn takes (0.5, 0, 0) to (0, 0.5, 0), and the shift then makes it (1, 0.5, 0). The
    // direction is turned but not shifted, or it would no longer be a direction.
    ExpectNear(wave->zoneCentre, {1, 0.5f, 0}, 1e-5f);
    ExpectNear(wave->unitDirection, {0, 1, 0}, 1e-5f);
    // The zone's short side (0.25) now lies along y.
    const std::vector<glm::vec3> moved =
        Waved(*wave, {MarkedVertex(1, 0.5f, 0), MarkedVertex(1.2f, 0.5f, 0), MarkedVertex(1, 0.7f, 0)});
    ExpectNear(moved[0], {1, 0.7f, 0}, 1e-5f);
    // The distance is measured along the zone's turned axes. An offset of 0.2 in x falls on a side
    // of 1, giving d² = 0.04; the same offset in y falls on the side of 0.25, giving 0.8² = 0.64.
    ExpectNear(moved[1], {1.2f, 0.5f + 0.2f * (1 - 0.04f), 0}, 1e-5f);
    ExpectNear(moved[2], {1, 0.7f + 0.2f * (1 - 0.64f), 0}, 1e-5f);
    // The matrix still holds the turn and the shift, but without ownMatrix it does not count, so
    // an attached zone behaves like a free one.
    root.ownMatrix = false; // no transform: the zone stays where it is given
    ASSERT_TRUE(wave->UpdateZone(&root));
    ExpectNear(wave->zoneCentre, {0.5f, 0, 0}, 1e-5f);
}

TEST(fxVectorDeformWave, CutsRangesToTheListAndNeverWraps) {
    Wave wave;
    wave->WaveDir = {1, 0, 0};
    // All vertices sit at the centre of a huge zone and get a push of 1 if they are reached, so
    // comparing x with 0.5 tells clearly which ones were.
    wave->ZoneSize = {100, 100, 100};
    wave->WaveMinMax = {1, 1};
    ASSERT_TRUE(wave->UpdateZone(nullptr));
    struct Case {
        int before, after;
        std::vector<bool> moved;
    };
    // The range runs from `before` up to but not including `after`, cut to the four vertices there
    // are: 1..3 moves vertices 1 and 2, and 2..10 moves 2 and 3. A range past the end or running
    // backwards moves nothing, and a negative start counts from 0.
    for (const Case& c : std::initializer_list<Case>{{1, 3, {false, true, true, false}},
                                                     {2, 10, {false, false, true, true}},
                                                     {6, 8, {false, false, false, false}},
                                                     {3, 1, {false, false, false, false}},
                                                     {-4, 1, {true, false, false, false}}}) {
        SCOPED_TRACE(testing::Message() << c.before << ".." << c.after);
        std::vector<VectorVertex> vertices(4, MarkedVertex(0, 0, 0));
        wave->ApplyToRange(vertices.data(), 4, c.before, c.after);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(vertices[i].position.x > 0.5f, c.moved[i]) << i;
    }
}

TEST(fxVectorDeformWave, MovesOnlyWhatTheSourceDrewIntoThisDisplayThisFrame) {
    // The clock is shared by the whole program, so it is reset here for a known frame number and
    // again at the end for the tests that follow.
    RenderState::clock = {};
    VectorDisplay display, other;
    display.drawList.Allocate(16);
    other.drawList.Allocate(16);
    SceneNode root;
    VectorShape* line = root.AddShape();
    line->AddPoint({0, 0, 0});
    line->AddPoint({0.5f, 0, 0});
    display.AddDot(MarkedVertex(0, 0, 0)); // another effect's, before the source
    // Drawing makes the root remember the display, the frame and the counts before and after.
    // ApplyToDisplay needs that record, so the draw has to come first.
    root.Draw(display);
    display.AddDot(MarkedVertex(0, 0, 0)); // and after it
    Wave wave;
    wave->WaveDir = {0, 1, 0};
    wave->ZoneSize = {2, 2, 2};
    wave->WaveMinMax = {0.1f, 0.1f};
    ASSERT_TRUE(wave->UpdateZone(&root));
    wave->ApplyToDisplay(display, root);
    // The pushes are 0.1 at the centre and 0.1 x (1 - 0.0625) at x = 0.5, so both ends rise. The
    // dots lie in the middle of the zone too and stay only because the source did not draw them.
    for (const VectorVertex& v : display.drawList.strips) EXPECT_GT(v.position.y, 0.0f);
    for (const VectorVertex& v : display.drawList.dots) EXPECT_EQ(v.position.y, 0.0f);

    // Waves add up when applied again, so an unchanged height shows that neither of the next two
    // calls touched this vertex.
    const float y = display.drawList.strips.items[1].position.y;
    wave->ApplyToDisplay(other, root); // drawn into another display: nothing there
    RenderState::clock.frameCounter += 1; // a later frame: the counts are stale
    wave->ApplyToDisplay(display, root);
    EXPECT_EQ(display.drawList.strips.items[1].position.y, y);
    RenderState::clock = {};
}
