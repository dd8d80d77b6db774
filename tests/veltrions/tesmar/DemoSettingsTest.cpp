/*
 * Pins the values that tesmar::FillSettings writes into an AppSettings, so a changed path, size or
 * flag shows up here.
 */
#include "veltrions/tesmar/Demo.h"

#include <gtest/gtest.h>

TEST(DemoSettings, FillsTheProductionValuesOverTheDefaults) {
    AppSettings settings;
    settings.playRange = true; // whatever was there before is replaced
    tesmar::FillSettings(settings);
    EXPECT_EQ(settings.runMode, 3);
    EXPECT_EQ(settings.title, "Veltrions - Tesmar");
    EXPECT_EQ(settings.dataFolder, "DataTesmar");
    EXPECT_EQ(settings.dataArchive, "./Veltrions-Tesmar.sts");
    EXPECT_EQ(settings.loadCostList, "csv/demo.csv");
    EXPECT_EQ(settings.sequenceFile, "seq/_DemoFull_.seq");
    EXPECT_EQ(settings.launcherWidth, 500);
    EXPECT_EQ(settings.launcherHeight, 256);
    EXPECT_EQ(settings.defaultDisplayBits, 0x1000000);
    EXPECT_EQ(settings.defaultBufferFlags, 2048);
    EXPECT_TRUE(settings.registerContent);
    EXPECT_FALSE(settings.onCommandLine);
    EXPECT_FALSE(settings.onDemoOptions);
    EXPECT_FALSE(settings.onFrame);
    EXPECT_EQ(settings.playStart, 0);
    EXPECT_EQ(settings.playEnd, -1);
    // It was true before the call, so this passes only if FillSettings writes it; the other
    // members start from their defaults.
    EXPECT_FALSE(settings.playRange);
}
