/*
 * Checks the video clip effect without playing a timeline: its attribute record, its saved form
 * and its answer to edits. Two tests take the class record from DeclareAttributes and build
 * effects straight on it; the other works from JSON that names the class. The record is the same
 * object the registry holds, so a test should read it and leave it unchanged.
 */
#include "nimbar/effects/video/fxBufferVideo.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/effects/framework/FxRegistry.h"

#include <gtest/gtest.h>

using namespace effect_checks;
using Type = FxAttributeType;

TEST(fxBufferVideo, DeclaresItsAttributesAfterTheBufferOnes) {
    const FxClassInfo& info = *fxBufferVideo::DeclareAttributes();
    EXPECT_EQ(info.parent, fxBufferDisplay::GetClassInfo());
    EXPECT_EQ(info.group, "Buffer");
    EXPECT_EQ(info.editorColor, 0xffeea600u);
    // After name and type, a row gives the default and then the lower and upper bounds, where it
    // has them.
    ExpectOwnAttributes(info, {{"DumpImg", Type::Button},
                               {"MaxWidth", Type::Int, 256, 16, 1024},
                               {"MaxHeight", Type::Int, 200, 16, 1024},
                               {"AutoAdjustSize", Type::Bool, 0},
                               {"First Frame Duration", Type::Float, 0, 0, 20},
                               {"MultiThreaded", Type::Bool, 1},
                               {"SystemTime", Type::Bool, 0},
                               {"ScaleTime", Type::Float, 2, 0, 10},
                               {"_Separator_", Type::Separator},
                               {"Videos", Type::Array, 1, 0, 16}});
    EXPECT_EQ(info.attributes[0]->tooltip, "Dump decoded image for debug (fxBufferVideo.png)");
    const FxAttribute& videos = *info.attributes.back();
    ASSERT_EQ(videos.children.size(), 17u) << "the count and 16 clips";
    const FxAttribute& last = *videos.children.back();
    EXPECT_EQ(last.fullName, "Videos[15]");
    EXPECT_EQ(last.type, Type::VideoClip);
    EXPECT_EQ(last.fileFilter, ".bpg");
    // The buffer attributes come from the parent record.
    EXPECT_NE(info.FindAttribute("InterpColor"), nullptr);
    // Compares addresses: the registry must hold this very record, not an equal copy.
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxBufferVideo"), &info);

    fxBufferVideo effect(const_cast<FxClassInfo*>(&info));
    EXPECT_TRUE(effect.Videos[0].Enabled);
    EXPECT_EQ(effect.Videos[0].StartFrame, 0);
    // Update 0 offers buffer 1 too, as the timeline test expects (frame + 1) % 2; update 1 is the
    // first to offer buffer 0.
    EXPECT_EQ(effect.outputBuffer, &effect.GetBuffer(1)) << "buffer 1 is offered before the first update";
}

TEST(fxBufferVideo, SavedValuesLoadBackTheSame) {
    // The numbers and switches of the effect's own attributes differ from their defaults, such as
    // ScaleTime 1 against 2; InterpColor comes from the parent record.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBufferVideo", "Properties": {
        "Name": "Clips", "MaxWidth": 64, "MaxHeight": 36, "AutoAdjustSize": true, "First Frame Duration": 1.5,
        "MultiThreaded": false, "SystemTime": true, "ScaleTime": 1.0, "Videos.size": 3,
        "Videos[0].File": "video/clip64x36.bpg", "Videos[1].File": "video/still.bpg", "Videos[1].StartFrame": 4,
        "Videos[2].Enabled": false, "InterpColor": false, "SizePixel.x": 128}})");
}

// An edit of the size or of a clip stops the updates and asks for a restart;
// other edits leave the effect playing.
TEST(fxBufferVideo, SizeAndClipEditsAskForARestart) {
    FxClassInfo* info = fxBufferVideo::DeclareAttributes();
    struct Case {
        const char* attribute;
        bool restarts;
    };
    // Videos[2] lies past the default count of 1, yet its edit must still ask for a restart.
    for (const Case& c : {Case{"MaxWidth", true}, Case{"MaxHeight", true}, Case{"Videos[2].File", true},
                          Case{"Videos.size", true}, Case{"ScaleTime", false}, Case{"MultiThreaded", false}}) {
        SCOPED_TRACE(c.attribute);
        // A new effect for each case, since a ReInit left set would fail the cases that expect
        // false.
        fxBufferVideo effect(info);
        FxAttribute* attribute = info->FindAttribute(c.attribute);
        ASSERT_NE(attribute, nullptr);
        // No value is changed first, so the answer depends on which attribute is named.
        effect.OnAttributeEdited(*attribute);
        EXPECT_EQ(effect.ReInit, c.restarts);
    }
}
