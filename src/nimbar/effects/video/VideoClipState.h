#pragma once
// The playing state of one clip of a video effect, and its decode step.
//
//   VideoClipState clip;                      // main thread: open, place, copy
//   clip.Open(bytes);                         //   ".File"'s bytes; decoder + first picture
//   clip.PlaceInAtlas(atlas, layout, i);      //   cell i of the atlas
//   DecodeDueFrames(clip);                    // a worker (or the main thread)
//
// A decode step reads only what the main thread copied into the state before
// queueing it (whether a file is named, ".Enabled"), never the effect's
// attributes, which drivers write meanwhile. A picture takes two steps: one
// writes its lines into the clip's cell, the next finds it complete; then
// the next picture is decoded. At the end of an animation a step restarts
// the clip and writes nothing; the step after it shows the first picture.
#include "nimbar/effects/video/VideoAtlas.h"
#include "platform/BpgDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VideoClipState {
    bool hasFile = false;       // ".File" named (copied at the start)
    bool enabled = true;        // ".Enabled" (copied before each queueing)
    std::vector<uint8_t> bytes; // the clip file, kept while its decoder uses them
    std::unique_ptr<platform::BpgDecoder> decoder;
    int width = 0, height = 0;
    float frameDuration = 0.0f; // seconds; 0 for a still picture
    float countdown = 0.0f;     // seconds until the next decode step is due
    VideoCellPlacement cell;
    uint8_t* atlas = nullptr;
    bool advance = true;     // the next step first moves on to a picture
    bool showHeld = true;    // ... and that is the one the decoder holds (start, restart)
    std::atomic<int> stepsToRun{0}; // above 0 while queued or running
    VideoClipState* next = nullptr; // job-list link (under the slot's list lock)

    // Opens a decoder over `bytes` (main thread); false when it does not
    // decode, with the reason in the decoder's error (left in `error`).
    bool Open(std::vector<uint8_t> fileBytes, std::string& error);
    void Release();
};

// One decode step of one clip.
void DecodeDueFrames(VideoClipState& clip);
