#pragma once
// Timeline documents written as text, for tests that parse them:
//
//   Timeline(Item("fxCamera", R"("Name": "Cam")") + "," + Item("fxImage", "", 60, 119))
//   TimelineOfTracks(Track(a) + "," + Track(b))
#include <string>

namespace timeline_text {

// An item over ticks 0..600 of an effect of `className` with these properties.
inline std::string Item(const char* className, const std::string& properties, int start = 0, int end = 600) {
    return "{\"FrameStart\": " + std::to_string(start) + ", \"FrameEnd\": " + std::to_string(end) +
           ", \"FX\": {\"Class\": \"" + className + "\", \"Properties\": {" + properties + "}}}";
}

// One track holding the items in order.
inline std::string Track(const std::string& items) { return "{\"Items\": [" + items + "]}"; }

// A timeline of these tracks (each made by Track), in order.
inline std::string TimelineOfTracks(const std::string& tracks) { return "{\"Tracks\": [" + tracks + "]}"; }

// A timeline of one track holding the items in order.
inline std::string Timeline(const std::string& items) { return TimelineOfTracks(Track(items)); }

} // namespace timeline_text
