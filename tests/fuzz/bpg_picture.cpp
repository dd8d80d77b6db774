// BPG pictures: the container read, each picture decoded by libde265 and
// every line of it converted to RGBA, to the end of the clip and once more
// from its start. Whatever opens has the container's size and gives exactly
// its lines; the bytes after each line stay untouched.
#include "FuzzSupport.h"
#include "platform/BpgDecoder.h"

#include <vector>

namespace {

// Pictures decoded at most per input: an animation of thousands of tiny
// pictures would take the whole time limit.
constexpr int kMaxPictures = 8;
constexpr uint8_t kGuard = 0xA5;

// Every line of the picture held; the count must be the clip's height.
void OutputPicture(platform::BpgDecoder& decoder, std::vector<uint8_t>& line) {
    if (!decoder.StartOutput()) return;
    const size_t lineBytes = static_cast<size_t>(decoder.GetWidth()) * 4;
    int lines = 0;
    while (decoder.GetLine(line.data())) {
        ++lines;
        FUZZ_CHECK(line[lineBytes] == kGuard);
    }
    FUZZ_CHECK(lines == decoder.GetHeight());
}

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    platform::BpgDecoder decoder;
    if (!decoder.Open(data, size)) {
        FUZZ_CHECK(!decoder.GetError().empty());
        return;
    }
    FUZZ_CHECK(decoder.GetWidth() > 0 && decoder.GetHeight() > 0 && decoder.GetPictureCount() > 0);
    std::vector<uint8_t> line(static_cast<size_t>(decoder.GetWidth()) * 4 + 1, 0);
    line.back() = kGuard;
    OutputPicture(decoder, line);
    for (int picture = 1; picture < kMaxPictures && !decoder.IsAtEnd(); ++picture) {
        decoder.DecodeNext();
        OutputPicture(decoder, line);
    }
    if (decoder.Restart()) OutputPicture(decoder, line);
}
