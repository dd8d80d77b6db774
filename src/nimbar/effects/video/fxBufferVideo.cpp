/*
 * Turns a list of clip files into one picture that other effects sample, and keeps it moving. A
 * start opens the files, plans the cells from the sizes, makes buffers and atlas, ties each clip
 * to its cell and queues the steps towards its start frame. Each update takes a time step from the
 * clock, lets the scheduler pick due clips, runs the orders on workers or inline, waits for the
 * job lists to empty, then uploads. Workers write to the same clip states and atlas, so the effect
 * frees them only once its jobs have finished or the workers have been joined.
 */
#include "nimbar/effects/video/fxBufferVideo.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/effects/video/VideoWorkers.h"
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/texture/TextureUpload.h"
#include "platform/Clock.h"
#include "platform/ImageEncoder.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

using Type = FxAttributeType;

constexpr size_t kAtlasAlignment = 256;
constexpr uint32_t kBufferFlags = FramebufferFlag_Color | FramebufferFlag_Carried;

// Tells which edits need a restart, because sizes and files are read only while starting. Both
// "Videos." and "Videos[" are tested, so a longer name that merely begins with "Videos" does not
// match. Edits of "ScaleTime", "SystemTime" or "MultiThreaded" need none: each update reads those
// fields afresh.
bool IsClipEdit(const std::string& name) {
    return name == "MaxWidth" || name == "MaxHeight" || StartsWith(name, "Videos.") || StartsWith(name, "Videos[");
}

} // namespace

fxBufferVideo::fxBufferVideo(FxClassInfo* info) : FxClass(info) {
    // Readers find buffer 1 until the first update, never the base's buffer.
    outputBuffer = &buffers[1];
}

fxBufferVideo::~fxBufferVideo() {
    // A job of this effect may still be listed when it is destroyed without
    // its kill (the timeline always kills first).
    if (AnyClipBusy()) Workers().WaitForEmptyLists();
    ReleaseClips();
    outputBuffer = nullptr;
}

VideoWorkers& fxBufferVideo::Workers() { return VideoWorkers::Shared(); }

void fxBufferVideo::DeclareRecord(FxClassInfo& info) {
    info.group = "Buffer";
    info.editorColor = kEditorColor;
}

void fxBufferVideo::DeclareOwnAttributes(FxClassInfo& info, const fxBufferVideo& sample) {
    info.AddAttribute(Type::Button, "DumpImg", sample, &fxBufferVideo::DumpImg)
        ->SetTooltip("Dump decoded image for debug (fxBufferVideo.png)");
    info.AddAttribute(Type::Int, "MaxWidth", sample, &fxBufferVideo::MaxWidth)->SetIntRange(16, 1024);
    info.AddAttribute(Type::Int, "MaxHeight", sample, &fxBufferVideo::MaxHeight)->SetIntRange(16, 1024);
    info.AddAttribute(Type::Bool, "AutoAdjustSize", sample, &fxBufferVideo::AutoAdjustSize);
    info.AddAttribute(Type::Float, "First Frame Duration", sample, &fxBufferVideo::FirstFrameDuration)->SetRange(0, 20);
    info.AddAttribute(Type::Bool, "MultiThreaded", sample, &fxBufferVideo::MultiThreaded);
    info.AddAttribute(Type::Bool, "SystemTime", sample, &fxBufferVideo::SystemTime);
    info.AddAttribute(Type::Float, "ScaleTime", sample, &fxBufferVideo::ScaleTime)->SetRange(0, 10);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    FxAttribute* videos =
        info.AddAttributeArray("Videos", Type::VideoClip, sample, &fxBufferVideo::Videos, &fxBufferVideo::VideoCount);
    for (const auto& element : videos->children)
        if (element->type == Type::VideoClip) element->SetFileFilter(".bpg");
}

// The clamp keeps loops over the clips inside the fixed arrays, whatever number the attribute
// holds.
int fxBufferVideo::ClipCount() const { return std::clamp(VideoCount, 0, kVideoMaxClips); }

// Looks at the whole array rather than the first ClipCount() clips: the count may have been
// lowered since a job was queued.
bool fxBufferVideo::AnyClipBusy() const {
    return std::any_of(clips.begin(), clips.end(), [](const VideoClipState& c) { return c.stepsToRun.load() > 0; });
}

// No job of this effect may be listed or running here, since a worker would go on using the
// decoder. The clips are released before the atlas because they hold a pointer into its memory.
void fxBufferVideo::ReleaseClips() {
    for (VideoClipState& clip : clips) {
        clip.Release();
        clip.hasFile = false;
    }
    primed.fill(false);
    atlas.reset();
    layout = {};
}

void fxBufferVideo::OnStartDemo() {
    started = true;
    VideoWorkers& workers = Workers();
    if (!workers.IsRunning() && !workers.Start())
        Log::Get().Print("[%s] Video workers could not start, decoding inline\n", Name.c_str());

    // Steps of this effect's clips from before (a kill always waited) are done.
    if (AnyClipBusy()) workers.WaitForEmptyLists();
    ReleaseClips();
    OpenClips();

    updateCounter = 0;
    // Set before the screen test because updates run even without a screen. No clip then has an
    // atlas, so all count as unplayable, and the upload returns at its null pixels.
    clock.Start(FirstFrameDuration);
    // Buffers are made for a screen: without "Default" there is no GL to make
    // them in, and the effect starts without them.
    if (!RenderBuffer::Default.framebuffer.IsCreated()) return;
    const int maxSide = GetMaxFramebufferSide();
    // Must follow OpenClips, which may have replaced MaxWidth and MaxHeight with the sizes it
    // found.
    layout = PlanVideoAtlas(ClipCount(), MaxWidth, MaxHeight, maxSide);
    CreateBuffers();
    // Without a clip to play the buffers stay black: no atlas, nothing to upload.
    const bool anyOpen = std::any_of(clips.begin(), clips.end(), [](const VideoClipState& c) { return c.decoder != nullptr; });
    if (!anyOpen) return;

    if (layout.byteSize > 0) {
        // Rounded up because aligned_alloc wants a size that is a multiple of the alignment: 1000
        // bytes become (1000 + 255) / 256 = 4 blocks, so 1024.
        const size_t size = (layout.byteSize + kAtlasAlignment - 1) / kAtlasAlignment * kAtlasAlignment;
        atlas.reset(static_cast<uint8_t*>(std::aligned_alloc(kAtlasAlignment, size)));
        if (atlas) std::memset(atlas.get(), 0, size);
    }
    PlaceClips(maxSide);
    QueuePreRolls();
}

// Both buffers at the atlas's size, cleared to its zeroes: new textures hold
// whatever the driver left, and the buffer offered first gets its first
// upload only at the second update.
void fxBufferVideo::CreateBuffers() {
    // Nearest sampling is requested only when colour interpolation is switched off in the output
    // settings.
    const uint32_t flags = kBufferFlags | (output.settings.interpColor ? 0u : static_cast<uint32_t>(FramebufferFlag_Nearest));
    for (RenderBuffer& buffer : buffers) {
        buffer.Create(Name, layout.width, layout.height, 0, flags);
        if (!buffer.framebuffer.IsCreated()) continue;
        buffer.framebuffer.EnsureTargets();
        if (const GLuint texture = buffer.framebuffer.GetColorTexture())
            glClearTexImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
}

void fxBufferVideo::OpenClips() {
    int largestWidth = 0, largestHeight = 0;
    for (int i = 0; i < ClipCount(); ++i) {
        VideoClipState& clip = clips[static_cast<size_t>(i)];
        const VideoClip& element = Videos[i];
        clip.hasFile = !element.File.empty();
        clip.enabled = element.Enabled;
        if (!clip.hasFile) continue;
        std::vector<uint8_t> bytes;
        std::string error;
        // After a failed read the error text is still empty, so only the "disabled" line is
        // logged; a failed Open can add its reason. Either way the loop goes on, and one bad file
        // does not stop the other clips.
        if (!FileSystem::Get().ReadFileToVector(element.File, bytes) || !clip.Open(std::move(bytes), error)) {
            clip.Release();
            if (!error.empty()) Log::Get().Print("[%s] Video %s: %s\n", Name.c_str(), element.File.c_str(), error.c_str());
            Log::Get().Print("[%s] Video %s disabled, decoding failed\n", Name.c_str(), element.File.c_str());
            continue;
        }
        largestWidth = std::max(largestWidth, clip.width);
        largestHeight = std::max(largestHeight, clip.height);
    }
    // Width and height are maximised separately and may come from different clips: 320x180 and
    // 200x240 give cells of 320x240. The result overwrites the attributes themselves, without
    // applying their 16 to 1024 editor range. If nothing opened, they keep their values.
    if (AutoAdjustSize && largestWidth > 0 && largestHeight > 0) {
        MaxWidth = largestWidth;
        MaxHeight = largestHeight;
    }
}

void fxBufferVideo::PlaceClips(int maxSide) {
    for (int i = 0; i < ClipCount(); ++i) {
        VideoClipState& clip = clips[static_cast<size_t>(i)];
        if (!clip.decoder) continue;
        const char* file = Videos[i].File.c_str();
        // A failed atlas allocation ends here too, so that no clip keeps a decoder without memory
        // to draw into.
        if (i >= layout.cellCount || !atlas) {
            Log::Get().Print("[%s] Video %s disabled, its cell ends past the largest texture side %d\n", Name.c_str(),
                             file, maxSide);
            clip.Release();
            continue;
        }
        if (!PlaceInCell(layout, i, clip.width, clip.height, clip.cell)) {
            Log::Get().Print("[%s] Video %s disabled, size %dx%d too high (max %dx%d)\n", Name.c_str(), file,
                             clip.width, clip.height, layout.cellWidth, layout.cellHeight);
            clip.Release();
            continue;
        }
        // This pointer marks the clip as playable: pre-roll and scheduling both pass over a clip
        // that lacks it.
        clip.atlas = atlas.get(); // Open left it due at once, its first picture next
    }
}

// Clips with a ".StartFrame" decode up to it before they play: on the
// workers one slot after the other, or here when they do not run.
void fxBufferVideo::QueuePreRolls() {
    VideoWorkers& workers = Workers();
    int slot = 0;
    for (int i = 0; i < ClipCount(); ++i) {
        VideoClipState& clip = clips[static_cast<size_t>(i)];
        if (!clip.decoder || !clip.atlas) continue;
        const int steps = PreRollSteps(Videos[i].StartFrame, clip.decoder->GetPictureCount(), clip.decoder->IsAnimation());
        if (steps <= 0) continue;
        // Counts as having shown a picture, so a clip with a start frame stays on that picture
        // during the first-picture hold instead of getting further steps.
        primed[static_cast<size_t>(i)] = true;
        if (workers.IsRunning()) {
            workers.Enqueue(slot, &clip, steps);
            // Wraps after the eighth job: the ninth goes to slot 0 and runs there after the first.
            slot = (slot + 1) % VideoWorkers::kSlotCount;
        } else {
            for (int step = 0; step < steps; ++step) DecodeDueFrames(clip);
        }
    }
}

void fxBufferVideo::OnKillDemo() {
    started = false;
    VideoWorkers& workers = Workers();
    // Stop joins each worker and empties its list, so no step can touch the clips freed below. The
    // workers are shared: other effects decode inline until some effect starts and launches them
    // again.
    if (workers.IsRunning()) workers.Stop();
    for (RenderBuffer& buffer : buffers) buffer.Release();
    ReleaseClips();
}

void fxBufferVideo::OnUpdate() {
    if (!started) return;
    // Both bits are cleared before being set, so switching an attribute off takes effect and the
    // other flags survive. With "SystemTime" on and "MultiThreaded" off the two add 8 + 16 = 24.
    flags = (flags & ~(kFlagSystemTime | kFlagInline)) | (SystemTime ? kFlagSystemTime : 0u) |
            (MultiThreaded ? 0u : kFlagInline);

    const uint32_t n = updateCounter++;
    // At n = 0 buffer 1 is offered while buffer 0 is filled; at n = 1 buffer 0 is offered, holding
    // the atlas of update 0, while buffer 1 is filled.
    outputBuffer = &buffers[(n + 1) % 2];

    bool holding = false;
    const float h = clock.Advance(step, platform::GetTime(), SystemTime, ScaleTime, holding);
    ScheduleSteps(h, holding);
    // The upload reads the whole atlas, so no worker may still be writing to it. This is needed
    // with "MultiThreaded" off as well, because pre-roll jobs go to the workers whenever they run.
    // The lists are shared, so jobs of other effects are waited for too.
    Workers().WaitForEmptyLists();
    UploadAtlas(buffers[n % 2], layout, atlas.get());
}

// While the first pictures are held, only clips that have shown nothing yet
// get steps, and no countdown runs.
void fxBufferVideo::ScheduleSteps(float h, bool holding) {
    const int count = ClipCount();
    std::array<VideoClipTiming, kVideoMaxClips> timings{};
    for (int i = 0; i < count; ++i) {
        const VideoClipState& clip = clips[static_cast<size_t>(i)];
        // Reporting a clip as busy makes the scheduler pass it by. That covers clips without
        // decoder or cell, clips whose pre-roll is still queued and, during the hold, clips that
        // already got their first steps.
        const bool playable = clip.decoder && clip.atlas;
        timings[static_cast<size_t>(i)] = {clip.frameDuration, clip.countdown,
                                           !playable || clip.stepsToRun.load() > 0 ||
                                               (holding && primed[static_cast<size_t>(i)])};
    }
    const std::vector<VideoDecodeOrder> orders =
        ScheduleDecodeSteps(std::span<VideoClipTiming>(timings.data(), static_cast<size_t>(count)), h);
    for (int i = 0; i < count; ++i) clips[static_cast<size_t>(i)].countdown = timings[static_cast<size_t>(i)].countdown;

    VideoWorkers& workers = Workers();
    const bool onWorkers = MultiThreaded && workers.IsRunning();
    // The orders name different clips and number at most eight, so the slot runs from 0 to 7 and
    // each order gets a worker of its own.
    int slot = 0;
    for (const VideoDecodeOrder& order : orders) {
        VideoClipState& clip = clips[static_cast<size_t>(order.clip)];
        clip.enabled = Videos[order.clip].Enabled; // copied while no step of it runs
        primed[static_cast<size_t>(order.clip)] = true;
        if (onWorkers)
            workers.Enqueue(slot++, &clip, order.steps);
        else
            DecodeDueFrames(clip);
    }
}

void fxBufferVideo::UploadAtlas(RenderBuffer& target, const VideoAtlasLayout& layout, const uint8_t* pixels) {
    if (!pixels || layout.width <= 0 || layout.height <= 0 || !target.framebuffer.IsCreated()) return;
    // GL rejects an upload that reaches past the texture, so a target smaller than the atlas is
    // left as it was.
    if (target.GetWidth() < layout.width || target.GetHeight() < layout.height) return;
    target.framebuffer.EnsureTargets();
    const GLuint texture = target.framebuffer.GetColorTexture();
    if (!texture) return;
    PixelUnpack unpack(pixels);
    glTextureSubImage2D(texture, 0, 0, 0, layout.width, layout.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void fxBufferVideo::OnAttributeEdited(FxAttribute& attribute) {
    fxBufferDisplay::OnAttributeEdited(attribute);
    if (!IsClipEdit(attribute.fullName)) return;
    started = false;
    // Queued steps still use the present decoders and atlas, which the restart will free.
    Workers().WaitForEmptyLists();
    ReInit = true;
}

void fxBufferVideo::DumpImage(fxBase* effect) {
    auto* video = dynamic_cast<fxBufferVideo*>(effect);
    // The cast gives null for a null pointer or another kind of effect, and the button then does
    // nothing.
    if (!video) return;
    // Lets running steps finish first, so the PNG does not catch a half-written picture.
    Workers().WaitForEmptyLists();
    if (!video->atlas) {
        Log::Get().Print("[%s] DumpImg: no picture to write\n", video->Name.c_str());
        return;
    }
    const VideoAtlasLayout& layout = video->layout;
    if (!platform::WritePngRgba8(kDumpFile, video->atlas.get(), layout.width, layout.height, platform::RowOrder_TopDown))
        Log::Get().Print("[%s] DumpImg: %s could not be written\n", video->Name.c_str(), kDumpFile);
}
