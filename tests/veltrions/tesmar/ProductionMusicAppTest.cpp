// The production played as a user starts it, headless, with SDL's disk audio
// driver writing what the music effect plays, building every scene and post
// pass on the way.
#include "support/ProgramRun.h"
#include "support/TestArchive.h"
#include "nimbar/core/FileSystem.h"
#include "platform/audio/AudioDecoder.h"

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

// Where the audible samples (|s| above -40 dB) of a stream lie.
struct AudibleSamples {
    void Add(float s) {
        if (std::fabs(s) > 0.01f) {
            if (count == 0) first = position;
            last = position;
            ++count;
        }
        ++position;
    }
    // From the first audible sample to the last, both included.
    uint64_t Span() const { return count == 0 ? 0 : last - first + 1; }

    uint64_t count = 0;
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t position = 0; // samples seen
};

// The production's music as the decoder gives it.
AudibleSamples AudibleSamplesOfTheMusic() {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(production.ReadFileToVector("Audio/Dorvik-Tidecrest-FINAL.mp3", bytes));
    platform::AudioDecoder decoder;
    EXPECT_EQ(decoder.InitFromMemory(bytes.data(), bytes.size()), platform::AudioResult_Success);
    std::vector<float> samples(decoder.GetLengthInPcmFrames() * platform::kAudioChannels);
    decoder.ReadPcmFrames(samples.data(), decoder.GetLengthInPcmFrames());
    AudibleSamples audible;
    for (float s : samples) audible.Add(s);
    return audible;
}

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
    AudibleSamples written;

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
            written.Add(s);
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

// The disk driver writes silence until the music starts, then, unthrottled,
// plays the music far faster than the timeline runs and the silence after
// its end for the rest of the two minutes. What it wrote must be the music
// once, in order, from within a second of its start: neither repeated nor
// cut short. The only test that plays the whole production on the real clock.
TEST(ProductionMusic, PlaysOnceThroughTheDiskDriverWhileTheTimelineRunsToItsEndAndExitsZero) {
    // The timeline's first frame enters the music a frame's time after its
    // start: a second of stereo samples is far more than that skips.
    constexpr uint64_t kSecond = platform::kAudioSampleRate * platform::kAudioChannels;
    const AudibleSamples music = AudibleSamplesOfTheMusic();
    ASSERT_GT(music.count, kSecond);
    SampleSink sink(TestBinaryDir() + "/ProductionMusic.fifo");
    ProgramRun program;
    program.folder = "production-music";
    program.arguments = "-win -size640x360";
    program.archive = ProductionArchivePath();
    program.environment = "SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE='" + sink.path + "'";
    const ProcessResult run = RunProgram(program);
    sink.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[Music]"), std::string::npos) << run.output; // it opened and played
    // The timeline runs on the real clock and never faster (steps are capped,
    // not stretched): its two minutes take at least that long to reach the end.
    EXPECT_GE(LoggedSeconds(run.output), 119) << run.output;
    // "Default"'s vector display, drawn into by the production's vector items, reports no failure.
    EXPECT_EQ(run.output.find("[Default.Vector]"), std::string::npos) << run.output;
    // The tunnel's model brought its picture to the GPU.
    EXPECT_NE(run.output.find("[Texture] alloc image tunnel-circuit_generated_ (256x256)"), std::string::npos)
        << run.output;
    // Every post pass was built, the tape's noise picture loaded, and no program failed.
    for (const char* pass : {"shPostColorBasic", "shPostDistortion", "shPostVHS", "shPostGodRay"}) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(HasLogLine(run.output, std::string("\\[Shader\\] compile ") + pass + "_frag_glsl\n")) << run.output;
    }
    EXPECT_TRUE(HasLogLine(run.output, "\\[Texture\\] alloc image img/Shadertoy/RGBANoiseMedium256\\.png \\(256x256\\)"))
        << run.output;
    for (const char* heading : {"Vertex Shader:\n", "Fragment Shader:\n", "Program Link:\n"}) {
        SCOPED_TRACE(heading);
        EXPECT_EQ(run.output.find(heading), std::string::npos) << run.output;
    }
    EXPECT_LE(sink.written.count, music.count);
    EXPECT_GE(sink.written.count, music.count - kSecond);
    EXPECT_LE(sink.written.Span(), music.Span());
    EXPECT_GE(sink.written.Span(), music.Span() - kSecond);
}
