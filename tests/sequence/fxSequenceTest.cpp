#include "nimbar/sequence/fxSequence.h"

#include "nimbar/effects/framework/FxRegistry.h"

#include <gtest/gtest.h>

#include <memory>

TEST(fxSequence, IsTheRegistrysClass1AndOwnsItsNestedTimelineFromConstruction) {
    FxRegistry& registry = FxRegistry::GetInstance();
    FxClassInfo* record = registry.FindClass("fxSequence");
    ASSERT_EQ(record, fxSequence::GetClassInfo());
    EXPECT_EQ(record->classIndex, 1);

    std::unique_ptr<fxBase> effect = record->factory(record);
    auto* nested = dynamic_cast<fxSequence*>(effect.get());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->nested.GetOwner(), nested);
    EXPECT_EQ(nested->nested.rootFlag, 0);
    EXPECT_NE(nested->classInfo, record) << "each instance works on its own records";
    EXPECT_EQ(nested->usedSlots, 0);
}

TEST(fxSequence, HandsOutEachExposureSlotOnceAndZeroed) {
    fxSequence effect(fxSequence::DeclareAttributes());
    effect.exposureSlots[0] = 99;
    EXPECT_EQ(effect.TakeSlot(), &effect.exposureSlots[0]);
    EXPECT_EQ(effect.exposureSlots[0], 0);
    EXPECT_EQ(effect.TakeSlot(), &effect.exposureSlots[1]);
    effect.usedSlots = ExposureSlots::kSlotCount;
    EXPECT_FALSE(effect.HasFreeSlot());
    EXPECT_EQ(effect.TakeSlot(), nullptr);
}
