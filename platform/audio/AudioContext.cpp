#include "platform/audio/AudioContext.h"

#include <SDL.h>

namespace platform {

AudioContext::~AudioContext() { Uninit(); }

AudioResult AudioContext::Init() {
    if (initialized) {
        errorText = "the audio context is already initialised";
        return AudioResult_InvalidOperation;
    }
    // SDL always starts its event subsystem along with audio, and that
    // installs handlers turning SIGINT and SIGTERM into quit events. Our
    // window and input come from GLFW and nothing polls SDL's events, so
    // Ctrl-C and kill would do nothing for as long as music is open. With
    // the override no environment setting brings the handlers back.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // SDL counts these per subsystem: the audio driver stays up until the
    // last context of the process is released.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        errorText = SDL_GetError();
        return AudioResult_NoBackend;
    }
    initialized = true;
    errorText.clear();
    return AudioResult_Success;
}

void AudioContext::Uninit() {
    if (initialized) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initialized = false;
    }
}

const char* AudioContext::GetBackendName() const {
    const char* name = initialized ? SDL_GetCurrentAudioDriver() : nullptr;
    return name != nullptr ? name : "";
}

} // namespace platform
