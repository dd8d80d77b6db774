// The production's texts and logos as a viewer sees them: inside the
// picture at every ratio the launcher offers, from its 4:3 sizes to a forced
// 21:9; the credits untouched by the finale's post passes and sparks; the circuit
// texts gone from the board when their items end, whatever the frame rate.
// Each is played on its own or with its scene (ProductionPartSupport.h); the
// framing pictures are written under the build tree for viewing.
#include "nimbar/application/Application.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "platform/ImageEncoder.h"
#include "support/ApplicationFixture.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionPartSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace production_part;

namespace {

struct RatioRow {
    const char* label; // for file names
    const char* line;  // the launcher's command line
    int width, height; // the render size it gives
};

// The narrowest and the widest ratio the launcher offers, and the one the
// production is shot at. A forced ratio keeps the height within the
// launcher's range and gives way in width: 21:9 of 640 x 360 is 1120 x 480.
constexpr RatioRow kRatios[] = {{"4x3", " -win -size640x480", 640, 480},
                                {"16x9", " -win -size640x360", 640, 360},
                                {"21x9", " -win -size640x360 -ratio21/9", 1120, 480}};

struct FramedRow {
    const char* label;           // for file names
    std::set<std::string> items; // the text or logo, and what shapes or shows it
    std::vector<float> times;    // seconds: once it is whole, and late in its item
};

const FramedRow kFramed[] = {
    {"title", {"Title"}, {10.5f, 14.5f}},
    {"circuit1", {"Circuit Text 1", "Circuit Texts"}, {35.6f, 38.6f}},
    {"circuit2", {"Circuit Text 2", "Circuit Texts"}, {43.1f, 46.1f}},
    {"abstract", {"Abstract Word", "Abstract Word Wave", "Abstract Solids"}, {66.0f, 71.0f, 79.0f}},
    {"logo", {"Logo Morph"}, {110.0f, 116.0f}},
    {"credits", {"Credits"}, {114.0f, 116.0f}},
};

// Frames played up to each time: more than the vector displays' trails keep,
// so that nothing of the item played before shows.
constexpr int kFramesPlayed = 33;

// A pixel of the text: brighter than the glow's faint edge.
bool IsLit(const uint8_t* p) { return std::max({p[0], p[1], p[2]}) > 40; }

// The lit pixels of a picture: how many, how many in the band along its
// edges (2 % of the width at the sides, of the height at the top and
// bottom), and the columns and rows (from the bottom) they span.
struct LitPixels {
    size_t count = 0;
    size_t atEdges = 0;
    int left = 0, right = -1, bottom = 0, top = -1;
};

LitPixels FindLit(const std::vector<uint8_t>& rgba, int width, int height) {
    const int bandX = std::max(2, width / 50), bandY = std::max(2, height / 50);
    LitPixels lit;
    lit.left = width;
    lit.bottom = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!IsLit(&rgba[(size_t(y) * size_t(width) + size_t(x)) * 4])) continue;
            ++lit.count;
            if (x < bandX || x >= width - bandX || y < bandY || y >= height - bandY) ++lit.atEdges;
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
            lit.bottom = std::min(lit.bottom, y);
            lit.top = std::max(lit.top, y);
        }
    return lit;
}

std::string PictureName(const RatioRow& ratio, const FramedRow& row, float time) {
    char name[96];
    std::snprintf(name, sizeof name, "framing-%s-%s-%03.0fs.png", ratio.label, row.label, static_cast<double>(time));
    return name;
}

class ProductionTexts : public ProductionRunFixture {
protected:
    // The production at `line`'s render size, read.
    void Start(const char* line) {
        Launcher::HandInComposedLine(line);
        Application::Get().Init(settings);
        production = ReadProduction();
    }
    void Stop() {
        Sequence none(1);
        Application::Get().EndRun(none); // what the run built goes while the context exists
        CloseMainWindow();
    }

    Json::Value production;
};

} // namespace

TEST_F(ProductionTexts, StayInsideThePictureAtEveryRatioTheLauncherOffers) {
    for (const RatioRow& ratio : kRatios) {
        SCOPED_TRACE(ratio.label);
        Start(ratio.line);
        ASSERT_EQ(RenderBuffer::Default.GetWidth(), ratio.width);
        ASSERT_EQ(RenderBuffer::Default.GetHeight(), ratio.height);
        for (const FramedRow& row : kFramed) {
            std::set<std::string> names = row.items;
            names.insert({"Main Camera", "Globals"});
            for (const float time : row.times) {
                const std::string file = PictureName(ratio, row, time);
                SCOPED_TRACE(file);
                const std::vector<uint8_t> picture = PlayTo(PartOfTheProduction(production, names), time, kFramesPlayed);
                const std::string path = TestBinaryDir() + "/" + file;
                EXPECT_TRUE(platform::WritePngRgba8(path.c_str(), picture.data(), ratio.width, ratio.height,
                                                    platform::RowOrder_BottomUp));
                const LitPixels lit = FindLit(picture, ratio.width, ratio.height);
                std::printf("%s: %zu lit pixels in columns %d..%d, rows %d..%d; %zu at the edges\n", file.c_str(),
                            lit.count, lit.left, lit.right, lit.bottom, lit.top, lit.atEdges);
                EXPECT_GT(lit.count, size_t{200}) << "it shows";
                EXPECT_EQ(lit.atEdges, size_t{0}) << "it stays inside";
            }
        }
        Stop();
    }
}

namespace {

// Whether a pixel lies within `margin` pixels of one that `alone` (a picture
// of the credits alone) lit.
class NearTheCredits {
public:
    NearTheCredits(std::vector<uint8_t> alone, int width, int height, int margin)
        : alone(std::move(alone)), width(width), height(height), margin(margin) {}
    const uint8_t* Pixel(const std::vector<uint8_t>& picture, int x, int y) const {
        return &picture[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
    bool operator()(int x, int y) const {
        const uint8_t black[4] = {0, 0, 0, 255};
        for (int v = std::max(0, y - margin); v <= std::min(height - 1, y + margin); ++v)
            for (int u = std::max(0, x - margin); u <= std::min(width - 1, x + margin); ++u)
                if (PixelChanged(Pixel(alone, u, v), black)) return true;
        return false;
    }
    // The pixels `with` and `without` differ in, near the credits and beside them.
    std::pair<size_t, size_t> Changes(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without) const {
        size_t near = 0, beside = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (PixelChanged(Pixel(with, x, y), Pixel(without, x, y))) ++((*this)(x, y) ? near : beside);
        return {near, beside};
    }

private:
    std::vector<uint8_t> alone;
    int width, height, margin;
};

// The credits alone at 116 s, every line written.
constexpr float kCreditsWhole = 116.0f;
std::vector<uint8_t> CreditsAlone(const Json::Value& production) {
    return PlayTo(PartOfTheProduction(production, {"Credits", "Main Camera", "Globals"}), kCreditsWhole, kFramesPlayed);
}

} // namespace

// The finale's credits at 116 s, with the scene that plays then: what they
// change lies where they draw alone, letters and glow, and nowhere beside them (the
// god rays smeared their letters into dotted copies).
TEST_F(ProductionTexts, TheCreditsChangeTheFinaleOnlyAroundTheirLetters) {
    Start(" -win -size640x360");
    constexpr int kMargin = 8; // pixels beyond what the credits drew alone: the grade lifts their glow's faint edge
    std::set<std::string> names = ItemsPlayingAt(production, kCreditsWhole);
    ASSERT_TRUE(names.count("Credits"));
    const std::vector<uint8_t> with = PlayTo(PartOfTheProduction(production, names), kCreditsWhole, kFramesPlayed);
    names.erase("Credits");
    const std::vector<uint8_t> without = PlayTo(PartOfTheProduction(production, names), kCreditsWhole, kFramesPlayed);
    const NearTheCredits nearLetters(CreditsAlone(production), RenderBuffer::Default.GetWidth(),
                                     RenderBuffer::Default.GetHeight(), kMargin);
    const auto [onLetters, beside] = nearLetters.Changes(with, without);
    std::printf("the credits changed %zu pixels on their letters, %zu beside them\n", onLetters, beside);
    EXPECT_GT(onLetters, size_t{1000}) << "they show";
    EXPECT_LT(beside, size_t{200}) << "no copies beside them";
    Stop();
}

// The bursts of sparks on the last chorus's kicks, from 104 s until their
// last sparks fade, leave the credits' lines readable: none flies over them
// (they were thrown towards the credits and burst over "a Veltrions production").
TEST_F(ProductionTexts, TheFinalesSparksStayOffTheCredits) {
    Start(" -win -size640x360");
    const NearTheCredits nearLetters(CreditsAlone(production), RenderBuffer::Default.GetWidth(),
                                     RenderBuffer::Default.GetHeight(), 4);
    for (float time : {108.25f, 112.25f, 116.0f}) {
        SCOPED_TRACE(time);
        std::set<std::string> names = ItemsPlayingAt(production, time);
        ASSERT_TRUE(names.count("Beat Sparks"));
        const std::vector<uint8_t> with = PlayTo(PartOfTheProduction(production, names), time, kFramesPlayed);
        names.erase("Beat Sparks");
        const std::vector<uint8_t> without = PlayTo(PartOfTheProduction(production, names), time, kFramesPlayed);
        const auto [onCredits, elsewhere] = nearLetters.Changes(with, without);
        std::printf("at %.2f s the sparks changed %zu pixels on the credits, %zu elsewhere\n", double(time), onCredits,
                    elsewhere);
        EXPECT_GT(elsewhere, size_t{200}) << "they show";
        EXPECT_LT(onCredits, size_t{20}) << "none over the credits";
    }
    Stop();
}

// A circuit text 0.3 s after its item's end, played over the board at 10
// frames a second (a slow machine's rate, or the shots' clock): nothing of it
// is left (the trails of the display that drew it kept its fading letters on
// the board).
TEST_F(ProductionTexts, TheCircuitTextsLeaveNothingBehindAfterTheirEnd) {
    Start(" -win -size640x360");
    constexpr float kTime = 39.8f;
    constexpr float kStep = 0.1f;
    std::set<std::string> names = {"Circuit Board", "Lines", "Circuit Text 1", "Circuit Texts", "Main Camera", "Globals"};
    const std::vector<uint8_t> with = PlayTo(PartOfTheProduction(production, names), kTime, kFramesPlayed, kStep);
    names.erase("Circuit Text 1");
    const std::vector<uint8_t> without = PlayTo(PartOfTheProduction(production, names), kTime, kFramesPlayed, kStep);
    const double percent = ChangedPercent(with, without);
    std::printf("the first circuit text 0.3 s after its end: %.2f %% of pixels changed\n", percent);
    EXPECT_LT(percent, 0.01);
    Stop();
}
