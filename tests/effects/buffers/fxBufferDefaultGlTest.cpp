// The buffer switch with partners that present another buffer than their
// own (the video effect) or none at all, on a 64 x 64 "Default".
#include "nimbar/effects/buffers/fxBufferDefault.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/effects/video/fxBufferVideo.h"
#include "support/CountOf.h"
#include "support/TestColors.h"

#include <gtest/gtest.h>

using namespace buffer_test;

namespace {

class fxBufferDefaultGl : public BufferEffectGl {};

// A video effect "Vid" of 64 x 36 cells with the clips `count` elements name.
std::string Video(int count, const char* file) {
    std::string properties = FormatString(R"("Name": "Vid", "MaxWidth": 64, "MaxHeight": 36, "Videos.size": %d)", count);
    if (count > 0) properties += FormatString(R"(, "Videos[0].File": "%s")", file);
    return Item("fxBufferVideo", properties);
}

constexpr const char* kNoBufferLine = "[Switch] Vid has no buffer: the drawing target stays as it was\n";

} // namespace

// The switch binds the buffer the video effect offers in this frame, so the
// fill after it lands there and not in the base's buffer, which does not exist.
TEST_F(fxBufferDefaultGl, AVideoPartnerMakesTheBufferItOffersTheTarget) {
    for (const char* file : {"video/clip64x36.bpg", "video/missing.bpg"}) {
        SCOPED_TRACE(file);
        auto sequence = PlayedSequence(Timeline(Video(1, file) + "," +
                                                Item("fxBufferDefault", R"("Name": "Switch", "FxBufferDisplay": "Vid")") +
                                                "," + Item("fxFill", R"("Color.r": 0, "Color.g": 1)")));
        auto& video = dynamic_cast<fxBufferVideo&>(*sequence->FindEffectByName("Vid"));
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            RenderBuffer::BeginFrame(0.04f, false);
            Fill(kRed);
            sequence->Update(0.04f);
            ASSERT_EQ(RenderBuffer::Current, video.outputBuffer);
            EXPECT_EQ(GlViewport(), (std::array<GLint, 4>{0, 0, 64, 36}));
            ExpectColor(ReadColor(RenderBuffer::Current->framebuffer.GetFramebufferId(), 32, 18), kGreen);
            ExpectColor(ReadColor(DefaultId(), 32, 18), kRed);
            EndFrame();
        }
        EXPECT_EQ(CountOf(Log::Get().GetText(), kNoBufferLine), 0) << Log::Get().GetText();
    }
}

// A video effect without clips has no buffer to offer: either mode leaves the
// target where it was and says so once per start.
TEST_F(fxBufferDefaultGl, APartnerWithoutABufferLeavesTheTargetAndLogsOnce) {
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        Log::Get().Clear();
        auto sequence = PlayedSequence(Timeline(
            Item("fxBufferDisplay", R"("Name": "Target", "Clear": true, "BackColor.g": 1, "BackColor.r": 0)") + "," +
            Video(0, "") + "," +
            Item("fxBufferDefault", FormatString(R"("Name": "Switch", "FxBufferDisplay": "Vid", "Mode": %s)", mode)) +
            "," + Item("fxFill", "")));
        RenderBuffer& target = *dynamic_cast<fxBufferDisplay&>(*sequence->FindEffectByName("Target")).GetRenderBuffer();
        auto& video = dynamic_cast<fxBufferVideo&>(*sequence->FindEffectByName("Vid"));
        EXPECT_FALSE(video.outputBuffer->framebuffer.IsCreated());
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            PlayFrame(*sequence, 0.04f);
            EXPECT_EQ(RenderBuffer::Current, &target);
            ExpectColor(ReadColor(target.framebuffer.GetFramebufferId(), 10, 10), kRed);
            EndFrame();
        }
        EXPECT_EQ(CountOf(Log::Get().GetText(), kNoBufferLine), 1) << Log::Get().GetText();
        sequence->SetAllEffectStates(0);
        sequence->SetAllEffectStates(2);
        PlayFrame(*sequence, 0.04f);
        EndFrame();
        EXPECT_EQ(CountOf(Log::Get().GetText(), kNoBufferLine), 2) << "once more after a restart";
    }
}
