/*
 * Binds the video-export fields to their keys on the first registration and loads the file on
 * every one.
 */
#include "nimbar/application/ScreenRecorderConfig.h"

ScreenRecorderConfig& ScreenRecorderConfig::Get() {
    static ScreenRecorderConfig config;
    return config;
}

ScreenRecorderConfig::ScreenRecorderConfig() : rvpersist("ScreenRecorderConfig") {}

void ScreenRecorderConfig::Register() {
    if (!registered) {
        AddInt("nListbox_SrcItem_current", &nListbox_SrcItem_current);
        AddInt("nListbox_DestItem_current", &nListbox_DestItem_current);
        AddBool("bCheckBox_LockFPS", &bCheckBox_LockFPS);
        AddInt("_ve._nBitrateMbps", &_ve._nBitrateMbps);
        AddInt("_ve._nFps", &_ve._nFps);
        AddString("_ve._sFfmpegBinary", &_ve._sFfmpegBinary);
        AddString("_ve._sFilename", &_ve._sFilename);
        registered = true;
    }
    // Stays outside the guard and after the keys, so that even the first load finds them
    // registered.
    LoadFile();
}
