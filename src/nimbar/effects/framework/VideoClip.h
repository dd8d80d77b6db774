#pragma once
// One clip slot of a video effect, as its attribute tree addresses it
// (the VideoClip attribute type: ".File", ".StartFrame", ".Enabled").
#include <cstdint>
#include <string>

struct VideoClip {
    std::string File;       // clip path, ".bpg"
    int32_t StartFrame = 0; // first picture shown
    bool Enabled = true;
};
