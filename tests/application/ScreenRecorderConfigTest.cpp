#include "nimbar/application/ScreenRecorderConfig.h"

#include "support/ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void ExpectDefaults(const ScreenRecorderConfig& recorder) {
    EXPECT_EQ(recorder.nListbox_SrcItem_current, 0);
    EXPECT_EQ(recorder.nListbox_DestItem_current, 3);
    EXPECT_FALSE(recorder.bCheckBox_LockFPS);
    EXPECT_EQ(recorder._ve._nBitrateMbps, 6);
    EXPECT_EQ(recorder._ve._nFps, 60);
    EXPECT_EQ(recorder._ve._sFfmpegBinary, "../tools/ffmpeg/ffmpeg.exe");
    EXPECT_EQ(recorder._ve._sFilename, "Veltrions.mp4");
}

const char* const kRecorderFile = R"({"ScreenRecorderConfig": {
    "nListbox_SrcItem_current": 2, "nListbox_DestItem_current": "four", "bCheckBox_LockFPS": true,
    "_ve._nBitrateMbps": 12, "_ve._nFps": 30, "_ve._sFilename": "out.mp4"}})";

} // namespace

TEST(ScreenRecorderConfig, HoldsItsDefaultsWithoutAFileAndWritesNone) {
    ScopedWorkingDirectory dir;
    {
        ScreenRecorderConfig recorder;
        recorder.Register();
        ExpectDefaults(recorder);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ScreenRecorderConfig, LoadsItsKeysFromTheFileInTheWorkingDirectory) {
    ScopedWorkingDirectory dir;
    dir.WriteFile("ScreenRecorderConfig.json", kRecorderFile);
    ScreenRecorderConfig recorder;
    recorder.Register();
    EXPECT_EQ(recorder.nListbox_SrcItem_current, 2);
    EXPECT_EQ(recorder.nListbox_DestItem_current, 3); // a string is no int
    EXPECT_TRUE(recorder.bCheckBox_LockFPS);
    EXPECT_EQ(recorder._ve._nBitrateMbps, 12);
    EXPECT_EQ(recorder._ve._nFps, 30);
    EXPECT_EQ(recorder._ve._sFfmpegBinary, "../tools/ffmpeg/ffmpeg.exe");
    EXPECT_EQ(recorder._ve._sFilename, "out.mp4");
    EXPECT_EQ(dir.ReadFile("ScreenRecorderConfig.json"), kRecorderFile); // never saved
}

// Every run of the application registers the process-wide store: the keys
// are its own fields, registered once, and each run reads the file afresh.
TEST(ScreenRecorderConfig, TheProcessWideStoreRegistersItsFieldsOnceAndReadsTheFileAtEveryRun) {
    ScopedWorkingDirectory dir;
    ScreenRecorderConfig& recorder = ScreenRecorderConfig::Get();
    EXPECT_EQ(&recorder, &ScreenRecorderConfig::Get());
    dir.WriteFile("ScreenRecorderConfig.json", kRecorderFile);
    recorder.Register();
    EXPECT_EQ(recorder._ve._nFps, 30);
    std::filesystem::remove(dir.Path() / "ScreenRecorderConfig.json");
    recorder.Register();
    ExpectDefaults(recorder);
    dir.WriteFile("ScreenRecorderConfig.json", R"({"ScreenRecorderConfig": {"_ve._nFps": 24}})");
    recorder.Register();
    EXPECT_EQ(recorder._ve._nFps, 24);

    Json::Value saved;
    recorder.Save(saved);
    EXPECT_EQ(saved.size(), 7u) << "each key once";
    EXPECT_EQ(saved["_ve._nFps"].asInt(), 24);
}
