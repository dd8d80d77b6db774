// The per-frame update of a timeline's items, with probes that draw (enabled
// effects run OnUpdate, which needs a GL context for the viewports).
#include "nimbar/sequence/Sequence.h"

#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"
#include "sequence/SequenceTestEffects.h"
#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

#include <string>

using namespace sequence_test;

// "C" comes before "B" because the whole first track runs before the next one. Each effect is
// started and updated before the following one is touched.
TEST(SequenceUpdateGl, EnabledItemsDrawInTrackThenItemOrder) {
    ScopedTickRate rate(60.0f);
    const char* on = R"(, "Enabled": true)";
    auto sequence = ParseSequence(R"({"Tracks": [
        {"Items": [)" + ProbeItem("A", 0, 59, on) + "," + ProbeItem("C", 0, 59, on) + R"(]},
        {"Enabled": false, "Items": [)" + ProbeItem("Off", 0, 59, on) + R"(]},
        {"Items": [)" + ProbeItem("B", 0, 59, on) + "," + ProbeItem("Later", 60, 119, on) + "]}]}");
    sequence->playing = true;
    // Leaves the probes loaded but not playing, so that OnPlay falls into the first update. The
    // notes made on the way are cleared next.
    sequence->SetAllEffectStates(2);
    Calls().clear();
    // 0.1 at 60 ticks a second is about 6 ticks, so "Later", which starts at 60, is not reached.
    // "Off" is within its span and gets OnPlay, but its disabled item keeps it from OnUpdate
    // although the effect itself is enabled.
    sequence->Update(0.1f);
    EXPECT_EQ(Calls(), (CallLog{"A OnPlay", "A OnUpdate", "C OnPlay", "C OnUpdate", "Off OnPlay", "B OnPlay",
                                "B OnUpdate"}));
    Calls().clear();
    sequence->Update(0.0f);
    EXPECT_EQ(Calls(), (CallLog{"A OnUpdate", "C OnUpdate", "B OnUpdate"})) << "a zero step still updates";
}
