/*
 * Keeps a process-wide list of taps and passes played blocks to them. Init lists a tap, Start and
 * Stop only flip its flag, and Deliver calls the flagged ones in turn on the caller's thread, all
 * under one mutex.
 */
#include "platform/audio/AudioTap.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Every initialised tap of the process. Deliver holds the lock while it calls
// the taps, so whoever takes it next knows no tap callback is running.
struct TapRegistry {
    std::mutex lock;
    std::vector<AudioTap*> taps;
};

// Built on first use, so static initialisation order does not matter.
TapRegistry& Registry() {
    static TapRegistry registry;
    return registry;
}

} // namespace

AudioTap::~AudioTap() { Uninit(); }

AudioResult AudioTap::Init(Callback tapCallback) {
    if (IsInitialized()) {
        return AudioResult_InvalidOperation;
    }
    if (!tapCallback) {
        return AudioResult_InvalidArgs;
    }
    std::lock_guard guard(Registry().lock);
    callback = std::move(tapCallback);
    started = false;
    // The list holds a bare pointer, so the tap must leave it before it dies; the destructor sees
    // to that through Uninit.
    Registry().taps.push_back(this);
    return AudioResult_Success;
}

void AudioTap::Uninit() {
    if (!IsInitialized()) {
        return;
    }
    TapRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    registry.taps.erase(std::remove(registry.taps.begin(), registry.taps.end(), this), registry.taps.end());
    // An empty callback is what marks the tap uninitialised, so Init may follow again.
    callback = nullptr;
    started = false;
}

AudioResult AudioTap::Start() { return SetStarted(true); }

AudioResult AudioTap::Stop() { return SetStarted(false); }

AudioResult AudioTap::SetStarted(bool value) {
    if (!IsInitialized()) {
        return AudioResult_InvalidOperation;
    }
    // The mutex is not recursive: a tap callback that got here would block on the lock Deliver
    // holds.
    std::lock_guard guard(Registry().lock);
    started = value;
    return AudioResult_Success;
}

void AudioTap::Deliver(const float* frames, uint32_t frameCount) {
    TapRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    for (AudioTap* tap : registry.taps) {
        if (tap->started) {
            tap->callback(frames, frameCount);
        }
    }
}

} // namespace platform
