// The video clip effect in a played timeline on a 64 x 64 "Default": its two
// buffers, the pictures uploaded frame by frame, what samples them, and the
// clips it refuses.
#include "nimbar/effects/video/fxBufferVideo.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/effects/shader/ImagePrograms.h"
#include "nimbar/effects/video/VideoWorkers.h"
#include "nimbar/render/texture/Texture.h"
#include "platform/BpgClipPattern.h"
#include "support/CountOf.h"
#include "support/Picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

using namespace buffer_test;

namespace {

class fxBufferVideoGl : public ImageEffectGl {
protected:
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ImageEffectGl::TearDown();
    }
};

// A video effect with the clips `files` (".File" of each element) and more properties.
std::string Video(const char* name, const std::vector<std::string>& files, const std::string& more) {
    std::string properties = FormatString(R"("Name": "%s", "Videos.size": %d)", name, static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
        properties += FormatString(R"(, "Videos[%zu].File": "%s")", i, files[i].c_str());
    if (!more.empty()) properties += ", " + more;
    return Item("fxBufferVideo", properties);
}

fxBufferVideo& VideoEffect(Sequence& sequence, const char* name) {
    return dynamic_cast<fxBufferVideo&>(*sequence.FindEffectByName(name));
}

// Within 12 levels: the clips are lossy.
bool RgbNear(const uint8_t* p, const bpg_pattern::Rgb& c) {
    return std::abs(p[0] - c[0]) <= 12 && std::abs(p[1] - c[1]) <= 12 && std::abs(p[2] - c[2]) <= 12;
}

// Which pattern picture a pixel shows (-1: none).
int PictureOf(const uint8_t* p) {
    for (int k = 0; k < 12; ++k)
        if (RgbNear(p, bpg_pattern::kPalette[k])) return k;
    return -1;
}

// Texture row 13 from the bottom of a 36-row cell is picture line 22: below
// the moving block, so the centre shows the picture's flat colour.
constexpr int kCentreRow = 13;

int AtlasPicture(const fxBufferVideo& effect, int cell) {
    const VideoAtlasLayout& layout = effect.GetLayout();
    const size_t x = static_cast<size_t>(cell * layout.cellWidth + layout.cellWidth / 2);
    return PictureOf(effect.GetAtlas() + kCentreRow * layout.rowStride + x * 4);
}

int TexturePicture(GLuint texture, int cell, int cellWidth) {
    const std::array<uint8_t, 4> texel = ReadTexel(texture, cell * cellWidth + cellWidth / 2, kCentreRow);
    return PictureOf(texel.data());
}

GLuint OfferedTexture(fxBufferVideo& effect) {
    effect.outputBuffer->framebuffer.EnsureTargets();
    return effect.outputBuffer->framebuffer.GetColorTexture();
}

// Near the colour and opaque.
bool ColourNear(const uint8_t* p, const bpg_pattern::Rgb& c) { return RgbNear(p, c) && p[3] == 255; }

bool IsZero(GLuint texture, int x, int y) { return ReadTexel(texture, x, y) == std::array<uint8_t, 4>{0, 0, 0, 0}; }

// Pictures move on by 0 to 3 (looping) from one update to the next.
void ExpectForward(const std::vector<int>& shown) {
    for (size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(shown[i], -1);
        EXPECT_LE((shown[i] - shown[i - 1] + 12) % 12, 3);
    }
}

int Distinct(const std::vector<int>& shown) {
    std::vector<bool> seen(12, false);
    int count = 0;
    for (int k : shown) {
        if (k < 0 || seen[static_cast<size_t>(k)]) continue;
        seen[static_cast<size_t>(k)] = true;
        ++count;
    }
    return count;
}

} // namespace

// Two 64x36 clips in 64x36 cells: two buffers of 128 x 36; the buffer offered
// after update n holds the atlas of update n - 1, upright, on workers or inline.
TEST_F(fxBufferVideoGl, CellsFollowThePicturesFrameByFrameOnWorkersAndInline) {
    for (const bool multiThreaded : {true, false}) {
        SCOPED_TRACE(multiThreaded);
        Log::Get().Clear();
        auto sequence = PlayedSequence(Timeline(Video("Vid", {"video/clip64x36.bpg", "video/clip64x36.bpg"},
                                                      FormatString(R"("MaxWidth": 64, "MaxHeight": 36, "ScaleTime": 1,
                                                          "MultiThreaded": %s, "Videos[1].StartFrame": 5)",
                                                                   multiThreaded ? "true" : "false"))));
        fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
        EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Vid 128x36"), 2) << Log::Get().GetText();
        EXPECT_EQ(effect.GetBuffer(0).GetWidth(), 128);
        EXPECT_EQ(effect.GetBuffer(1).GetHeight(), 36);
        EXPECT_EQ(VideoWorkers::Shared().IsRunning(), true);

        std::vector<int> shown[2];
        for (int frame = 0; frame < 30; ++frame) {
            SCOPED_TRACE(frame);
            PlayFrame(*sequence, 0.04f);
            EXPECT_EQ(effect.outputBuffer, &effect.GetBuffer((frame + 1) % 2));
            const GLuint offered = OfferedTexture(effect);
            for (int cell = 0; cell < 2; ++cell) {
                if (frame > 0) {
                    EXPECT_EQ(TexturePicture(offered, cell, 64), shown[cell].back()) << "cell " << cell;
                }
                shown[cell].push_back(AtlasPicture(effect, cell));
            }
            EndFrame();
        }
        EXPECT_EQ(effect.flags & (fxBufferVideo::kFlagInline | fxBufferVideo::kFlagSystemTime),
                  multiThreaded ? 0u : fxBufferVideo::kFlagInline);
        EXPECT_EQ(shown[0].front(), 0) << "the first picture at once";
        EXPECT_GE(shown[1].front(), 4) << "the pre-roll's fifth picture, or just past it";
        EXPECT_LE(shown[1].front(), 6);
        for (const std::vector<int>& cell : shown) {
            ExpectForward(cell);
            EXPECT_GE(Distinct(cell), 10);
        }

        // Upright: the block of rows 2..9 from the picture's top is near the
        // texture's top; the latest upload is in the buffer offered next.
        PlayFrame(*sequence, 0.0f);
        const int k = shown[0].back();
        const GLuint uploaded = OfferedTexture(effect);
        const int column = bpg_pattern::BlockColumn(k, 64) + 4;
        EXPECT_TRUE(ColourNear(ReadTexel(uploaded, column, 35 - 5).data(), bpg_pattern::kBlock));
        EXPECT_TRUE(ColourNear(ReadTexel(uploaded, column, 5).data(), bpg_pattern::kPalette[k]));
        EndFrame();
    }
}

// An image naming the effect shows the latest upload on every frame, though
// the effect offers a different buffer each time.
TEST_F(fxBufferVideoGl, AnImageNamingTheEffectShowsTheLatestUploadOnConsecutiveFrames) {
    auto sequence = PlayedSequence(Timeline(
        Video("Vid", {"video/clip64x36.bpg", "video/clip64x36.bpg"},
              R"("MaxWidth": 64, "MaxHeight": 36, "Videos[1].StartFrame": 6)") +
        "," + Item("fxImage", R"("FX Buffer": "Vid", "2d/Fullscreen": true, "ColorBlend": 0)")));
    fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
    int previous[2] = {-1, -1};
    int changes = 0;
    for (int frame = 0; frame < 16; ++frame) {
        SCOPED_TRACE(frame);
        PlayFrame(*sequence, 0.04f);
        if (frame > 0) {
            const int left = PictureOf(ReadPixel(DefaultId(), 16, 32).data());
            const int right = PictureOf(ReadPixel(DefaultId(), 48, 32).data());
            EXPECT_EQ(left, previous[0]);
            EXPECT_EQ(right, previous[1]);
        }
        const int now = AtlasPicture(effect, 0);
        changes += now != previous[0] ? 1 : 0;
        previous[0] = now;
        previous[1] = AtlasPicture(effect, 1);
        EndFrame();
    }
    EXPECT_GE(changes, 10) << "pictures change from frame to frame";
}

// Clips that do not decode or do not fit are logged and leave their cells empty.
TEST_F(fxBufferVideoGl, RefusedClipsAreLoggedAndTheirCellsStayEmpty) {
    auto sequence = PlayedSequence(Timeline(
        Video("Vid", {"video/missing.bpg", "video/broken/size-huge.bpg", "video/clip100x50.bpg", "video/clip64x36.bpg"},
              R"("MaxWidth": 64, "MaxHeight": 36)")));
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[Vid] Video video/missing.bpg disabled, decoding failed\n"), 1) << log;
    EXPECT_EQ(CountOf(log, "[Vid] Video video/broken/size-huge.bpg disabled, decoding failed\n"), 1) << log;
    EXPECT_EQ(CountOf(log, "[Vid] Video video/clip100x50.bpg disabled, size 100x50 too high (max 64x36)\n"), 1) << log;
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Vid 256x36"), 2) << log;
    fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
    for (int frame = 0; frame < 4; ++frame) {
        PlayFrame(*sequence, 0.04f);
        EndFrame();
    }
    const GLuint texture = OfferedTexture(effect);
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        EXPECT_TRUE(IsZero(texture, cell * 64 + 32, 18));
        EXPECT_TRUE(IsZero(texture, cell * 64 + 1, 1));
    }
    EXPECT_NE(TexturePicture(texture, 3, 64), -1);
}

// No clip, only failing clips, cells past the largest texture side: nothing
// to upload or less of it, and never a GL error. The buffers follow the
// planned size; only cells past the limit leave them out.
TEST_F(fxBufferVideoGl, NoClipFailingClipsAndTheTextureLimitPlayWithoutGlErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        const char* more;
        int atlasWidth, atlasHeight;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"no clip", {}, R"("MaxWidth": 64, "MaxHeight": 36)", 0, 0, nullptr},
        {"all failing: black buffers, no atlas", {"video/missing.bpg", "video/broken/no-picture.bpg"},
         R"("MaxWidth": 64, "MaxHeight": 36)", 128, 36, "[Vid] Video video/broken/no-picture.bpg disabled, decoding failed\n"},
        {"the second cell ends past the limit", {"video/clip64x36.bpg", "video/clip64x36.bpg"},
         R"("MaxWidth": 9000, "MaxHeight": 36)", 9000, 36,
         "[Vid] Video video/clip64x36.bpg disabled, its cell ends past the largest texture side"},
        {"a cell taller than the limit", {"video/clip64x36.bpg"}, R"("MaxWidth": 64, "MaxHeight": 20000)", 0, 0,
         "[Vid] Video video/clip64x36.bpg disabled, its cell ends past the largest texture side"},
        {"sides below 16 read as 16", {"video/still.bpg"}, R"("MaxWidth": -5, "MaxHeight": 0)", 16, 16,
         "[Vid] Video video/still.bpg disabled, size 32x32 too high (max 16x16)\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::Get().Clear();
        auto sequence = PlayedSequence(Timeline(Video("Vid", c.files, c.more)));
        fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
        for (int frame = 0; frame < 3; ++frame) {
            PlayFrame(*sequence, 0.04f);
            EndFrame();
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        if (c.atlasWidth > 0) {
            EXPECT_EQ(effect.GetLayout().width, c.atlasWidth);
            EXPECT_EQ(effect.GetBuffer(0).GetWidth(), c.atlasWidth);
            EXPECT_EQ(effect.GetBuffer(1).GetHeight(), c.atlasHeight);
        } else {
            EXPECT_EQ(effect.GetLayout().width, 0);
            EXPECT_FALSE(effect.GetBuffer(0).framebuffer.IsCreated());
        }
        if (c.logged) {
            EXPECT_EQ(CountOf(Log::Get().GetText(), c.logged), 1) << Log::Get().GetText();
        }
    }
}

// No clip opens: the effect still offers two buffers of the planned size,
// black as the zeroed atlas would make them, and textures naming it find
// them instead of texture 0.
TEST_F(fxBufferVideoGl, WhenNoClipOpensBothBuffersExistAndReadBlack) {
    auto sequence = PlayedSequence(Timeline(
        Video("Vid", {"video/missing.bpg", "video/broken/no-picture.bpg"}, R"("MaxWidth": 64, "MaxHeight": 36)")));
    fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
    EXPECT_EQ(effect.GetAtlas(), nullptr);
    Texture named;
    named.params.referenceName = "Vid";
    named.Resolve(sequence.get());
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        PlayFrame(*sequence, 0.04f);
        EndFrame();
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            RenderBuffer& buffer = effect.GetBuffer(i);
            ASSERT_TRUE(buffer.framebuffer.IsCreated());
            EXPECT_EQ(buffer.GetWidth(), 128);
            EXPECT_EQ(buffer.GetHeight(), 36);
            buffer.framebuffer.EnsureTargets();
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{64, 18}, std::pair{127, 35}})
                EXPECT_TRUE(IsZero(buffer.framebuffer.GetColorTexture(), x, y)) << x << ", " << y;
        }
        EXPECT_EQ(named.GetGLTexture(nullptr, false), OfferedTexture(effect));
        EXPECT_NE(named.GetGLTexture(nullptr, false), 0u);
    }
}

// "MaxWidth" edited: the next update restarts the effect at the new size.
TEST_F(fxBufferVideoGl, AnEditedMaxWidthRestartsAtTheNewSize) {
    auto sequence = PlayedSequence(Timeline(
        Video("Vid", {"video/clip64x36.bpg", "video/clip64x36.bpg"}, R"("MaxWidth": 64, "MaxHeight": 36)")));
    fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
    PlayFrame(*sequence, 0.04f);
    EndFrame();
    Log::Get().Clear();
    effect.MaxWidth = 100;
    effect.OnAttributeEdited(*effect.classInfo->FindAttribute("MaxWidth"));
    EXPECT_EQ(effect.GetBuffer(0).GetWidth(), 128) << "nothing changes until the next update";
    for (int frame = 0; frame < 4; ++frame) {
        PlayFrame(*sequence, 0.04f);
        EndFrame();
    }
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Vid 200x36"), 2) << Log::Get().GetText();
    EXPECT_EQ(effect.GetBuffer(1).GetWidth(), 200);
    EXPECT_EQ(effect.GetLayout().cellWidth, 100);
    EXPECT_NE(TexturePicture(OfferedTexture(effect), 1, 100), -1);
}

// One of two playing video effects restarts: its kill stops the shared
// workers, its start launches them again, and both go on playing.
TEST_F(fxBufferVideoGl, AReInitOfOneOfTwoVideoEffectsLeavesBothPlaying) {
    auto sequence = PlayedSequence(Timeline(
        Video("A", {"video/clip64x36.bpg"}, R"("MaxWidth": 64, "MaxHeight": 36, "ScaleTime": 1)") + "," +
        Video("B", {"video/clip64x36.bpg"}, R"("MaxWidth": 64, "MaxHeight": 36, "ScaleTime": 1)")));
    fxBufferVideo& a = VideoEffect(*sequence, "A");
    fxBufferVideo& b = VideoEffect(*sequence, "B");
    std::vector<int> shownA, shownB;
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 8) fxBase::RequestReInit(&a);
        PlayFrame(*sequence, 0.04f);
        shownA.push_back(AtlasPicture(a, 0));
        shownB.push_back(AtlasPicture(b, 0));
        EndFrame();
    }
    EXPECT_TRUE(VideoWorkers::Shared().IsRunning());
    EXPECT_EQ(shownA[8], 0) << "the restart shows the first picture again";
    ExpectForward(shownB);
    EXPECT_GE(Distinct(std::vector<int>(shownA.begin() + 8, shownA.end())), 9);
    EXPECT_GE(Distinct(std::vector<int>(shownB.begin() + 8, shownB.end())), 9);
}

// "First Frame Duration": the first picture at once, held that long; 0 plays at once.
TEST_F(fxBufferVideoGl, TheFirstPictureIsHeldForTheFirstFrameDuration) {
    struct Case {
        float duration;
        int heldUpdates; // updates that show picture 0 at least
    };
    for (const Case& c : {Case{0.0f, 1}, Case{0.4f, 10}}) {
        SCOPED_TRACE(c.duration);
        auto sequence = PlayedSequence(Timeline(Video(
            "Vid", {"video/clip64x36.bpg"},
            FormatString(R"("MaxWidth": 64, "MaxHeight": 36, "ScaleTime": 1, "First Frame Duration": %g)",
                         static_cast<double>(c.duration)))));
        fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
        std::vector<int> shown;
        for (int frame = 0; frame < c.heldUpdates + 4; ++frame) {
            PlayFrame(*sequence, 0.04f);
            shown.push_back(AtlasPicture(effect, 0));
            EndFrame();
        }
        for (int i = 0; i < c.heldUpdates; ++i) EXPECT_EQ(shown[static_cast<size_t>(i)], 0) << i;
        EXPECT_GT(shown.back(), 0) << "then it plays";
        if (c.duration == 0.0f) {
            EXPECT_GT(shown[2], 0);
        }
    }
}

// "DumpImg" writes the atlas in memory order: the file shows the clips upside down.
TEST_F(fxBufferVideoGl, DumpImgWritesTheAtlasUpsideDown) {
    auto sequence = PlayedSequence(Timeline(
        Video("Vid", {"video/clip64x36.bpg", "video/still.bpg"}, R"("MaxWidth": 64, "MaxHeight": 36, "ScaleTime": 1)")));
    fxBufferVideo& effect = VideoEffect(*sequence, "Vid");
    PlayFrame(*sequence, 0.04f);
    EndFrame();
    std::filesystem::remove(fxBufferVideo::kDumpFile);
    fxBufferVideo::DumpImage(&effect);
    ASSERT_TRUE(std::filesystem::exists(fxBufferVideo::kDumpFile));
    const platform::DecodedImage image = ReadPicture(fxBufferVideo::kDumpFile).image;
    std::filesystem::remove(fxBufferVideo::kDumpFile);
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 36);
    const uint8_t* pixels = image.pixels.get();
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 128 * 36 * 4),
              std::vector<uint8_t>(effect.GetAtlas(), effect.GetAtlas() + 128 * 36 * 4));
    // Picture 0's block (lines 2..9 from its top) lies near the file's bottom.
    const int column = bpg_pattern::BlockColumn(0, 64) + 4;
    EXPECT_TRUE(ColourNear(pixels + (30 * 128 + column) * 4, bpg_pattern::kBlock));
    EXPECT_TRUE(ColourNear(pixels + (5 * 128 + column) * 4, bpg_pattern::kPalette[0]));
}
