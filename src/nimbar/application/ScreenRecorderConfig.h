#pragma once
// Video-export settings: read from "ScreenRecorderConfig.json" in the working
// directory when present, never written, and read by nothing in the player.
class ScreenRecorderConfig {
public:
    ScreenRecorderConfig() { Register(); }
    void Register();
};
