#pragma once
// Video-export settings: read from "ScreenRecorderConfig.json" in the working
// directory when present, never written, and read by nothing in the player.
//
//   ScreenRecorderConfig recorder;     // registers the keys with their defaults, then loads the file
#include "nimbar/effects/framework/rvpersist.h"

#include <cstdint>
#include <string>

class ScreenRecorderConfig : public rvpersist {
public:
    ScreenRecorderConfig();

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
    // Registers the keys in their file order and loads the file; once, from the constructor.
    void Register();
};
