#pragma once
// An MP3 decoder over bytes in memory, in the layer's format (interleaved
// float stereo at 44.1 kHz, see AudioTypes.h).
//
//   platform::AudioDecoder decoder;
//   if (decoder.InitFromMemory(bytes.data(), bytes.size()) != platform::AudioResult_Success)
//       Log(decoder.GetErrorText());
//   decoder.SeekToPcmFrame(frame);                      // sample-exact
//   uint64_t read = 0;
//   decoder.ReadPcmFrames(out, frameCount, &read);      // AudioResult_AtEnd once the stream ran out
//   decoder.Uninit();                                   // or let the destructor do it
//
// The bytes are read where they are, never copied: keep them alive and
// unchanged until Uninit. Init walks the stream once to index it, so a seek
// to any frame is a jump plus the decoding of a few frames, cheap enough for
// the main thread during a frame. Reads past the end give silence.
//
// One thread at a time: a decoder read by an audio callback and sought by the
// main thread needs a lock of the caller's, held around every read and seek.
// Only the length can be asked for without it.
#include "platform/audio/AudioTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct mpg123_handle_struct;

namespace platform {

class AudioDecoder {
public:
    // Seek points kept for the whole stream; a longer stream spaces them out.
    static constexpr long kSeekIndexSize = 2048;

    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    AudioResult InitFromMemory(const void* bytes, size_t size);
    void Uninit();
    bool IsInitialized() const { return handle != nullptr; }

    // A frame past the end positions the decoder at the end.
    AudioResult SeekToPcmFrame(uint64_t frame);
    // Fills frameCount frames; what the stream cannot give is silence, and
    // then the result is AudioResult_AtEnd. framesRead (optional) counts the
    // decoded frames.
    AudioResult ReadPcmFrames(float* frames, uint64_t frameCount, uint64_t* framesRead = nullptr);
    // Found once by Init (0 when not initialised): reading it never touches
    // the stream, so it needs no lock while another thread reads and seeks.
    uint64_t GetLengthInPcmFrames() const { return lengthInPcmFrames; }

    // The library's words for the last failure, for the caller's log.
    const std::string& GetErrorText() const { return errorText; }

private:
    friend struct MemoryReader;

    // The reader's position in the caller's bytes (mpg123 pulls through it).
    struct MemoryStream {
        const unsigned char* bytes = nullptr;
        size_t size = 0;
        size_t position = 0;
    };
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };

    AudioResult Open();
    AudioResult Fail(AudioResult result, std::string text);
    AudioResult FailFromLibrary(AudioResult result);

    MemoryStream stream; // mpg123 holds its address: the decoder never moves
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> handle;
    uint64_t lengthInPcmFrames = 0; // exact: Init indexes the whole stream
    std::string errorText;
};

} // namespace platform
