// Audio must not change how the process ends: Ctrl-C (SIGINT) and kill
// (SIGTERM) still end it while a device plays. Each case runs in a child
// process of its own, which the signal ends.
#include "platform/audio/AudioContext.h"

#include "platform/audio/AudioDevice.h"
#include "support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Returns only when the signal was swallowed (or no device opened, which
// the message says): the death test then reports that the child lived on.
void RaiseWhileADevicePlays(int signal) {
    // A shell starts background jobs with SIGINT ignored, and the child
    // inherits that: begin from the default action a program normally has.
    std::signal(signal, SIG_DFL);
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    platform::AudioDevice device;
    if (device.Init([](float*, uint32_t) {}) != platform::AudioResult_Success) {
        std::fprintf(stderr, "no audio device: %s\n", device.GetErrorText().c_str());
        return;
    }
    device.Start();
    std::raise(signal);
    std::fprintf(stderr, "the process lived on after %s\n", strsignal(signal));
}

} // namespace

TEST(AudioContextDeathTest, InterruptAndTerminateStillEndTheProcessWhileADevicePlays) {
    // "threadsafe": the child runs this binary afresh up to this statement,
    // so it starts the audio subsystem itself instead of inheriting the
    // parent's signal handlers through a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EXIT(RaiseWhileADevicePlays(signal), testing::KilledBySignal(signal), "");
    }
}
