#include "nimbar/application/ScreenRecorderConfig.h"

#include "support/ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ScreenRecorderConfig, HoldsItsDefaultsWithoutAFileAndWritesNone) {
    ScopedWorkingDirectory dir;
    {
        ScreenRecorderConfig recorder;
        EXPECT_EQ(recorder.nListbox_SrcItem_current, 0);
        EXPECT_EQ(recorder.nListbox_DestItem_current, 3);
        EXPECT_FALSE(recorder.bCheckBox_LockFPS);
        EXPECT_EQ(recorder._ve._nBitrateMbps, 6);
        EXPECT_EQ(recorder._ve._nFps, 60);
        EXPECT_EQ(recorder._ve._sFfmpegBinary, "../tools/ffmpeg/ffmpeg.exe");
        EXPECT_EQ(recorder._ve._sFilename, "Veltrions.mp4");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ScreenRecorderConfig, LoadsItsKeysFromTheFileInTheWorkingDirectory) {
    ScopedWorkingDirectory dir;
    const std::string text = R"({"ScreenRecorderConfig": {
        "nListbox_SrcItem_current": 2, "nListbox_DestItem_current": "four", "bCheckBox_LockFPS": true,
        "_ve._nBitrateMbps": 12, "_ve._nFps": 30, "_ve._sFilename": "out.mp4"}})";
    dir.WriteFile("ScreenRecorderConfig.json", text);
    ScreenRecorderConfig recorder;
    EXPECT_EQ(recorder.nListbox_SrcItem_current, 2);
    EXPECT_EQ(recorder.nListbox_DestItem_current, 3); // a string is no int
    EXPECT_TRUE(recorder.bCheckBox_LockFPS);
    EXPECT_EQ(recorder._ve._nBitrateMbps, 12);
    EXPECT_EQ(recorder._ve._nFps, 30);
    EXPECT_EQ(recorder._ve._sFfmpegBinary, "../tools/ffmpeg/ffmpeg.exe");
    EXPECT_EQ(recorder._ve._sFilename, "out.mp4");
    EXPECT_EQ(dir.ReadFile("ScreenRecorderConfig.json"), text); // never saved
}
