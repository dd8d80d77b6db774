// The deform wave between a scene effect and the display, in a played timeline.
#include "nimbar/effects/vector/fxVectorDeformWave.h"

#include "effects/vector/VectorEffectTestSupport.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

constexpr const char* kLine = R"("Name": "Line")";
constexpr const char* kProbe = R"("Name": "Probe")";
// A bulge of 0.2 upwards in a unit zone: the line's ends (0.5 out) rise 0.2 x 0.75.
constexpr const char* kBulge = R"("Source": "Line", "WaveDir.y": 1, "ZoneSize.x": 1, "ZoneSize.y": 1,
    "ZoneSize.z": 1, "WaveMinMax.x": 0.2, "WaveMinMax.y": 0.2)";

using fxVectorDeformWaveGl = VectorEffectGl;

void ExpectEveryStripVertexAt(float y) {
    ASSERT_FALSE(fxStripProbe::seen.empty());
    for (const glm::vec3& p : fxStripProbe::seen) {
        EXPECT_NEAR(std::abs(p.x), 0.5f, 1e-6f);
        EXPECT_NEAR(p.y, y, 1e-5f);
    }
}

} // namespace

TEST_F(fxVectorDeformWaveGl, MovesTheSourcesLineByTheWave) {
    // Phase 1 + 0.25 x 2: the ends move by (sin(1.5) x 0.2 + 0.1) x 0.75.
    auto sequence = PlayedSequence(Tracks({Item("fxLine", kLine),
                                           Item("fxVectorDeformWave", R"("Source": "Line", "WaveDir.y": -3,
        "ZoneSize.x": 1, "ZoneSize.y": 1, "ZoneSize.z": 1, "WaveMinMax.x": -0.1, "WaveMinMax.y": 0.3,
        "WavePeriod1": 0, "WavePeriod2": 2, "WavePhase": 1)"),
                                           Item("fxStripProbe", kProbe)}));
    PlayFrame(*sequence, 1.0f / 60);
    ExpectEveryStripVertexAt(-(std::sin(1.5f) * 0.2f + 0.1f) * 0.75f);
    EndFrame();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "fxVectorDeformWave"), 0);
}

TEST_F(fxVectorDeformWaveGl, TwoWavesOnOneSourceAdd) {
    auto sequence = PlayedSequence(Tracks({Item("fxLine", kLine), Item("fxVectorDeformWave", kBulge),
                                           Item("fxVectorDeformWave", kBulge), Item("fxStripProbe", kProbe)}));
    PlayFrame(*sequence, 1.0f / 60);
    // The second wave moves what the first moved: from 0.15 up, a little further from the centre.
    const float first = 0.2f * 0.75f;
    ExpectEveryStripVertexAt(first + 0.2f * (1.0f - (0.25f + first * first)));
    EndFrame();
}

TEST_F(fxVectorDeformWaveGl, LeavesWhatTheSourceDrewInAnEarlierFrame) {
    auto sequence = PlayedSequence(Tracks({Item("fxLine", std::string(kLine) + R"(, "Draw": false)"),
                                           Item("fxVectorDeformWave", kBulge), Item("fxStripProbe", kProbe)}));
    auto& line = Find<fxLine>(*sequence, "Line");
    BeginBareFrame();
    line.root.Draw(); // last frame's draw
    EndFrame();
    BeginBareFrame();
    DefaultDisplay().MoveTo(-0.5f, 0, 0); // another effect's line where the counts point
    DefaultDisplay().LineTo(0.5f, 0, 0);
    DefaultDisplay().EndStrip();
    sequence->Update(1.0f / 60);
    ExpectEveryStripVertexAt(0.0f);
    EndFrame();
}

TEST_F(fxVectorDeformWaveGl, AMissingSourceLogsItsLineOnce) {
    auto sequence = PlayedSequence(Tracks({Item("fxLine", kLine), Item("fxVectorDeformWave", R"("Source": "Nope",
        "WaveDir.y": 1)"), Item("fxStripProbe", kProbe)}));
    for (int i = 0; i < 3; ++i) {
        PlayFrame(*sequence, 1.0f / 60);
        ExpectEveryStripVertexAt(0.0f);
        EndFrame();
    }
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[fxVectorDeformWave] VectorScene not found for fx \"Nope\""), 1);
}
