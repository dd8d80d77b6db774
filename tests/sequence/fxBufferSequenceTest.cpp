// The buffered nested sequence without GL: its record, the buffer attributes
// it shares with fxBufferDisplay (all but "Unbind") after fxSequence's, and
// its saved form. It is played in fxBufferSequenceGlTest.cpp.
#include "nimbar/sequence/fxBufferSequence.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

using namespace effect_checks;

TEST(fxBufferSequence, IsANestedSequenceWithTheBufferAttributesButUnbind) {
    FxClassInfo* record = fxBufferSequence::DeclareAttributes();
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxBufferSequence"), record);
    EXPECT_EQ(record->classIndex, 36);
    EXPECT_EQ(record->parent, fxSequence::GetClassInfo());
    // Only the rows this class adds itself are compared here, with false leaving "Unbind" out;
    // what it inherits from fxSequence is looked up by name further down.
    ExpectOwnAttributes(*record, BufferAttributeRows(false));
    fxBufferSequence effect(record);
    EXPECT_EQ(effect.outputBuffer, effect.GetRenderBuffer()) << "the output buffer is the embedded one from the start";
    EXPECT_TRUE(effect.IsKindOf("fxSequence"));
    // Sharing the buffer attributes does not make it a display: a check by class for
    // fxBufferDisplay passes over this effect.
    EXPECT_FALSE(effect.IsKindOf(fxBufferDisplay::kClassName));
    EXPECT_EQ(effect.nested.GetOwner(), &effect);
    // The lookups below go through the effect's own copy of the record, which must still hold the
    // inherited "TimeScale".
    EXPECT_TRUE(effect.classInfo->copy) << "per-instance records through fxSequence";
    EXPECT_NE(effect.classInfo->FindAttribute("TimeScale"), nullptr);
    EXPECT_EQ(effect.classInfo->FindAttribute("Unbind"), nullptr);
}

TEST(fxBufferSequence, SavedValuesLoadBackTheSame) {
    // The items in nest/child.seq are probes, so their class must be registered before anything
    // builds that file.
    sequence_test::RegisterProbeClasses();
    // Properties of both fxSequence and the buffer are mixed; 0.25 and 0.75 are exact in binary,
    // so rounding cannot upset the comparison.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferSequence", "Properties": {
        "Name": "Screen", "Sequence File": "nest/child.seq", "TimeScale": 0.25, "FrameSeek": 30,
        "ColorFormat": 1, "SizePixel.x": 128, "SizePixel.y": 64, "KeepRatio": false, "Clear": true,
        "BackColor.b": 0.75, "Debug/BufferDepth": true, "Vector/Enabled": true, "Fluid/BloomIterations": 4}})");
}
