#pragma once
// Video-export settings: read from "ScreenRecorderConfig.json" in the working
// directory when present, never written, and read by nothing in the player.
//
//   ScreenRecorderConfig::Get().Register();   // each run: the keys (once), then the file
//
// The process-wide store is built before main with no keys. It owns the
// fields it registers, and registers them at the first Register only: a
// second run in one process loads the file into the same fields again.
#include "nimbar/effects/framework/rvpersist.h"

#include <cstdint>
#include <string>

class ScreenRecorderConfig : public rvpersist {
public:
    // The process-wide store.
    static ScreenRecorderConfig& Get();

    ScreenRecorderConfig();

    // Registers the keys in their file order with the fields' defaults (the
    // first call only), then loads the file; a missing file keeps the values.
    void Register();

    int32_t nListbox_SrcItem_current = 0;
    int32_t nListbox_DestItem_current = 3;
    bool bCheckBox_LockFPS = false;
    // The video encoder's settings, saved under "_ve." keys.
    struct VideoEncoder {
        int32_t _nBitrateMbps = 6;
        int32_t _nFps = 60;
        std::string _sFfmpegBinary = "../tools/ffmpeg/ffmpeg.exe";
        std::string _sFilename = "Veltrions.mp4";
    } _ve;

private:
    bool registered = false;
};
