#pragma once
// Video-export settings: read from "ScreenRecorderConfig.json" in the working
// directory when present, never written, and read by nothing in the player.
//
//   ScreenRecorderConfig::Get().Register();   // at every run: the defaults, then the file
//
// The process-wide store owns its fields and registers them the first time
// only, so later runs load the same fields again.
#include "nimbar/effects/framework/rvpersist.h"

#include <cstdint>
#include <string>

// The store's fields with their defaults.
struct ScreenRecorderValues {
    int32_t nListbox_SrcItem_current = 0;
    int32_t nListbox_DestItem_current = 3;
    bool bCheckBox_LockFPS = false;
    // The video encoder's settings, saved under "_ve." keys.
    struct VideoEncoder {
        int32_t _nBitrateMbps = 6;  // megabits per second
        int32_t _nFps = 60;         // frames per second
        std::string _sFfmpegBinary = "../tools/ffmpeg/ffmpeg.exe";
        std::string _sFilename = "Veltrions.mp4";
    } _ve;
};

class ScreenRecorderConfig : public rvpersist, public ScreenRecorderValues {
public:
    // The process-wide store.
    static ScreenRecorderConfig& Get();

    ScreenRecorderConfig(); // no keys until Register

    // Registers the keys in their file order the first time; then, at every
    // call, puts the defaults back and loads the file over them.
    void Register();

private:
    bool registered = false;
};
