#pragma once
// What every part of the audio layer shares: its one sample format and its
// result codes.
//
// The layer plays, decodes and taps a single format: interleaved 32-bit float
// stereo at 44.1 kHz. The decoder converts every MP3 to it, so a device never
// needs a format of its own and the tap always hears what the spectrum
// analysis expects (86.1 Hz per bin of a 512-point transform).
//
// Results are ints, 0 for success and negative for failures, so callers can
// keep them in an int "open result" and print them with %d.
#include <cstdint>

namespace platform {

constexpr uint32_t kAudioChannels = 2;
constexpr uint32_t kAudioSampleRate = 44100; // frames per second

enum AudioResult : int {
    AudioResult_Success = 0,
    AudioResult_Error = -1,            // a failure with no better code
    AudioResult_InvalidArgs = -2,      // e.g. no bytes, a negative volume
    AudioResult_InvalidOperation = -3, // not initialised, or initialised twice
    AudioResult_InvalidData = -4,      // the bytes hold no MP3 stream the decoder reads
    AudioResult_AtEnd = -5,            // a read reached the end of the stream
    AudioResult_NoBackend = -6,        // the audio subsystem did not start (no or unknown driver)
    AudioResult_DeviceOpenFailed = -7, // the backend has no playback device for us
};

} // namespace platform
