#pragma once
// A BPG clip decoded picture by picture, output as RGBA lines.
//
//   platform::BpgDecoder decoder;                    // on the main thread
//   if (decoder.Open(bytes, size)) {                 // first picture decoded
//       decoder.StartOutput();
//       while (decoder.GetLine(rgba)) { ... }        // top line first
//       if (decoder.IsAtEnd()) decoder.Restart();    // first picture again
//       else decoder.DecodeNext();
//   }
//
// The container is read and checked by ReadBpgContainer before any HEVC
// decoder exists; each layer (colour, and alpha as a grey stream) then gets
// its own libde265 decoder, fed one picture's NAL units per call and run on
// the calling thread (no decoder threads). Open and the destructor count the
// library's global initialisation and belong on the main thread; the other
// calls may run on any one thread at a time. The bytes must outlive the
// decoder. A picture that fails to decode is skipped: DecodeNext returns
// false, the picture held before stays, and the clip goes on with the next.
#include "platform/BpgColour.h"
#include "platform/BpgContainer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class BpgDecoder {
public:
    BpgDecoder();
    ~BpgDecoder();
    BpgDecoder(const BpgDecoder&) = delete;
    BpgDecoder& operator=(const BpgDecoder&) = delete;

    // Reads the container and decodes the first picture; false with
    // GetError's reason when either fails.
    bool Open(const uint8_t* bytes, size_t size);
    const std::string& GetError() const { return error; }

    int GetWidth() const { return container.width; }
    int GetHeight() const { return container.height; }
    bool HasAlpha() const { return container.hasAlpha; }
    bool IsAnimation() const { return container.isAnimation; }
    int GetPeriodNum() const { return container.periodNum; }
    int GetPeriodDen() const { return container.periodDen; }
    int GetPictureCount() const { return static_cast<int>(container.pictures.size()); }

    // Begins the RGBA output of the picture held; false when none is held.
    bool StartOutput();
    // Writes the next line (width x 4 bytes); false once every line was given.
    bool GetLine(uint8_t* rgba);

    // Every picture of the clip was decoded (or tried) since the start.
    bool IsAtEnd() const;
    // Decodes the next picture; false at the end or when it fails.
    bool DecodeNext();
    // Decodes the first picture again.
    bool Restart();

private:
    struct Layer;
    bool DecodePicture(int index);
    bool FitsContainer() const;
    void Close();

    std::string error;
    BpgContainer container;
    std::unique_ptr<Layer> colour;
    std::unique_ptr<Layer> alpha;
    int nextPicture = 0;     // index of the picture the next DecodeNext decodes
    bool holdsPicture = false;
    int outputLine = -1;     // next line of the output; -1 when not started
    std::vector<uint8_t> cbLine, crLine;
    BpgColourConverter converter{BpgColourSpace_YCbCr601, false};
};

} // namespace platform
