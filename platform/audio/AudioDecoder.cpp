#include "platform/audio/AudioDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace platform {
namespace {

constexpr size_t kFrameBytes = kAudioChannels * sizeof(float);

// mpg123_read fills what it can and says why it stopped; a stream that keeps
// answering "fine" without giving a byte must not hang the audio thread.
constexpr int kMaxEmptyReads = 16;

void InitLibraryOnce() {
    // A no-op in current releases, required by older ones; never concurrent.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

// mpg123 pulls the stream through these two instead of a file.
struct MemoryReader {
    static mpg123_ssize_t Read(void* source, void* buffer, size_t count) {
        auto* stream = static_cast<AudioDecoder::MemoryStream*>(source);
        size_t taken = std::min(count, stream->size - stream->position);
        std::memcpy(buffer, stream->bytes + stream->position, taken);
        stream->position += taken;
        return static_cast<mpg123_ssize_t>(taken);
    }

    static off_t Seek(void* source, off_t offset, int whence) {
        auto* stream = static_cast<AudioDecoder::MemoryStream*>(source);
        off_t base = whence == SEEK_CUR   ? static_cast<off_t>(stream->position)
                     : whence == SEEK_END ? static_cast<off_t>(stream->size)
                                          : 0;
        off_t target = base + offset;
        if (target < 0 || target > static_cast<off_t>(stream->size)) {
            return -1;
        }
        stream->position = static_cast<size_t>(target);
        return target;
    }
};

void AudioDecoder::HandleDeleter::operator()(mpg123_handle_struct* decoder) const {
    mpg123_close(decoder);
    mpg123_delete(decoder);
}

AudioDecoder::AudioDecoder() = default;

AudioDecoder::~AudioDecoder() { Uninit(); }

AudioResult AudioDecoder::InitFromMemory(const void* bytes, size_t size) {
    if (IsInitialized()) {
        return Fail(AudioResult_InvalidOperation, "the decoder is already initialised");
    }
    if (bytes == nullptr || size == 0) {
        return Fail(AudioResult_InvalidArgs, "no bytes to decode");
    }
    stream = {static_cast<const unsigned char*>(bytes), size, 0};
    AudioResult result = Open();
    if (result != AudioResult_Success) {
        handle.reset();
    }
    return result;
}

// Creates the handle, fixes the output format, reads through `stream` and
// indexes the whole stream, which also finds its exact length.
AudioResult AudioDecoder::Open() {
    InitLibraryOnce();
    int error = MPG123_OK;
    handle.reset(mpg123_new(nullptr, &error));
    if (!handle) {
        return Fail(AudioResult_Error, mpg123_plain_strerror(error));
    }
    mpg123_handle* decoder = handle.get();
    // Quiet: the library would otherwise print stream warnings to stderr.
    bool configured = mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0) == MPG123_OK &&
                      mpg123_param(decoder, MPG123_INDEX_SIZE, kSeekIndexSize, 0) == MPG123_OK &&
                      mpg123_format_none(decoder) == MPG123_OK &&
                      mpg123_format(decoder, kAudioSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK &&
                      mpg123_replace_reader_handle(decoder, MemoryReader::Read, MemoryReader::Seek, nullptr) == MPG123_OK;
    if (!configured) {
        return FailFromLibrary(AudioResult_Error);
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // getformat also takes the "new format" notice, which would otherwise
    // end the first read early.
    bool readable = mpg123_open_handle(decoder, &stream) == MPG123_OK && mpg123_scan(decoder) == MPG123_OK &&
                    mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK &&
                    mpg123_length(decoder) > 0;
    if (!readable) {
        return FailFromLibrary(AudioResult_InvalidData);
    }
    // Asked for here only: mpg123 works out the length from handle state
    // that every read and seek changes.
    lengthInPcmFrames = static_cast<uint64_t>(mpg123_length(decoder));
    errorText.clear();
    return AudioResult_Success;
}

void AudioDecoder::Uninit() {
    handle.reset();
    stream = {};
    lengthInPcmFrames = 0;
}

AudioResult AudioDecoder::SeekToPcmFrame(uint64_t frame) {
    if (!IsInitialized()) {
        return Fail(AudioResult_InvalidOperation, "seek on a decoder that is not initialised");
    }
    uint64_t target = std::min(frame, GetLengthInPcmFrames());
    if (mpg123_seek(handle.get(), static_cast<off_t>(target), SEEK_SET) < 0) {
        return FailFromLibrary(AudioResult_Error);
    }
    return AudioResult_Success;
}

AudioResult AudioDecoder::ReadPcmFrames(float* frames, uint64_t frameCount, uint64_t* framesRead) {
    if (framesRead != nullptr) {
        *framesRead = 0;
    }
    if (frames == nullptr || frameCount > std::numeric_limits<size_t>::max() / kFrameBytes) {
        return AudioResult_InvalidArgs;
    }
    auto* out = reinterpret_cast<unsigned char*>(frames);
    size_t wanted = static_cast<size_t>(frameCount) * kFrameBytes;
    size_t done = 0;
    int status = IsInitialized() ? MPG123_OK : MPG123_ERR;
    for (int emptyReads = 0; IsInitialized() && done < wanted && emptyReads < kMaxEmptyReads;) {
        size_t got = 0;
        status = mpg123_read(handle.get(), out + done, wanted - done, &got);
        done += got;
        emptyReads = got == 0 ? emptyReads + 1 : 0;
        // Only one output format is accepted, so a "new format" changes nothing.
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT) {
            break;
        }
    }
    std::memset(out + done, 0, wanted - done);
    if (framesRead != nullptr) {
        *framesRead = done / kFrameBytes;
    }
    if (done == wanted) {
        return AudioResult_Success;
    }
    if (!IsInitialized()) {
        return AudioResult_InvalidOperation;
    }
    return status == MPG123_DONE ? AudioResult_AtEnd : AudioResult_Error;
}

AudioResult AudioDecoder::Fail(AudioResult result, std::string text) {
    errorText = std::move(text);
    return result;
}

AudioResult AudioDecoder::FailFromLibrary(AudioResult result) {
    return Fail(result, mpg123_strerror(handle.get()));
}

} // namespace platform
