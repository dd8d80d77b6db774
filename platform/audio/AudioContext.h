#pragma once
// The audio subsystem, started for as long as one user holds it, and the name
// of the backend it drives.
//
//   platform::AudioContext context;
//   if (context.Init() != platform::AudioResult_Success)
//       Log(context.GetErrorText());
//   Log("backend is '%s'", context.GetBackendName());
//   context.Uninit();                                  // or let the destructor do it
//
// The backend is SDL's audio driver, chosen by SDL_AUDIODRIVER: "dummy" plays
// nothing at real-time pace, "disk" writes the samples to SDL_DISKAUDIOFILE
// (SDL_DISKAUDIODELAY=0: as fast as they come). With none set SDL tries the
// system's drivers; on a machine without a sound card the device open then
// fails. An unknown name fails Init with AudioResult_NoBackend. The driver is
// chosen when the first context starts: every context of the process shares
// it until the last one is released. Main thread only.
//
// SDL's own SIGINT and SIGTERM handlers stay off: the signals end the process
// as they would without audio.
#include "platform/audio/AudioTypes.h"

#include <string>

namespace platform {

class AudioContext {
public:
    AudioContext() = default;
    ~AudioContext();
    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    AudioResult Init();
    void Uninit();
    bool IsInitialized() const { return initialized; }

    const char* GetBackendName() const; // "" when not initialised
    const std::string& GetErrorText() const { return errorText; }

private:
    bool initialized = false;
    std::string errorText;
};

} // namespace platform
