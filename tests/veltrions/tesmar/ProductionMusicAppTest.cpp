// The production played as a user starts it, headless, with SDL's disk audio
// driver writing what the music effect plays.
#include "support/Subprocess.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The disk driver, unthrottled, writes its blocks as fast as it can for as
// long as the program runs: gigabytes of silence after the music. A named
// pipe read here takes them without keeping them; only a summary of the
// float samples remains.
class SampleSink {
public:
    explicit SampleSink(std::string path_) : path(std::move(path_)) {
        unlink(path.c_str());
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
        // Non-blocking, so that opening does not wait for the writer.
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        reader = std::thread([this] { Read(); });
    }
    ~SampleSink() {
        Finish();
        unlink(path.c_str());
    }

    // After the writer has gone: reads what is left and stops.
    void Finish() {
        writerGone = true;
        if (reader.joinable()) reader.join();
        if (fd >= 0) close(fd);
        fd = -1;
    }

    const std::string path;
    uint64_t samples = 0;
    uint64_t audibleSamples = 0; // |s| above -40 dB

private:
    void Read() {
        std::vector<char> buffer(1 << 16);
        size_t carried = 0; // bytes of a sample split between two reads
        while (fd >= 0) {
            const ssize_t n = read(fd, buffer.data() + carried, buffer.size() - carried);
            if (n > 0) {
                carried = Count(buffer, carried + static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN) break;
            if (n < 0) { // a writer, nothing written yet
                pollfd wait{fd, POLLIN, 0};
                poll(&wait, 1, 10);
                continue;
            }
            // No writer: not yet, between two devices, or gone for good.
            if (writerGone.load()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    size_t Count(std::vector<char>& buffer, size_t bytes) {
        const size_t whole = bytes / sizeof(float);
        for (size_t i = 0; i < whole; ++i) {
            float s = 0.0f;
            std::memcpy(&s, buffer.data() + i * sizeof(float), sizeof(float));
            ++samples;
            if (std::fabs(s) > 0.01f) ++audibleSamples;
        }
        const size_t rest = bytes - whole * sizeof(float);
        std::memmove(buffer.data(), buffer.data() + whole * sizeof(float), rest);
        return rest;
    }

    int fd = -1;
    std::atomic<bool> writerGone{false};
    std::thread reader;
};

} // namespace

TEST(ProductionMusic, PlaysToTheEndThroughTheDiskDriverAndExitsZero) {
    SampleSink sink(TestBinaryDir() + "/ProductionMusic.fifo");
    const ProcessResult run = RunProcess("cd '" + BinaryDir() + "' && SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 "
                                         "SDL_DISKAUDIOFILE='" + sink.path + "' ./tesmar -win -size640x360");
    sink.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[Music]"), std::string::npos) << run.output; // it opened and played
    // A minute of stereo music; most of it well above silence.
    constexpr uint64_t kSamplesPerSecond = 44100 * 2;
    EXPECT_GE(sink.samples, 60 * kSamplesPerSecond);
    EXPECT_GE(sink.audibleSamples, 30 * kSamplesPerSecond);
}
