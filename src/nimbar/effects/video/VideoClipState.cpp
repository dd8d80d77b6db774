#include "nimbar/effects/video/VideoClipState.h"

#include <cstring>

bool VideoClipState::Open(std::vector<uint8_t> fileBytes, std::string& error) {
    Release();
    bytes = std::move(fileBytes);
    decoder = std::make_unique<platform::BpgDecoder>();
    if (!decoder->Open(bytes.data(), bytes.size())) {
        error = decoder->GetError();
        Release();
        return false;
    }
    width = decoder->GetWidth();
    height = decoder->GetHeight();
    frameDuration = decoder->IsAnimation()
                        ? static_cast<float>(decoder->GetPeriodNum()) / static_cast<float>(decoder->GetPeriodDen())
                        : 0.0f;
    countdown = 0.0f;
    advance = true;
    showHeld = true;
    return true;
}

void VideoClipState::Release() {
    decoder.reset();
    bytes.clear();
    bytes.shrink_to_fit();
    atlas = nullptr;
}

namespace {

uint8_t* LineOf(VideoClipState& clip, int line) {
    return clip.atlas + clip.cell.firstRow - static_cast<size_t>(line) * clip.cell.rowStride;
}

void ClearPicture(VideoClipState& clip) {
    for (int line = 0; line < clip.height; ++line) std::memset(LineOf(clip, line), 0, static_cast<size_t>(clip.width) * 4);
}

// Moves on to the picture the next lines come from; false when there is
// none to write in this step.
bool Advance(VideoClipState& clip) {
    platform::BpgDecoder& decoder = *clip.decoder;
    if (clip.showHeld) {
        clip.showHeld = false;
        return decoder.StartOutput();
    }
    if (!decoder.IsAnimation()) return false;
    if (decoder.IsAtEnd()) {
        // The clip loops: the restart decodes the first picture, which the
        // next step shows.
        clip.showHeld = decoder.Restart();
        return false;
    }
    return decoder.DecodeNext() && decoder.StartOutput();
}

} // namespace

void DecodeDueFrames(VideoClipState& clip) {
    if (!clip.hasFile || !clip.decoder || !clip.atlas) return;
    if (!clip.enabled) {
        ClearPicture(clip);
        return;
    }
    if (clip.advance) {
        const bool restarted = clip.decoder->IsAnimation() && clip.decoder->IsAtEnd() && !clip.showHeld;
        const bool prepared = Advance(clip);
        if (restarted) return; // the step that restarts writes nothing
        clip.advance = false;
        if (!prepared) {
            clip.advance = true; // nothing to write: the picture counts as complete
            return;
        }
    }
    for (int line = 0; line < clip.height; ++line) {
        if (!clip.decoder->GetLine(LineOf(clip, line))) {
            clip.advance = true;
            return;
        }
    }
}
