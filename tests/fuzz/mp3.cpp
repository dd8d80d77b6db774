// The MP3 decoder: open the bytes, read a little, seek about, read to the end.
#include "FuzzSupport.h"
#include "platform/audio/AudioDecoder.h"

#include <vector>

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    platform::AudioDecoder decoder;
    if (decoder.InitFromMemory(data, size) != platform::AudioResult_Success) return;
    std::vector<float> frames(2 * 4096);
    uint64_t read = 0;
    decoder.ReadPcmFrames(frames.data(), 1024, &read);
    const uint64_t length = decoder.GetLengthInPcmFrames();
    for (const uint64_t frame : {length / 2, uint64_t{0}, length, length + 12345, ~uint64_t{0}}) {
        decoder.SeekToPcmFrame(frame);
        decoder.ReadPcmFrames(frames.data(), 4096, &read);
    }
    decoder.SeekToPcmFrame(0);
    // Read to the end, but never longer than the stream could be.
    for (int i = 0; i < 4096 && decoder.ReadPcmFrames(frames.data(), 4096, &read) == platform::AudioResult_Success; ++i) {
    }
    decoder.Uninit();
}
