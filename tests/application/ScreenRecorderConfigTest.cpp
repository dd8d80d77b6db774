/*
 * Checks how a ScreenRecorderConfig gets its values: a fresh object holds defaults, Register reads
 * the JSON file in the current directory over them, and Save puts the fields into a Json::Value. A
 * test therefore enters a ScopedWorkingDirectory, and writes the file if it wants one, before it
 * calls Register. The first two tests use objects of their own; the last one uses the shared
 * object behind Get, whose fields carry over from run to run.
 */
#include "nimbar/application/ScreenRecorderConfig.h"

#include "nimbar/core/JsonRead.h"
#include "support/ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ScreenRecorderConfig, HoldsItsDefaultsWithoutAFileAndWritesNone) {
    ScopedWorkingDirectory dir;
    {
        ScreenRecorderConfig recorder;
        recorder.Register();
        EXPECT_EQ(recorder.nListbox_SrcItem_current, 0);
        EXPECT_EQ(recorder.nListbox_DestItem_current, 3);
        EXPECT_FALSE(recorder.bCheckBox_LockFPS);
        EXPECT_EQ(recorder._ve._nBitrateMbps, 6);
        EXPECT_EQ(recorder._ve._nFps, 60);
        EXPECT_EQ(recorder._ve._sFfmpegBinary, "../tools/ffmpeg/ffmpeg.exe");
        EXPECT_EQ(recorder._ve._sFilename, "Veltrions.mp4");
    }
    // The recorder is already destroyed here, so a file written by its destructor would be noticed
    // as well.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ScreenRecorderConfig, LoadsItsKeysFromTheFileInTheWorkingDirectory) {
    ScopedWorkingDirectory dir;
    const std::string text = R"({"ScreenRecorderConfig": {
        "nListbox_SrcItem_current": 2, "nListbox_DestItem_current": "four", "bCheckBox_LockFPS": true,
        "_ve._nBitrateMbps": 12, "_ve._nFps": 30, "_ve._sFilename": "out.mp4"}})";
    dir.WriteFile("ScreenRecorderConfig.json", text);
    ScreenRecorderConfig recorder;
    recorder.Register();
    EXPECT_EQ(recorder.nListbox_SrcItem_current, 2);
    EXPECT_EQ(recorder.nListbox_DestItem_current, 3); // a string is no int
    EXPECT_TRUE(recorder.bCheckBox_LockFPS);
    EXPECT_EQ(recorder._ve._nBitrateMbps, 12);
    EXPECT_EQ(recorder._ve._nFps, 30);
    // The file has no such key, so the default survives next to the loaded values.
    EXPECT_EQ(recorder._ve._sFfmpegBinary, "../tools/ffmpeg/ffmpeg.exe");
    EXPECT_EQ(recorder._ve._sFilename, "out.mp4");
    EXPECT_EQ(dir.ReadFile("ScreenRecorderConfig.json"), text); // never saved
}

TEST(ScreenRecorderConfig, TheProcessStoreStartsWithoutKeysAndLoadsEachRunIntoItsOwnFields) {
    // Two runs in one process, as app tests start the application: the second
    // loads its file into the same fields (under ASan: no write through a
    // field of an object gone with the first run).
    ScreenRecorderConfig& recorder = ScreenRecorderConfig::Get();
    EXPECT_EQ(&recorder, &ScreenRecorderConfig::Get());
    Json::Value before;
    recorder.Save(before);
    EXPECT_EQ(before.size(), 0u) << "no keys before the first run";
    // Neither value is the default 60 and the two differ, so a run that failed to load would show
    // 60 or the 30 left by the run before.
    for (int fps : {30, 50}) {
        SCOPED_TRACE(fps);
        ScopedWorkingDirectory dir;
        dir.WriteFile("ScreenRecorderConfig.json",
                      R"({"ScreenRecorderConfig": {"_ve._nFps": )" + std::to_string(fps) + "}}");
        recorder.Register();
        EXPECT_EQ(recorder._ve._nFps, fps);
        Json::Value saved;
        recorder.Save(saved);
        // Json::Value lists member names in byte order, not in order of registration: "_" sorts
        // before "b", and "b" before "n".
        EXPECT_EQ(saved.getMemberNames(),
                  (std::vector<std::string>{"_ve._nBitrateMbps", "_ve._nFps", "_ve._sFfmpegBinary", "_ve._sFilename",
                                            "bCheckBox_LockFPS", "nListbox_DestItem_current",
                                            "nListbox_SrcItem_current"}));
    }
}
