#pragma once
// Plays up to 16 BPG clips side by side in one RGBA atlas and offers it to
// the other effects as its output buffer, so that textures naming the effect
// sample the clips.
//
//   fx->SetState(1);        // OnStartDemo: clips opened, two buffers "<Name>" of
//                           //   clip count x cell width by cell height, atlas zeroed,
//                           //   pre-roll jobs of clips with a ".StartFrame" queued
//   fx->ExternalUpdate();   // OnUpdate: due clips get decode steps (workers or
//                           //   inline), the atlas goes into one buffer while
//                           //   the output points at the other
//   fx->SetState(0);        // OnKillDemo: workers stopped and joined, buffers released
//
// The attributes and class record come from fxBufferDisplay; its own buffer
// is never created. Clip i owns cell i of the atlas (VideoAtlas.h); a clip
// that does not decode, is larger than its cell or whose cell would end past
// the largest texture side is disabled with a log line and its cell stays
// empty; with no clip that opens there is no atlas and both buffers stay
// black. The buffers are made only where there is a screen ("Default"
// created), so the effect also starts without GL. Decode steps run on the
// eight workers every video effect shares
// (VideoWorkers::Shared), or on the main thread with "MultiThreaded" off,
// when the workers could not start, or while another effect's kill has
// stopped them. Each update uploads into buffer n mod 2 and offers buffer
// (n + 1) mod 2: readers see the previous update's atlas.
//
// "First Frame Duration": the first picture of each clip shows at once and
// the clips start advancing after that many seconds of the effect's time
// (the unscaled step); 0 changes nothing.
#include "nimbar/effects/video/VideoAtlas.h"
#include "nimbar/effects/video/VideoClipState.h"
#include "nimbar/effects/video/VideoSchedule.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/framework/VideoClip.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

class VideoWorkers;

class fxBufferVideo : public FxClass<fxBufferVideo, fxBufferDisplay> {
public:
    static constexpr const char* kClassName = "fxBufferVideo";
    static constexpr uint32_t kFlagSystemTime = 8; // effect flag bits, set at each update
    static constexpr uint32_t kFlagInline = 16;
    static constexpr const char* kDumpFile = "fxBufferVideo.png";

    explicit fxBufferVideo(FxClassInfo* info);
    ~fxBufferVideo() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxBufferVideo& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;
    // A size or clip edit: updates stop, queued steps finish, and the next
    // update restarts the effect with the new settings.
    void OnAttributeEdited(FxAttribute& attribute) override;

    // "DumpImg": the atlas as a PNG in the working folder, rows in memory
    // order (so the clips show upside down).
    static void DumpImage(fxBase* effect);

    // The upload step: the atlas into the colour texture of `target` at
    // level 0, rows as they lie in memory (no row length or skips, the unpack
    // state back as it was after); nothing without pixels or a created buffer.
    static void UploadAtlas(RenderBuffer& target, const VideoAtlasLayout& layout, const uint8_t* pixels);

    int ClipCount() const; // "Videos" elements, 0..16
    const VideoAtlasLayout& GetLayout() const { return layout; }
    const uint8_t* GetAtlas() const { return atlas.get(); }
    const VideoClipState& GetClipState(int i) const { return clips[static_cast<size_t>(i)]; }
    RenderBuffer& GetBuffer(int i) { return buffers[static_cast<size_t>(i & 1)]; }

    FxButtonAction DumpImg = &fxBufferVideo::DumpImage;
    int32_t MaxWidth = 256;  // cell width
    int32_t MaxHeight = 200; // cell height
    bool AutoAdjustSize = false;
    float FirstFrameDuration = 0.0f; // seconds
    bool MultiThreaded = true;
    bool SystemTime = false;
    float ScaleTime = 2.0f;
    VideoClip Videos[kVideoMaxClips];
    int32_t VideoCount = 1;

private:
    struct AtlasFree {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    void CreateBuffers();
    void OpenClips();
    void PlaceClips(int maxSide);
    void QueuePreRolls();
    void ScheduleSteps(float h, bool holding);
    void ReleaseClips();
    bool AnyClipBusy() const;
    static VideoWorkers& Workers();

    std::array<RenderBuffer, 2> buffers;
    std::array<VideoClipState, kVideoMaxClips> clips;
    std::array<bool, kVideoMaxClips> primed{}; // got its first steps since the start
    VideoAtlasLayout layout;
    std::unique_ptr<uint8_t, AtlasFree> atlas;
    bool started = false;
    uint32_t updateCounter = 0;
    VideoClipClock clock;
};
