// The circuit background played on a 128 x 64 "Default" under the
// production's camera: a 64 x 32 board of eight coloured stripes, a 64 x 32
// path image of four horizontal tracks, read back before the vector display
// renders (the board alone) and after it (the electrons too).
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"

#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/variables/VariableTextureBuf.h"
#include "platform/RuntimeRandom.h"
#include "support/CountOf.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace buffer_test;

namespace {

constexpr int kBoardWidth = 128, kBoardHeight = 64;
constexpr int kPathWidth = 64, kPathHeight = 32;
constexpr const char* kBoard = R"("Name": "Circuit", "Back/Texture.TexFile": "img/circuit-stripes.png")";

using PixelBytes = std::vector<uint8_t>; // RGBA rows from the bottom

PixelBytes ReadFramebuffer(GLuint framebuffer) {
    PixelBytes picture(size_t{kBoardWidth} * kBoardHeight * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kBoardWidth, kBoardHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return picture;
}

PixelBytes ReadDefaultBytes() { return ReadFramebuffer(RenderBuffer::Default.framebuffer.GetFramebufferId()); }

const uint8_t* At(const PixelBytes& p, int x, int y) { return &p[(static_cast<size_t>(y) * kBoardWidth + x) * 4]; }

// The largest difference of a colour channel.
int Difference(const uint8_t* a, const uint8_t* b) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int{a[c]} - int{b[c]}));
    return most;
}

// The longest run of equal pixels along row y.
int LongestRun(const PixelBytes& p, int y) {
    int longest = 1, run = 1;
    for (int x = 1; x < kBoardWidth; ++x) {
        run = Difference(At(p, x, y), At(p, x - 1, y)) == 0 ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Red tracks across the whole width on rows 4, 12, 20 and 28: loops through the edges.
std::vector<uint8_t> TrackPixels() {
    std::vector<uint8_t> rgba(size_t{kPathWidth} * kPathHeight * 4, 0);
    for (int y = 4; y < kPathHeight; y += 8)
        for (int x = 0; x < kPathWidth; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kPathWidth + x) * 4];
            p[0] = 255, p[3] = 255;
        }
    return rgba;
}

class fxBackCircuitGl : public BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        RenderBuffer::Default.Release();
        RenderBuffer::CreateDefault(kBoardWidth, kBoardHeight);
        // The production's camera (eye at z = 100, 60 degrees): camera effects of
        // earlier tests write their pose into "Default"'s record, which outlives them.
        RenderBuffer::Default.camera = RenderCamera{};
        platform::ResetRuntimeRand();
    }

    // A played timeline of one circuit; with `tracks`, the path image set and
    // the start run again (the test archive has no path image file). The
    // electrons become white and large, so that the read-backs show them.
    std::unique_ptr<Sequence> Play(const std::string& properties, bool tracks = true) {
        std::unique_ptr<Sequence> sequence = PlayedSequence(Timeline(Item("fxBackCircuit", properties)));
        circuit = &dynamic_cast<fxBackCircuit&>(*sequence->FindEffectByName("Circuit"));
        if (tracks) {
            circuit->SetPathImage(kPathWidth, kPathHeight, TrackPixels());
            circuit->OnStartDemo();
            for (CircuitElectron& e : circuit->electrons) e.color = glm::vec3(1.0f), e.thickness = 3.0f;
        }
        return sequence;
    }

    fxBackCircuit* circuit = nullptr;
};

} // namespace

TEST_F(fxBackCircuitGl, TheBoardScrollsWithTheMotionAndWraps) {
    auto sequence = Play(std::string(kBoard) + R"(, "motion.x": -8, "motion.y": 0)");
    PlayFrame(*sequence, 0.1f);
    const PixelBytes first = ReadDefaultBytes();
    EndFrame();
    PixelBytes later;
    for (int i = 0; i < 10; ++i) {
        PlayFrame(*sequence, 0.1f);
        if (i == 9) later = ReadDefaultBytes();
        EndFrame();
    }
    ASSERT_GT(Difference(At(first, 8, 32), At(first, 24, 32)), 50) << "stripes of their own colours";
    // One second at 8 path pixels a second: 8 of 64 texels, 16 of 128 pixels, to the left.
    int worst = 0;
    for (int y = 0; y < kBoardHeight; ++y)
        for (int x = 0; x < kBoardWidth; ++x)
            worst = std::max(worst, Difference(At(later, x, y), At(first, (x + 16) % kBoardWidth, y)));
    EXPECT_LE(worst, 2);
}

TEST_F(fxBackCircuitGl, ZoomTwoDoublesTheStripesAboutTheCentre) {
    PixelBytes pictures[2];
    for (int i = 0; i < 2; ++i) {
        auto sequence = Play(std::string(kBoard) + R"(, "motion.x": 0, "zoom": )" + (i ? "2" : "1"));
        PlayFrame(*sequence, 0.1f);
        pictures[i] = ReadDefaultBytes();
        EndFrame();
    }
    const int one = LongestRun(pictures[0], 32), two = LongestRun(pictures[1], 32);
    EXPECT_NEAR(one, 15, 1) << "8 texels over 16 pixels, less a filtered edge";
    EXPECT_NEAR(two, 2 * one + 1, 2);
    // Pixel 72 lies in stripe 4 at both zooms; pixel 88 in stripe 5, and in 4 at zoom 2.
    EXPECT_LE(Difference(At(pictures[0], 72, 32), At(pictures[1], 72, 32)), 2);
    EXPECT_LE(Difference(At(pictures[1], 88, 32), At(pictures[0], 72, 32)), 2);
    EXPECT_GT(Difference(At(pictures[0], 88, 32), At(pictures[0], 72, 32)), 50);
}

TEST_F(fxBackCircuitGl, CircuitBufHoldsTheBoardButNotTheElectrons) {
    FreshVariableLists lists;
    VariableTextureBuf* saved = VariableManager::CreateTextureBuf("Circuit_Buf", kBoardWidth, kBoardHeight);
    auto sequence = Play(std::string(kBoard) + R"(, "Back/SaveInVar": true, "Electron/Count": 300)");
    PlayFrame(*sequence, 0.1f);
    const PixelBytes board = ReadDefaultBytes();
    EndFrame();
    const PixelBytes shown = ReadDefaultBytes();
    const PixelBytes copy = ReadFramebuffer(saved->framebuffer.GetFramebufferId());
    int dots = 0, worst = 0;
    for (int y = 0; y < kBoardHeight; ++y) {
        for (int x = 0; x < kBoardWidth; ++x) {
            worst = std::max(worst, Difference(At(copy, x, y), At(board, x, y)));
            dots += Difference(At(shown, x, y), At(board, x, y)) > 60 ? 1 : 0;
        }
    }
    EXPECT_LE(worst, 2) << "the copy is the board";
    EXPECT_GT(dots, 50) << "the electrons lit the shown picture";
    sequence.reset();
}

TEST_F(fxBackCircuitGl, WithoutAPathImageTheBoardAloneIsDrawn) {
    auto sequence = Play(std::string(kBoard) + R"(, "Electron/Count": 300)", false);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[fxBackCircuit] no path image mood/Circuit/circuitPath.png"), 1);
    for (int frame = 0; frame < 3; ++frame) {
        PlayFrame(*sequence, 0.1f);
        const PixelBytes board = ReadDefaultBytes();
        EndFrame();
        const PixelBytes shown = ReadDefaultBytes();
        EXPECT_GT(Difference(At(board, 8, 32), At(board, 24, 32)), 50) << "the stripes";
        int worst = 0;
        for (size_t i = 0; i < shown.size(); i += 4) worst = std::max(worst, Difference(&shown[i], &board[i]));
        EXPECT_LE(worst, 2) << "nothing over the board";
    }
    EXPECT_TRUE(circuit->electrons.empty());
}

TEST_F(fxBackCircuitGl, WithoutDrawEachFrameTheBoardIsDrawnAtTheStartOnly) {
    auto sequence = Play(std::string(kBoard) + R"(, "Back/DrawEachFrame": false, "Electron/Count": 0)");
    PlayFrame(*sequence, 0.1f);
    const PixelBytes first = ReadDefaultBytes();
    EndFrame();
    const uint8_t black[4] = {0, 0, 0, 255};
    EXPECT_GT(Difference(At(first, 8, 32), black), 50) << "the first frame drew the board";
    for (int frame = 0; frame < 2; ++frame) {
        PlayFrame(*sequence, 0.1f);
        const PixelBytes later = ReadDefaultBytes();
        EndFrame();
        int brightest = 0;
        for (size_t i = 0; i < later.size(); i += 4) brightest = std::max(brightest, Difference(&later[i], black));
        EXPECT_EQ(brightest, 0) << "the frame's cleared buffer, no board";
    }
}

TEST_F(fxBackCircuitGl, BothObjectProgramsCompileAndLink) {
    shBackCircuitObjectMapping mapping;
    shBackCircuitObjectWireframe wireframe;
    for (shBackCircuitObject* program : {static_cast<shBackCircuitObject*>(&mapping),
                                         static_cast<shBackCircuitObject*>(&wireframe)}) {
        program->Init();
        EXPECT_NE(program->GetProgram(), 0u);
        EXPECT_NE(program->buffer, 0u);
        EXPECT_GE(program->objSize.location, 0);
        program->End(); // nothing bound: nothing to unbind, no GL error
        program->Release();
        EXPECT_EQ(program->GetProgram(), 0u);
        EXPECT_EQ(program->buffer, 0u);
    }
    EXPECT_GE(mapping.textureSize.location, 0);
    const std::string log = Log::Get().GetText();
    for (const char* heading : {"Vertex Shader:\n", "Fragment Shader:\n", "Geometry Shader:\n", "Program Link:\n"})
        EXPECT_EQ(log.find(heading), std::string::npos) << log;
}
