// The BPG container reader alone: header, extensions, compact HEVC headers,
// the parameter sets rebuilt from them and the picture index. Whatever it
// accepts must be within the limits a decoder is then trusted with.
#include "FuzzSupport.h"
#include "platform/BpgContainer.h"

#include <string>

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    platform::BpgContainer clip;
    std::string error;
    if (!platform::ReadBpgContainer(data, size, clip, error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(clip.width > 0 && clip.height > 0);
    FUZZ_CHECK(clip.width <= platform::kBpgMaxSide && clip.height <= platform::kBpgMaxSide);
    FUZZ_CHECK(int64_t{clip.width} * clip.height <= platform::kBpgMaxSamples);
    FUZZ_CHECK(!clip.pictures.empty());
    FUZZ_CHECK(!clip.isAnimation || (clip.periodNum > 0 && clip.periodDen > 0));
    for (const platform::BpgPicture& picture : clip.pictures) {
        for (const platform::BpgNal& nal : picture.colour) {
            FUZZ_CHECK(nal.data >= data && nal.data + nal.size <= data + size && nal.size >= 2);
        }
        for (const platform::BpgNal& nal : picture.alpha) {
            FUZZ_CHECK(nal.data >= data && nal.data + nal.size <= data + size && nal.size >= 2);
        }
    }
}
