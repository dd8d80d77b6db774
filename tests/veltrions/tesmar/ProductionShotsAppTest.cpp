// The whole production played at 640 x 360 on the hand-made clock with GL's
// debug output on: its pictures (the middle of every slot, the sky, the
// tunnel with its ring, the tape glitch over the cut, the camera's turn under
// the night sky, the finale's sparks and its credits) written as PNG files
// under the build tree for viewing, the post passes built on the way, a clean
// log, and a second pass that must not grow the process; every slot played
// from its middle; the scenes with texts near the edges at 4:3; and the
// program itself building its three scene files.
#include "nimbar/application/Application.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/morph/fxMorph.h"
#include "nimbar/effects/particles/fxParticleEmitter.h"
#include "nimbar/effects/text/fxTextStash.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/ImageEncoder.h"
#include "platform/Input.h"
#include "support/ApplicationFixture.h"
#include "support/CountOf.h"
#include "support/GlEnvironment.h"
#include "support/ProgramRun.h"
#include "support/RunChecks.h"
#include "support/TestArchive.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"
#include "veltrions/tesmar/fxTextTesmar/fxTextTesmar.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows from the bottom
    double meanLuminance = 0.0;
    double deviation = 0.0;
};

// The picture "Default" holds after a frame: what the window presents.
Shot TakeShot() {
    Shot shot;
    shot.width = RenderBuffer::Default.GetWidth();
    shot.height = RenderBuffer::Default.GetHeight();
    shot.rgba.resize(size_t(shot.width) * size_t(shot.height) * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, RenderBuffer::Default.framebuffer.GetFramebufferId());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, shot.width, shot.height, GL_RGBA, GL_UNSIGNED_BYTE, shot.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The whole picture: no monitor covers any corner of it.
    double sum = 0.0, squares = 0.0;
    const size_t pixels = size_t(shot.width) * size_t(shot.height);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &shot.rgba[i * 4];
        const double y = (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
        sum += y;
        squares += y * y;
    }
    shot.meanLuminance = sum / static_cast<double>(pixels);
    shot.deviation = std::sqrt(std::max(0.0, squares / static_cast<double>(pixels) - shot.meanLuminance * shot.meanLuminance));
    return shot;
}

// Writes the shot as `file` under the build tree and prints where.
void WriteShot(const Shot& shot, const char* file, double seconds) {
    const std::string path = TestBinaryDir() + "/" + file;
    EXPECT_TRUE(platform::WritePngRgba8(path.c_str(), shot.rgba.data(), shot.width, shot.height,
                                        platform::RowOrder_BottomUp));
    std::printf("shot %.2f s: %s (mean luminance %.3f, deviation %.3f)\n", seconds, path.c_str(), shot.meanLuminance,
                shot.deviation);
}

// Mean absolute difference of the colour channels, 0..1.
double Difference(const Shot& a, const Shot& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    return sum / (static_cast<double>(a.rgba.size()) * 0.75 * 255.0);
}

const VectorDisplay* DefaultVectorDisplay() {
    return dynamic_cast<const VectorDisplay*>(RenderBuffer::Default.GetDisplay(DisplayKind_Vector, false));
}

// What the title drew in the frame just shown.
struct TitleFrame {
    float endChar = -1.0f;
    size_t glyphs = 0;
    bool drewIntoDefault = false;
};

TitleFrame LookAtTitle(Sequence& sequence) {
    TitleFrame frame;
    auto* title = dynamic_cast<fxTextTesmar*>(sequence.FindEffectByName("Title"));
    if (!title) return frame;
    const SceneNode& root = title->root;
    frame.endChar = title->EndChar;
    frame.glyphs = root.children.size();
    frame.drewIntoDefault = DefaultVectorDisplay() && root.IsDrawnInto(*DefaultVectorDisplay()) &&
                            root.countersAfter.strips > root.countersBefore.strips;
    return frame;
}

// What the circuit board drew in the frame just shown.
struct CircuitFrame {
    size_t electrons = 0;
    int dots = 0;
    bool drewIntoDefault = false;
};

CircuitFrame LookAtCircuit(Sequence& sequence) {
    CircuitFrame frame;
    auto* circuit = dynamic_cast<fxBackCircuit*>(sequence.FindEffectByName("Circuit Board"));
    if (!circuit) return frame;
    frame.electrons = circuit->electrons.size();
    frame.dots = circuit->lastDraw.dots;
    frame.drewIntoDefault = circuit->lastDraw.display == DefaultVectorDisplay() &&
                            circuit->lastDraw.frame == RenderState::clock.frameCounter;
    return frame;
}

// Whether the item named `name` drew its scene into "Default"'s vector display in this frame.
bool DrewIntoDefault(const Sequence& sequence, const char* name) {
    const fxBase* effect = sequence.FindEffectByName(name);
    const VectorDisplay* display = DefaultVectorDisplay();
    return effect && effect->sceneRoot && display && effect->sceneRoot->IsDrawnInto(*display);
}

// The rows of the pairing the morph item named `name` holds; -1 without such an item.
int PairedRows(const Sequence& sequence, const char* name) {
    const auto* morph = dynamic_cast<const fxMorph*>(sequence.FindEffectByName(name));
    return morph ? morph->morph.N : -1;
}

// What the credits drew in the frame just shown.
struct CreditsFrame {
    bool fontLoaded = false;
    size_t drawnBytes = 0;
};

CreditsFrame LookAtCredits(Sequence& sequence) {
    CreditsFrame frame;
    auto* credits = dynamic_cast<fxTextStash*>(sequence.FindEffectByName("Credits"));
    if (!credits) return frame;
    frame.fontLoaded = credits->HasFont();
    const fxTextStash::ByteRange range = fxTextStash::DrawnRange(credits->GetText().size(), credits->textRange);
    frame.drawnBytes = range.end - range.begin;
    return frame;
}

// Frames drawn after a start in the middle of a slot.
constexpr int kSeekFrames = 3;

class ProductionShots : public ProductionRunFixture {
protected:
    void SetUp() override {
        ProductionRunFixture::SetUp();
        Launcher::HandInComposedLine(" -win -size640x360");
    }

    // The main loop takes steps of at most 0.1 s, which the clock takes but
    // around 20 s, 24 s and 108 s: the beat is 0.5 s, 20.00 and 24.00 fall on
    // one, 20.25 and 24.25 between two, 108.15 just after one, all reached by
    // steps of 0.05 s (an even number of them, so that the whole tenths come back).
    static double StepAfter(float time) {
        const bool nearShot = (time >= 19.9f && time < 20.3f) || (time >= 23.9f && time < 24.3f) ||
                              (time >= 107.95f && time < 108.25f);
        return nearShot ? 0.05 : 0.1;
    }

    // The picture after a start of the program's own in the play range from
    // `centiseconds` and a few frames (the vector display's trails and the
    // fades settle), with no problem logged; the window closed again.
    Shot ShotAfterAStartAt(int centiseconds) {
        Application& app = Application::Get();
        settings.playRange = true;
        Log::Get().Clear();
        settings.playStart = centiseconds * 60 / 100; // ticks
        app.Init(settings);
        Sequence sequence(1);
        Shot shot;
        frameHook = [&](int frame) {
            if (frame % kSeekFrames != 0) return;
            shot = TakeShot();
            platform::SimulateEscapeTap();
        };
        if (!app.BeginRun(settings, sequence)) {
            ADD_FAILURE() << "the run did not begin";
            CloseMainWindow();
            return shot;
        }
        while (!glfwWindowShouldClose(app.window)) app.RunFrame(settings, sequence);
        EXPECT_NEAR(sequence.time, centiseconds / 100.0f, 0.1f * kSeekFrames);
        app.EndRun(sequence);
        CloseMainWindow();
        const std::vector<std::string> problems = ProblemLines(Log::Get().GetText());
        EXPECT_TRUE(problems.empty()) << JoinLines(problems);
        return shot;
    }
};

// The middle of each slot (centiseconds), in the order they play; each is
// written as a picture.
constexpr struct {
    int centiseconds;
    const char* file;
} kSlotMiddles[] = {{800, "tesmar-08s.png"},  {2400, "tesmar-24s.png"}, {4000, "tesmar-40s.png"},
                    {5600, "tesmar-56s.png"}, {7200, "tesmar-72s.png"}, {9200, "tesmar-92s.png"},
                    {11200, "tesmar-112s.png"}};

// The second pass only has to start and stop every item again and run its
// frames: it moves on this much further each frame than the main loop's step.
constexpr float kSecondPassSkip = 0.4f;

} // namespace

// The whole production once on the hand-made clock taking its pictures, then
// once more: the first frame after each pass's end reads the resident size
// (and under AddressSanitizer the heap held, which the check compares there).
TEST_F(ProductionShots, TheWholeProductionPlaysTwiceCleanlyShowingEverySlotAndHoldsItsMemoryFlat) {
    Application& app = Application::Get();
    settings.playRange = true; // the whole timeline, looping
    app.Init(settings);
    const GlHighSeverityFails highSeverityFails;
    Sequence sequence(1);
    // The middle of each scene's slot, a tunnel frame between two beats, the
    // ring a quarter second after a kick, the horizon's flash with its flare,
    // the glitch over the cut, the first circuit text, the camera half way
    // through its turn towards the console and at its end, and the reveal's
    // corridor near its end.
    std::map<int, const char*> wanted = {{600, "tesmar-06s.png"},  {1200, "tesmar-12s.png"},
                                               {2025, "tesmar-20s.png"},
                                               {2400, "tesmar-24s.png"}, {2425, nullptr},
                                               {3200, "tesmar-32s.png"}, {3700, "tesmar-37s.png"},
                                               {4000, "tesmar-40s.png"},
                                               {4900, "tesmar-49s.png"}, {5000, "tesmar-50s.png"},
                                               {5600, "tesmar-56s.png"}, {7200, "tesmar-72s.png"},
                                               {9200, "tesmar-92s.png"}, {10000, "tesmar-100s.png"},
                                               {10815, "tesmar-108s.png"},
                                               {11200, "tesmar-112s.png"}, {11600, "tesmar-116s.png"}}; // centiseconds
    for (const auto& slot : kSlotMiddles) wanted[slot.centiseconds] = slot.file;
    std::map<int, Shot> shots;
    TitleFrame title;
    CircuitFrame circuit;
    bool pagesDrawn = false;
    int logoRows = -1;
    CreditsFrame credits;
    float lastBurst = -1.0f;
    size_t sparks = 0;
    std::vector<double> resident, held; // megabytes after each pass
    std::string firstPassLog;
    float lastTime = 0.0f;
    frameHook = [&](int frame) {
        if (sequence.time < lastTime - 1.0f) { // a pass ended
            resident.push_back(ResidentMegabytes());
            held.push_back(HeldMegabytes());
            if (firstPassLog.empty()) firstPassLog = Log::Get().GetText();
        }
        lastTime = sequence.time;
        if (resident.size() >= 2 || frame > 4000) platform::SimulateEscapeTap();
        if (!resident.empty()) {
            // Short of the end: a clock past it ends the run instead of the pass.
            if (sequence.time + kSecondPassSkip + 1.0f < sequence.endTick / ticksPerSecond)
                sequence.SetTime(sequence.time + kSecondPassSkip);
            return;
        }
        const int centiseconds = static_cast<int>(std::lround(sequence.time * 100.0f));
        if (centiseconds == 800) title = LookAtTitle(sequence);
        if (centiseconds == 4000) circuit = LookAtCircuit(sequence);
        if (centiseconds == 7200) pagesDrawn = DrewIntoDefault(sequence, "SVG Pages");
        if (centiseconds == 11200) logoRows = PairedRows(sequence, "Logo Morph");
        if (centiseconds == 10815)
            if (auto* beat = dynamic_cast<fxParticleEmitter*>(sequence.FindEffectByName("Beat Sparks"))) {
                lastBurst = beat->lastRestartTime;
                sparks = beat->system.GetParticles().size();
            }
        if (centiseconds == 11600) credits = LookAtCredits(sequence);
        if (wanted.count(centiseconds) && !shots.count(centiseconds)) shots[centiseconds] = TakeShot();
        step = StepAfter(sequence.time);
    };
    ASSERT_TRUE(app.BeginRun(settings, sequence));
    while (!glfwWindowShouldClose(app.window)) app.RunFrame(settings, sequence);
    app.EndRun(sequence);
    ASSERT_EQ(shots.size(), wanted.size());
    ASSERT_EQ(resident.size(), 2u);

    for (const auto& [centiseconds, name] : wanted) {
        const Shot& shot = shots[centiseconds];
        SCOPED_TRACE(centiseconds);
        EXPECT_GE(shot.meanLuminance, 0.05) << "not black";
        EXPECT_GE(shot.deviation, 0.02) << "not flat";
        if (name) WriteShot(shot, name, centiseconds / 100.0);
    }
    for (size_t i = 1; i < std::size(kSlotMiddles); ++i) {
        const int before = kSlotMiddles[i - 1].centiseconds, after = kSlotMiddles[i].centiseconds;
        SCOPED_TRACE(std::to_string(before) + " and " + std::to_string(after));
        EXPECT_GT(Difference(shots[before], shots[after]), 0.02) << "neighbouring slots differ";
    }
    EXPECT_GT(Difference(shots[600], shots[1200]), 0.005) << "the horizon's flash and its flare";
    EXPECT_GT(Difference(shots[600], shots[2400]), 0.02);
    EXPECT_GT(Difference(shots[2400], shots[11200]), 0.02);
    EXPECT_GT(Difference(shots[600], shots[11200]), 0.02);
    EXPECT_GT(Difference(shots[4000], shots[2400]), 0.02) << "the circuit board, not the tunnel";
    EXPECT_GT(Difference(shots[4000], shots[11200]), 0.02);
    EXPECT_GT(Difference(shots[7200], shots[4000]), 0.02) << "the abstract scene, not the circuit board";
    EXPECT_GT(Difference(shots[7200], shots[11200]), 0.02) << "nor the finale";
    EXPECT_GT(Difference(shots[9200], shots[7200]), 0.02) << "the reveal's corridor, not the abstract scene";
    EXPECT_GT(Difference(shots[9200], shots[11200]), 0.02) << "the reveal's corridor, not the finale";

    // At 8 s the title is being written out on "Default"'s vector display.
    EXPECT_TRUE(title.drewIntoDefault);
    EXPECT_GT(title.endChar, 0.0f);
    EXPECT_LT(title.endChar, static_cast<float>(title.glyphs));
    // At 40 s the board's electrons walk and show as dots on it.
    EXPECT_GE(circuit.electrons, 500u);
    EXPECT_TRUE(circuit.drewIntoDefault);
    EXPECT_GT(circuit.dots, 0);
    // At 72 s the SVG pages draw on "Default"'s vector display; at 112 s the logo morph holds its pairs.
    EXPECT_TRUE(pagesDrawn);
    EXPECT_GT(logoRows, 0);
    EXPECT_GT(Difference(shots[2400], shots[2425]), 0.005) << "the tunnel flares on the beat";
    EXPECT_GT(Difference(shots[2025], shots[2400]), 0.02) << "the ring";
    EXPECT_GT(Difference(shots[3200], shots[2400]), 0.02) << "the glitch";
    EXPECT_GT(Difference(shots[4900], shots[5000]), 0.02) << "the sky turns with the camera";
    EXPECT_GT(Difference(shots[5600], shots[4000]), 0.02) << "the console, not the circuit board it shows";
    EXPECT_GT(Difference(shots[5600], shots[7200]), 0.02) << "the console, not the abstract scene";
    // At 108.15 s the finale's sparks flew from the kick at 108 s (4 s into the
    // finale), burst in the first frame that reached it.
    EXPECT_GE(lastBurst, 4.0f);
    EXPECT_LT(lastBurst, 4.1f);
    EXPECT_GE(sparks, 250u);
    // At 116 s the credits stand over the finale in screen text.
    EXPECT_TRUE(credits.fontLoaded);
    EXPECT_GT(credits.drawnBytes, 0u);
    const std::vector<std::string> problems = ProblemLines(Log::Get().GetText());
    EXPECT_TRUE(problems.empty()) << JoinLines(problems);
    const std::string& log = firstPassLog;
    // Every post pass was built on the way, once per item (each owns its
    // program, the two flares theirs), and the passes' pictures loaded.
    const std::pair<const char*, int> passes[] = {{"shPostColorBasic", 1}, {"shPostDistortion", 1}, {"shPostVHS", 1},
                                                  {"shPostGodRay", 1},     {"shPostColorGradingAA", 1},
                                                  {"shLensflare", 2}};
    for (const auto& [pass, items] : passes) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(CountOf(log, std::string("[Shader] compile ") + pass + "_frag_glsl\n"), items) << log;
    }
    EXPECT_NE(log.find("alloc image img/Shadertoy/RGBANoiseMedium256.png (256x256)"), std::string::npos) << log;
    EXPECT_NE(log.find("alloc image img/Shadertoy/BlueNoise1024.png (1024x1024)"), std::string::npos) << log;
    EXPECT_EQ(CountOf(log, "[shColorGradingLUTGen] recalculating LUT\n"), 1) << "the grade's settings hold";

    std::printf("resident after pass 1: %.0f MB, after pass 2: %.0f MB\n", resident[0], resident[1]);
    if (kHeldIsHeap) std::printf("heap held after pass 1: %.0f MB, after pass 2: %.0f MB\n", held[0], held[1]);
    EXPECT_LE(held[1], held[0] * 1.05) << "the second pass grew the process by more than 5 %";
}

// Played from the middle of a slot, as the launcher's play range starts it,
// each scene draws without an error: none relies on an earlier one having
// played. Each start is a start of the program's own: the application opened
// afresh, the timeline read, a few frames drawn, the window closed.
TEST_F(ProductionShots, EverySlotDrawsCleanlyWhenThePlayStartsInItsMiddle) {
    const GlHighSeverityFails highSeverityFails;
    for (const auto& slot : kSlotMiddles) {
        SCOPED_TRACE(slot.file);
        const Shot shot = ShotAfterAStartAt(slot.centiseconds);
        EXPECT_GE(shot.meanLuminance, 0.05) << "not black";
    }
}

// The scenes with texts and logos near the right edge, at the launcher's
// 4:3 size: the breakdown's word, the finale's logo and its credits
// (ProductionTexts checks each stays inside at every ratio).
TEST_F(ProductionShots, TheAbstractSceneAndTheFinaleShowAtFourByThree) {
    Launcher::HandInComposedLine(" -win -size640x480");
    const GlHighSeverityFails highSeverityFails;
    for (const auto& [centiseconds, file] : {std::pair{7200, "tesmar-72s-4x3.png"}, std::pair{11200, "tesmar-112s-4x3.png"},
                                             std::pair{11600, "tesmar-116s-4x3.png"}}) {
        SCOPED_TRACE(file);
        const Shot shot = ShotAfterAStartAt(centiseconds);
        EXPECT_EQ(shot.width, 640);
        EXPECT_EQ(shot.height, 480);
        EXPECT_GE(shot.meanLuminance, 0.05) << "not black";
        WriteShot(shot, file, centiseconds / 100.0);
    }
}

TEST_F(ProductionShots, TheProgramBuildsItsThreeSceneFilesWithoutAnErrorAndExitsZero) {
    ProgramRun run;
    run.folder = "production-scenes";
    run.arguments = "-win -size640x360";
    run.archive = ProductionArchivePath();
    run.ownDisplay = true;
    run.escape = EscapePress::oncePlaying;
    const ProcessResult result = RunProgram(run);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* file : {"IntroSky", "Tunnel", "Finale"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(HasLogLine(result.output, std::string("\\[Shader\\] compile shader/tesmar/") + file + "\\.fs\n"))
            << result.output;
    }
    // The reveal slot's sky lights its model.
    EXPECT_TRUE(HasLogLine(result.output, "\\[Texture\\] alloc cubemap img/sky/Dusk-envmap\\.hdr_irradiance \\(32x32\\)"))
        << result.output;
    for (const char* heading : {"Vertex Shader:\n", "Fragment Shader:\n", "Geometry Shader:\n", "Program Link:\n"}) {
        SCOPED_TRACE(heading);
        EXPECT_EQ(result.output.find(heading), std::string::npos) << result.output;
    }
    // The grade and the intro's flare play from the first frame.
    for (const char* pass : {"shPostColorGradingAA", "shLensflare"})
        EXPECT_TRUE(HasLogLine(result.output, std::string("\\[Shader\\] compile ") + pass + "_frag_glsl\n")) << pass;
    EXPECT_TRUE(HasLogLine(result.output, "\\[shColorGradingLUTGen\\] recalculating LUT\n")) << result.output;
}
