// The circuit background without GL: its class, the electrons' walk on
// hand-made path images of a few pixels, their drawing onto a display handed
// in, and frames that must neither hang nor crash.
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"

#include "effects/EffectClassChecks.h"
#include "veltrions/tesmar/CircuitNeighbourScan.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "platform/RuntimeRandom.h"
#include "support/CountOf.h"
#include "support/NearChecks.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// Owns one effect made through the class's own factory. The dereference casts to a reference,
// which throws rather than giving null if the factory made some other class. Both operators are
// const yet hand out a changeable effect, because the constness of the pointer does not reach what
// it points to.
struct Circuit {
    Circuit() : effect(fxBackCircuit::CreateInstance(fxBackCircuit::DeclareAttributes())) {}
    fxBackCircuit& operator*() const { return dynamic_cast<fxBackCircuit&>(*effect); }
    fxBackCircuit* operator->() const { return &**this; }
    std::unique_ptr<fxBase> effect;
};

// A path image from rows of letters: '.' black, 'r' red, 'm' magenta (a
// seed), 'w' white, 'b' blue, 'v' red with blue 154 (the most a shown pixel has).
std::vector<uint8_t> Pixels(const std::vector<std::string>& rows) {
    // Four bytes per pixel, row after row in the order given, so the first string is row 0. A
    // letter without a case of its own becomes black, which is neither a way nor a spawn
    // candidate.
    std::vector<uint8_t> rgba;
    for (const std::string& row : rows) {
        for (const char c : row) {
            switch (c) {
            case 'r': rgba.insert(rgba.end(), {255, 0, 0, 255}); break;
            case 'm': rgba.insert(rgba.end(), {255, 0, 255, 255}); break;
            case 'w': rgba.insert(rgba.end(), {255, 255, 255, 255}); break;
            case 'b': rgba.insert(rgba.end(), {0, 0, 255, 255}); break;
            case 'v': rgba.insert(rgba.end(), {255, 0, 154, 255}); break;
            default: rgba.insert(rgba.end(), {0, 0, 0, 255}); break;
            }
        }
    }
    return rgba;
}

void SetImage(fxBackCircuit& circuit, const std::vector<std::string>& rows) {
    // The width is taken from the first row alone, so there must be at least one row and the
    // others must match its length; otherwise the bytes would not add up to width x height x 4.
    circuit.SetPathImage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), Pixels(rows));
}

// An electron at a pixel heading one way, as a walk leaves it.
CircuitElectron Heading(glm::vec2 at, glm::vec2 direction, float speed = 100.0f) {
    // The previous place starts equal to the place, so a test can tell what one step changed. At
    // the default speed of 100 a step of 0.01 s covers exactly one pixel, which keeps the expected
    // positions whole numbers.
    CircuitElectron e;
    e.previousPosition = e.position = at;
    e.direction = direction;
    e.speed = speed;
    return e;
}

// The first `n` values of the generator, which then starts again.
std::vector<int> NextDraws(int n) {
    // The generator is reset before and after: first so that the values are those from the start
    // of the sequence, then so that the effect under test draws these same values next.
    platform::ResetRuntimeRand();
    std::vector<int> draws;
    for (int i = 0; i < n; ++i) draws.push_back(platform::RuntimeRand());
    platform::ResetRuntimeRand();
    return draws;
}

// How many values were drawn since the last reset (up to 64).
int DrawsSinceReset() {
    // Draws one more value and looks up its place in the sequence from the reset: if two values
    // were taken before, this one is entry 2. The 65 entries cover 0 to 64 earlier draws, and -1
    // means that the value was not among them. The generator is left reset, so a second call in a
    // row would answer 0.
    const int next = platform::RuntimeRand();
    const std::vector<int> sequence = NextDraws(65);
    for (int i = 0; i < 65; ++i)
        if (sequence[static_cast<size_t>(i)] == next) return i;
    return -1;
}

// A timeline whose one effect is "Board", for textures resolved by name.
class BoardTimeline : public EffectTimeline {
public:
    // The board's output is the Default buffer object, so a texture that refers to it by name gets
    // a source without the test creating a buffer.
    BoardTimeline() { board.Name = "Board"; board.outputBuffer = &RenderBuffer::Default; }
    float GetTime() const override { return 0.0f; }
    fxBase* GetOwner() const override { return nullptr; }
    fxBase* FindEffect(const char* name, const char*, bool) const override {
        // The name alone decides and the other two arguments are ignored. The method is const and
        // therefore sees a const board, which is why the cast is needed to return it.
        return board.Name == name ? const_cast<fxBase*>(&board) : nullptr;
    }
    fxBase board{fxBase::GetClassInfo()};
};

} // namespace

TEST(fxBackCircuit, DeclaresItsElectronBackgroundAndScrollAttributes) {
    // Each row gives name, type and default, then the range or the enum's choices where there are
    // any. A vector or colour is listed with one default number, its first component, such as 10
    // for a speed of (10, 100); the others are checked below on a fresh instance.
    ExpectOwnAttributes(*fxBackCircuit::DeclareAttributes(),
                        {{"Electron/Count", Type::Int, 1000, 1, 2000},
                         {"Electron/Color0", Type::ColorRGB, 12.0f / 255},
                         {"Electron/Color1", Type::ColorRGB, 66.0f / 255},
                         {"Electron/Thickness01", Type::Vec2, 0.5f},
                         {"Electron/Speed01", Type::Vec2, 10},
                         {"Electron/DrawMode", Type::Enum, 0, 0, 0, "Points|Lines"},
                         {"Back/Texture", Type::Texture},
                         {"Back/ColorMul", Type::ColorScaled, 1},
                         {"Back/DrawEachFrame", Type::Bool, 1},
                         {"Back/SaveInVar", Type::Bool, 0},
                         {"zoom", Type::Float, 1, 0.5f, 2},
                         {"motion", Type::Vec2, -30, -100, 100},
                         {"calage", Type::Float, 0.096f, 0, 1}});
    const FxClassInfo& info = *fxBackCircuit::GetClassInfo();
    EXPECT_EQ(info.className, "fxBackCircuit");
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.group, "");
    EXPECT_EQ(info.editorColor, 0xff57494au);
    for (const char* name : {"Electron/Thickness01", "Electron/Speed01"}) EXPECT_FALSE(info.FindAttribute(name)->HasRange());
    EXPECT_EQ(info.FindAttribute("Back/Texture.TexFile")->fileFilter, ".png|.jpg|.hdr");
    const fxBackCircuit fresh(&const_cast<FxClassInfo&>(info));
    EXPECT_EQ(fresh.Color1, glm::vec3(66, 118, 125) / 255.0f);
    EXPECT_EQ(fresh.Speed01, glm::vec2(10, 100));
    EXPECT_EQ(fresh.motion, glm::vec2(-30, 0));
    EXPECT_EQ(fresh.BackColorMul, glm::vec4(1));
    // Some properties are set by single components (the g of a colour, the y of a vector), so the
    // round trip also covers values of which only a part was given.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBackCircuit", "Properties": {"Electron/Count": 50,
        "Electron/Color0.g": 0.5, "Electron/Thickness01.y": 3, "Electron/Speed01.x": 20, "Electron/DrawMode": 1,
        "Back/Texture.TexFile": "img/circuit-stripes.png", "Back/ColorMul.s": 2, "Back/DrawEachFrame": false,
        "Back/SaveInVar": true, "zoom": 1.5, "motion.y": 4, "calage": 0.25}})",
                               fxBackCircuit::GetClassInfo());
}

TEST(fxBackCircuit, ReadsThePixelClassesByChannelsAbove154) {
    struct Case {
        uint8_t r, g, b;
        bool seed, walkable, hidden, candidate;
    };
    // The limit is strict: 155 counts as lit and 154 does not. Lit red alone makes a pixel
    // walkable, red with blue hides, and either of the two makes a spawn candidate. Green only
    // separates a seed from white: (255, 154, 255) is still a seed, while (255, 155, 255) is
    // merely hidden.
    for (const Case& c : {Case{255, 0, 255, true, true, true, true}, Case{255, 0, 0, false, true, false, true},
                          Case{255, 255, 255, false, true, true, true}, Case{0, 0, 255, false, false, false, true},
                          Case{155, 0, 0, false, true, false, true}, Case{154, 0, 0, false, false, false, false},
                          Case{255, 0, 154, false, true, false, true}, Case{255, 155, 255, false, true, true, true},
                          Case{255, 154, 255, true, true, true, true}, Case{0, 255, 0, false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << int{c.r} << " " << int{c.g} << " " << int{c.b});
        const uint8_t pixel[4] = {c.r, c.g, c.b, 255};
        EXPECT_EQ(CircuitPathImage::IsSeed(pixel), c.seed);
        EXPECT_EQ(CircuitPathImage::IsWalkable(pixel), c.walkable);
        EXPECT_EQ(CircuitPathImage::IsHidden(pixel), c.hidden);
        EXPECT_EQ(CircuitPathImage::IsSpawnCandidate(pixel), c.candidate);
    }
}

TEST(fxBackCircuit, DecodesThePathImageTopRowFirst) {
    Circuit circuit;
    ASSERT_TRUE(circuit->LoadPathImage("img/circuit-path.png"));
    ASSERT_EQ(circuit->pathImage.width, 4);
    ASSERT_EQ(circuit->pathImage.height, 3);
    EXPECT_EQ(circuit->pathImage.At(0, 0)[0], 255) << "red on top";
    EXPECT_EQ(circuit->pathImage.At(0, 0)[2], 0);
    EXPECT_EQ(circuit->pathImage.At(3, 2)[2], 255) << "white at the bottom";
    // A failed load also drops the image loaded before it, so the effect is left without a path
    // image instead of walking on the old one.
    EXPECT_FALSE(circuit->LoadPathImage("img/missing.png"));
    EXPECT_FALSE(circuit->pathImage.IsLoaded());
    EXPECT_FALSE(circuit->LoadPathImage("font/stash-not-a-font.ttf")) << "no image";
}

TEST(fxBackCircuit, NeighboursAreTheWalkablePixelsAroundTheCellInScanOrderAcrossTheEdges) {
    Circuit circuit;
    // With radius 2 the window around (1, 1) spans -1 to 3 on both axes. Column -1 and row -1 wrap
    // to 4, which brings in the red at (4, 4). The seed is walkable itself, but the cell searched
    // from is not counted among its neighbours.
    SetImage(*circuit, {".....",  //
                        ".mrw.",  //
                        "..b..",  //
                        ".....",  //
                        "....r"});
    fxBackCircuit::Neighbours n;
    // From the seed: the red in the far corner (two up and two left, across
    // both edges), then red and white to the right; the blue below is no way.
    ASSERT_EQ(circuit->FindNeighbours(n, {1, 1}, 2), 3);
    // The direction comes from the offset inside the window, (-2, -2), and not from the wrapped
    // cell, whose offset from (1, 1) would be (3, 3) and point the opposite way.
    ExpectNear(n[0].direction, glm::normalize(glm::vec2(-2, -2)), 1e-5f);
    EXPECT_TRUE(n[0].visible);
    ExpectNear(n[1].direction, {1, 0}, 1e-5f);
    EXPECT_TRUE(n[1].visible);
    ExpectNear(n[2].direction, {1, 0}, 1e-5f);
    EXPECT_FALSE(n[2].visible) << "white hides";
    // Positions beyond the image read the wrapped cells: (-4, 6) is (1, 1).
    fxBackCircuit::Neighbours wrapped;
    // On a 5 x 5 image column -4 wraps to 1, and 6.5 rounds down to row 6, which wraps to 1. The
    // fraction does not tilt the directions either: they match those found from the whole
    // position.
    ASSERT_EQ(circuit->FindNeighbours(wrapped, {-4.0f, 6.5f}, 2), 3);
    ExpectNear(wrapped[0].direction, n[0].direction, 1e-5f);
    fxBackCircuit::Neighbours origin;
    EXPECT_EQ(circuit->FindNeighbours(wrapped, {kNaN, kInf}, 2), circuit->FindNeighbours(origin, {0, 0}, 2))
        << "no number reads cell (0, 0)";
}

// The search takes each axis's wrapped cells once and its directions from a
// table: the same neighbours, bit for bit, as wrapping and normalising cell by
// cell, on seeded boards wider than the window and narrower than it (where
// one cell shows several times), from positions inside, across the edges, far
// off and no number, for every radius asked.
TEST(fxBackCircuit, FindsTheSameNeighboursAsAScanOfTheWindowCellByCell) {
    struct Board {
        int width, height;
        unsigned seed;
    };
    // The sizes cover each relation to the window. 97 x 61 is larger on both axes, 40 x 3 is
    // narrower than five rows on one axis only, 3 x 2 on both, and on 1 x 1 every cell of the
    // window is the same pixel.
    const Board boards[] = {{97, 61, 3}, {40, 3, 4}, {3, 2, 1}, {1, 1, 2}};
    // Corners and awkward numbers. -0.5 tells rounding down (cell -1, wrapped to the last) from
    // cutting towards zero (cell 0), and 1e9 lies so far out that a float no longer holds single
    // pixels there.
    const glm::vec2 fixed[] = {{0, 0}, {-1, -1}, {-0.5f, 2.5f}, {1e9f, -1e9f}, {kNaN, 3}, {kInf, -kInf}};
    for (const Board& board : boards) {
        SCOPED_TRACE(testing::Message() << board.width << " x " << board.height);
        Circuit circuit;
        circuit->SetPathImage(board.width, board.height, SeededBoard(board.width, board.height, board.seed));
        std::vector<glm::vec2> positions(std::begin(fixed), std::end(fixed));
        std::mt19937 random(board.seed);
        // Positions reach three image sizes beyond the origin on either side; y is drawn over the
        // width as well and then scaled to the height.
        std::uniform_real_distribution<float> along(-3.0f * board.width, 3.0f * board.width);
        for (int i = 0; i < 400; ++i) positions.emplace_back(along(random), along(random) * board.height / board.width);
        int found = 0;
        for (const glm::vec2& at : positions) {
            for (const int radius : {-1, 0, 1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << at.x << ", " << at.y << " radius " << radius);
                fxBackCircuit::Neighbours fast, scan;
                const int count = circuit->FindNeighbours(fast, at, radius);
                // The counts must agree before the entries are compared, because only the first
                // count entries of each array have been filled.
                ASSERT_EQ(count, ScanNeighbours(circuit->pathImage, scan, at, radius));
                for (int i = 0; i < count; ++i) {
                    EXPECT_EQ(fast[size_t(i)].direction, scan[size_t(i)].direction) << i;
                    EXPECT_EQ(fast[size_t(i)].visible, scan[size_t(i)].visible) << i;
                }
                found += count;
            }
        }
        // Two searches that both found nothing would agree everywhere, so the comparison says
        // something only if neighbours turned up on this board.
        EXPECT_GT(found, 0) << "the boards have tracks";
    }
}

TEST(fxBackCircuit, ASeedsPathStartsAreItsWalkableNeighboursHiddenUntilTheirFirstStepOntoAShownPixel) {
    Circuit circuit;
    // Three rows are enough to show the middle row just once in a window of radius 2: from row 1
    // the rows -1 to 3 wrap to 2, 0, 1, 2, 0. With fewer rows the track would come back above and
    // below and add slanting starts.
    SetImage(*circuit, {"......",  //
                        ".mvw..",  //
                        "......"});
    circuit->SeedPathStarts();
    ASSERT_EQ(circuit->pathStarts.size(), 2u) << "the shown and the white pixel right of the seed";
    for (const CircuitElectron& start : circuit->pathStarts) {
        // A start stands on the seed itself and not on the neighbour it leads to. Two ways in the
        // same direction, one and two pixels off, therefore give two starts that look alike.
        EXPECT_EQ(start.position, glm::vec2(1, 1));
        EXPECT_EQ(start.previousPosition, glm::vec2(1, 1));
        EXPECT_EQ(start.direction, glm::vec2(1, 0));
        EXPECT_FALSE(start.visible);
        EXPECT_EQ(start.color, glm::vec3(0));
        EXPECT_EQ(start.speed, 100.0f);
        EXPECT_EQ(start.thickness, 0.5f);
    }
    // Straight on, the white pixel is the later way: hidden still.
    CircuitElectron e = circuit->pathStarts[0];
    // A marker value: if the step wrote a screen place for a hidden electron, this would be
    // replaced.
    e.screen = {7, 7};
    circuit->StepElectron(e, 0.01f);
    ExpectNear(e.position, {2, 1}, 1e-5f);
    EXPECT_FALSE(e.visible);
    EXPECT_EQ(e.screen, glm::vec2(7, 7)) << "a hidden electron keeps its last screen place";
    // On a track of shown pixels only, the first step shows it.
    SetImage(*circuit, {"......",  //
                        ".mvv..",  //
                        "......"});
    circuit->SeedPathStarts();
    ASSERT_EQ(circuit->pathStarts.size(), 2u);
    e = circuit->pathStarts[0];
    circuit->StepElectron(e, 0.01f);
    EXPECT_TRUE(e.visible) << "blue 154 shows";
}

TEST(fxBackCircuit, TheRandomSearchLandsOnBlueThatNoElectronWalks) {
    Circuit circuit;
    SetImage(*circuit, {"b...",  //
                        "b...",  //
                        "...."});
    fxBackCircuit::Neighbours n;
    // One place on the blue and two beside it: blue makes a pixel a spawn candidate but not a way,
    // so the neighbour search passes over it even from next door.
    for (const glm::vec2 at : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 2)})
        EXPECT_EQ(circuit->FindNeighbours(n, at, 2), 0) << "blue is no way";
    platform::ResetRuntimeRand();
    // Twenty spawns in a row from a known start of the generator, so that the search begins from
    // many cells and still has to end in column 0, the only one with a candidate.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        CircuitElectron e;
        circuit->SpawnElectron(e, 2);
        // The random row is 0 or 1 (rand() x (H - 1) / 32768): its blue pixel.
        EXPECT_EQ(e.position.x, 0.0f);
        EXPECT_TRUE(e.position.y == 0.0f || e.position.y == 1.0f) << e.position.y;
        EXPECT_EQ(e.direction, glm::vec2(0)) << "no way from there, and no path start";
    }
}

TEST(fxBackCircuit, ADeadEndRespawnsAtAPathStartInTheSameFrameWithColourSpeedAndThicknessOfOneT) {
    Circuit circuit;
    // From (8, 1) the window reaches columns 6 to 10, and 10 wraps to 0. All of these but the
    // electron's own are black, so it has no way on, while the seed at (1, 1) supplies two starts.
    SetImage(*circuit, {"..........",  //
                        ".mrr....r.",  //
                        ".........."});
    circuit->SeedPathStarts();
    ASSERT_EQ(circuit->pathStarts.size(), 2u);
    circuit->Color0 = {0, 0, 0};
    circuit->Color1 = {1, 0.5f, 0.25f};
    circuit->Speed01 = {10, 110};
    circuit->Thickness01 = {1, 3};
    // The step is expected to take two draws. The first picks the start, draw x 2 / 32768, so 0
    // below 16384 and 1 from there up; the second becomes t, from 0 to just under 1.
    const std::vector<int> draws = NextDraws(2);
    const size_t index = static_cast<size_t>(draws[0] * 2 / 32768);
    const float t = static_cast<float>(draws[1]) / 32768.0f;

    CircuitElectron e = Heading({8, 1}, {1, 0}); // the lone red at (8, 1): nothing ahead
    circuit->StepElectron(e, 0.01f);
    // Has to come before anything else draws, since it tells the count from the next value of the
    // generator.
    EXPECT_EQ(DrawsSinceReset(), 2);
    EXPECT_EQ(e.position, circuit->pathStarts[index].position);
    // The previous place moves along with the electron, so the jump from the dead end leaves no
    // stretch between the two places.
    EXPECT_EQ(e.previousPosition, e.position);
    EXPECT_EQ(e.direction, circuit->pathStarts[index].direction);
    EXPECT_FALSE(e.visible);
    // One t drives all of them. With t = 0.5 the colour would be (0.5, 0.25, 0.125), the speed 60
    // and the thickness 2, so a fast electron is also a thick one with a colour near Color1.
    ExpectNear(glm::vec2(e.color.r, e.color.g), glm::vec2(t, 0.5f * t), 1e-5f);
    EXPECT_NEAR(e.color.b, 0.25f * t, 1e-6f);
    EXPECT_NEAR(e.speed, 10 + 100 * t, 1e-4f);
    EXPECT_NEAR(e.thickness, 1 + 2 * t, 1e-6f);

    circuit->pathStarts.clear(); // no start: it stays and tries again
    CircuitElectron stuck = Heading({8, 1}, {1, 0});
    circuit->StepElectron(stuck, 0.01f);
    EXPECT_EQ(stuck.position, glm::vec2(8, 1));
}

TEST(fxBackCircuit, AStepMovesAtTheSpeedButNeverMoreThanTwoPixels) {
    Circuit circuit;
    // A closed row of red gives a way ahead from every column, also across the edge, so only speed
    // and time decide how far the electron gets.
    SetImage(*circuit, {"rrrrrrrrrrrr"});
    struct Case {
        float speed, dt, moved;
    };
    // Speed times time is held within two pixels either way: 500 x 0.01 is 5 and becomes 2, and
    // -1e30 becomes -2, a step backwards. No number counts as the full step of 2, so the position
    // stays finite.
    for (const Case& c : {Case{100, 0.01f, 1}, Case{500, 0.01f, 2}, Case{150, 0.01f, 1.5f}, Case{10, 1.0f, 2},
                          Case{kNaN, 0.01f, 2}, Case{-1e30f, 0.01f, -2}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " px/s for " << c.dt << " s");
        CircuitElectron e = Heading({3, 0}, {1, 0}, c.speed);
        circuit->StepElectron(e, c.dt);
        ExpectNear(e.position, {3 + c.moved, 0}, 1e-5f);
        EXPECT_EQ(e.previousPosition, glm::vec2(3, 0));
    }
}

TEST(fxBackCircuit, ElectronsWalkOnAcrossTheImagesEdgesWithoutWrappingTheirPositions) {
    Circuit circuit;
    SetImage(*circuit, {"rrrr",  //
                        "....",  //
                        "...."});
    CircuitElectron left = Heading({1, 0}, {-1, 0});
    // Six steps of one pixel lead from 1 to -5, more than the whole width of 4 to the left. The
    // position keeps counting down, and only the reading of the image wraps.
    for (int i = 0; i < 6; ++i) circuit->StepElectron(left, 0.01f);
    ExpectNear(left.position, {-5, 0}, 1e-5f);
    EXPECT_EQ(left.direction, glm::vec2(-1, 0));

    SetImage(*circuit, {"r...",  //
                        "....",  //
                        "r..."});
    // The second step ends at y = -2, which reads the black row 1. The electron still goes on,
    // because the red row 0 lies one pixel ahead as y = -3.
    CircuitElectron up = Heading({0, 0}, {0, -1}); // row -1 is row 2
    for (int i = 0; i < 3; ++i) circuit->StepElectron(up, 0.01f);
    ExpectNear(up.position, {0, -3}, 1e-5f);
}

TEST(fxBackCircuit, TheScreenPlaceFollowsTheOffsetZoomAndCalage) {
    Circuit circuit;
    SetImage(*circuit, {"rrrrr",  //
                        ".....",  //
                        "....."});
    circuit->zoom = 2;
    circuit->calage = 0.5f;
    circuit->offset = {-3, 1};
    CircuitElectron e = Heading({1, 0}, {1, 0});
    // Zoom 2 times calage 0.5 makes k = 1, so one image pixel is one unit. The halves are
    // whole-number divisions, 2 for the width 5 and 1 for the height 3, and y is turned round
    // since image rows run down: the electron goes from (-4, 2) to (-3, 2).
    circuit->StepElectron(e, 0.01f);
    // k = 1: ((x - 5 div 2 + offset x), (3 div 2 - y + offset y)).
    ExpectNear(e.previousScreen, {1 - 2 - 3, 1 - 0 + 1}, 1e-5f);
    ExpectNear(e.screen, {2 - 2 - 3, 1 - 0 + 1}, 1e-5f);
}

TEST(fxBackCircuit, TheListFollowsTheCountWithinZeroTo2000) {
    Circuit circuit;
    SetImage(*circuit, {"rrrrrrrr",  //
                        "........"});
    circuit->ElectronCount = 5;
    circuit->OnStartDemo();
    ASSERT_EQ(circuit->electrons.size(), 5u);
    const glm::vec2 second = circuit->electrons[1].position;
    circuit->ElectronCount = 2;
    // A time step of 0 lets the list change its length without moving the electrons that stay, so
    // their places can be compared exactly.
    ASSERT_TRUE(circuit->Advance(0.0f, 64, 32));
    ASSERT_EQ(circuit->electrons.size(), 2u) << "the last ones go";
    EXPECT_EQ(circuit->electrons[1].position, second);
    circuit->ElectronCount = 4;
    ASSERT_TRUE(circuit->Advance(0.0f, 64, 32));
    ASSERT_EQ(circuit->electrons.size(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        // Electrons added here come from the random search and keep the default colour, speed and
        // thickness. Those that come back from a dead end get theirs from a draw.
        const CircuitElectron& added = circuit->electrons[i];
        EXPECT_EQ(added.position.y, 0.0f) << "found by the search";
        EXPECT_EQ(added.color, glm::vec3(0));
        EXPECT_EQ(added.speed, 100.0f);
        EXPECT_EQ(added.thickness, 0.5f);
    }
    // Counts as loaded, beyond the editor's range: the stored value stays.
    struct Case {
        int32_t count;
        size_t electrons;
    };
    // The same effect runs through all cases, so the list empties, fills to its limit, stays there
    // and empties again. The limit applies to the list only; the attribute keeps the number it was
    // given.
    for (const Case& c : {Case{-5, 0}, Case{1000000000, 2000}, Case{2001, 2000}, Case{0, 0}}) {
        SCOPED_TRACE(c.count);
        circuit->ElectronCount = c.count;
        ASSERT_TRUE(circuit->Advance(0.0f, 64, 32));
        EXPECT_EQ(circuit->electrons.size(), c.electrons);
        EXPECT_EQ(circuit->ElectronCount, c.count);
    }
}

TEST(fxBackCircuit, StartsDrawRandomNumbersInAFixedOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int32_t count;
        int draws;
    };
    // Three electrons on a track take 3 x 3 draws. Blue without a way leaves out the third, so 3 x
    // 2. With nothing to find it is still two each, 4 x 2: a search without result does not draw
    // again.
    for (const Case& c : std::initializer_list<Case>{
             // Each electron: a column and a row, then one of the found pixel's ways
             // (a dead end's path start and its t: ADeadEndRespawns...).
             {"a track", {"rrrr", "...."}, 3, 9},
             // The search finds blue without a way, and no path start to fall back on.
             {"blue alone", {"..b.", "...."}, 3, 6},
             // Nothing to find, nowhere to fall back.
             {"nothing", {"....", "...."}, 4, 8}}) {
        SCOPED_TRACE(c.what);
        Circuit circuit;
        SetImage(*circuit, c.rows);
        circuit->ElectronCount = c.count;
        platform::ResetRuntimeRand();
        circuit->OnStartDemo();
        EXPECT_EQ(DrawsSinceReset(), c.draws);
        EXPECT_EQ(circuit->electrons.size(), static_cast<size_t>(c.count));
    }
}

TEST(fxBackCircuit, WithoutAPathImageMakesStepsAndDrawsNoElectronAndSaysSoOncePerStart) {
    // The log is shared by the whole process, so it is emptied first for the count at the end to
    // hold only this test's lines.
    Log::Get().Clear();
    Circuit circuit;
    for (int start = 0; start < 2; ++start) {
        circuit->OnStartDemo();
        EXPECT_TRUE(circuit->electrons.empty());
        EXPECT_TRUE(circuit->backgroundPending) << "the background is drawn";
        // Advance still answers true without an image. Three frames for each start also show that
        // the message belongs to the start and is not repeated with every frame.
        for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(circuit->Advance(0.1f, 640, 360));
        EXPECT_TRUE(circuit->electrons.empty());
        EXPECT_EQ(circuit->offset, glm::vec2(0)) << "no range to wrap into";
        CircuitElectron e = Heading({1, 1}, {1, 0});
        circuit->StepElectron(e, 0.1f); // no cell to read: nothing to follow, no start to go to
        EXPECT_EQ(e.position, glm::vec2(1, 1));
        circuit->OnKillDemo();
    }
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[fxBackCircuit] no path image mood/Circuit/circuitPath.png\n"), 2);
}

TEST(fxBackCircuit, ScrollWrapsTheOffsetsInOneStepAndStartsAgainFromNoNumber) {
    Circuit circuit;
    // Half the height of 3 is 1.5, and a buffer twice as wide as tall makes that 3 sideways: these
    // are the upper ends of the two ranges. Each range reaches one image size further down, 10 in
    // x and 3 in y.
    SetImage(*circuit, {"rrrrrrrrrr",  //
                        "..........",  //
                        ".........."}); // W 10, H 3
    // 64 x 32: xL = -3, yL = -1.5; x in [-13, -3], y in [-4.5, -1.5].
    const auto loop = [](float v, float lo, float hi) {
        while (v < lo) v += hi - lo;
        while (v > hi) v -= hi - lo;
        return v;
    };
    struct Case {
        glm::vec2 motion;
        float dt;
    };
    // -36 for 0.5 s goes from -5 to -23 and wraps to exactly -13, and 16 for 0.75 s reaches 7 and
    // wraps to exactly -3. Both ends belong to the range, so neither may be wrapped once more.
    for (const Case& c : {Case{{-30, 0}, 0.1f}, Case{{7, -2}, 1}, Case{{100, 100}, 3}, Case{{-100, 40}, 17},
                          Case{{-13, 0}, 0.5f}, Case{{-36, 0}, 0.5f}, Case{{16, 0}, 0.75f}, Case{{36, 0}, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.motion.x << ", " << c.motion.y << " for " << c.dt);
        circuit->offset = {-5, -2};
        circuit->motion = c.motion;
        circuit->Scroll(c.dt, 64, 32);
        EXPECT_NEAR(circuit->offset.x, loop(-5 + c.motion.x * c.dt, -13, -3), 1e-4f) << "as step by step";
        // The sign is reversed for y: a positive motion.y lowers the offset.
        EXPECT_NEAR(circuit->offset.y, loop(-2 - c.motion.y * c.dt, -4.5f, -1.5f), 1e-4f);
    }
    struct Wild {
        glm::vec2 motion;
        float dt;
    };
    for (const Wild& w : {Wild{{kInf, -kInf}, 0.1f}, Wild{{kNaN, 0}, 0.1f}, Wild{{1e30f, -1e30f}, 0.1f},
                          Wild{{-30, 0}, 1e9f}}) {
        SCOPED_TRACE(testing::Message() << w.motion.x << ", " << w.motion.y << " for " << w.dt);
        circuit->motion = w.motion;
        // Starts from known finite values, so anything not finite afterwards was brought in by
        // this motion.
        circuit->scroll = {0.25f, 0.5f};
        ASSERT_TRUE(circuit->Advance(w.dt, 64, 32)); // returns at once
        EXPECT_TRUE(std::isfinite(circuit->scroll.x) && std::isfinite(circuit->scroll.y));
        EXPECT_GE(circuit->offset.x, -13.0f);
        EXPECT_LE(circuit->offset.x, -3.0f);
        EXPECT_GE(circuit->offset.y, -4.5f);
        EXPECT_LE(circuit->offset.y, -1.5f);
    }
    circuit->motion = {kInf, 0};
    circuit->Scroll(0.1f, 64, 32);
    EXPECT_EQ(circuit->offset.x, -13.0f) << "the range's start";
    EXPECT_EQ(circuit->scroll.x, 0.0f);
}

TEST(fxBackCircuit, ANonPositiveZoomOrCalageStepsNothingButTheTextureIsResolved) {
    BoardTimeline timeline;
    struct Case {
        float zoom, calage, dt;
    };
    for (const Case& c : {Case{0, 0.096f, 0.1f}, Case{1, 0, 0.1f}, Case{-1, 0.096f, 0.1f}, Case{kNaN, 0.096f, 0.1f},
                          Case{1, 0.096f, -0.1f}}) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.calage << " " << c.dt);
        Circuit circuit;
        SetImage(*circuit, {"rrrr", "...."});
        circuit->ElectronCount = 2;
        circuit->OnStartDemo();
        const glm::vec2 at = circuit->electrons[0].position;
        circuit->zoom = c.zoom;
        circuit->calage = c.calage;
        // The name Board is looked up through the effect's sequence, so the hand-made timeline has
        // to be in place before the update.
        circuit->sequence = &timeline;
        circuit->BackTexture.params.referenceName = "Board";
        circuit->step = c.dt;
        // A zoom or calage that is zero, negative or no number, or a negative time step, has to
        // stop the electrons but must not keep the texture from being resolved in the same update.
        circuit->OnUpdate(); // no buffer current: "Default", and no GL reached
        EXPECT_TRUE(circuit->BackTexture.HasSource());
        EXPECT_EQ(circuit->electrons[0].position, at);
        circuit->BackTexture.Clear();
    }
}

TEST(fxBackCircuit, ElectronsDrawOncePerVisibleTileAsDotsOrSegments) {
    Circuit circuit;
    SetImage(*circuit, {"....", "....", "....", "...."});
    circuit->calage = 1.0f;
    circuit->zoom = 1.0f;
    // A buffer twice as wide as tall: x from -4 to 4, y from -2 to 2; tiles 4 x 4.
    circuit->UpdateVisibleRect(64, 32);
    ASSERT_EQ(circuit->visibleRect, glm::vec4(-4, -2, 4, 2));
    ASSERT_EQ(circuit->imageSize, glm::vec2(4, 4));
    struct Case {
        glm::vec2 screen;
        int copies;
    };
    // Copies go right and up from the electron, up to two tiles more than fit.
    for (const Case& c : {Case{{-5, -3}, 2}, Case{{-4, -2}, 2}, Case{{0.5f, 1}, 1}, Case{{4, 0}, 0},
                          Case{{-17, 0}, 1}, Case{{-21, 0}, 0}, Case{{-9, -5}, 2}, Case{{0, 2}, 0}}) {
        for (const int mode : {fxBackCircuit::DrawMode_Points, fxBackCircuit::DrawMode_Lines}) {
            SCOPED_TRACE(testing::Message() << c.screen.x << ", " << c.screen.y << (mode ? " lines" : " points"));
            circuit->DrawMode = mode;
            CircuitElectron e;
            e.screen = c.screen;
            e.previousScreen = c.screen - glm::vec2(0.5f, 0.25f);
            e.color = {0.5f, 1, 0.25f};
            e.thickness = 1.5f;
            circuit->electrons = {e};
            VectorDisplay display;
            // The draw list needs its room before anything is appended; the most drawn here is two
            // strips of four vertices.
            display.drawList.Allocate(16);
            circuit->DrawElectrons(display);
            const VectorDrawList& list = display.drawList;
            EXPECT_EQ(circuit->lastDraw.display, &display);
            EXPECT_EQ(circuit->lastDraw.dots, mode ? 0 : c.copies);
            EXPECT_EQ(circuit->lastDraw.segments, mode ? c.copies : 0);
            EXPECT_EQ(list.dots.count, mode ? 0 : c.copies);
            EXPECT_EQ(list.strips.count, mode ? 4 * c.copies : 0) << "a two-point strip each";
            if (mode && c.copies > 0) {
                // A strip of two points takes four vertices, and the points themselves are the
                // middle two: entry 1 is the present place and entry 2 the previous one, half a
                // pixel to the left and a quarter down.
                const VectorVertex& head = list.strips.items[1];
                const VectorVertex& tail = list.strips.items[2];
                ExpectNear(glm::vec2(tail.position - head.position), {-0.5f, -0.25f}, 1e-5f);
                EXPECT_EQ(head.color, e.color);
                EXPECT_EQ(head.thickness, 1.5f);
            }
        }
    }
    circuit->electrons[0].visible = false;
    VectorDisplay hidden;
    hidden.drawList.Allocate(16);
    circuit->DrawElectrons(hidden);
    EXPECT_EQ(hidden.drawList.strips.count + hidden.drawList.dots.count, 0);
}

TEST(fxBackCircuit, AZoomNearZeroDrawsABoundedNumberOfCopies) {
    Circuit circuit;
    SetImage(*circuit, {"rrrr", "...."});
    circuit->zoom = 1e-6f;
    circuit->UpdateVisibleRect(64, 32);
    CircuitElectron e;
    // In the lower left corner of the view every copy to the right and up could be visible, so
    // only the limit per axis keeps their number down.
    e.screen = glm::vec2(circuit->visibleRect.x, circuit->visibleRect.y);
    circuit->electrons = {e};
    VectorDisplay display;
    display.drawList.Allocate(16);
    circuit->DrawElectrons(display);
    // One more than the limit on each axis, because the electron's own tile is counted as well as
    // those beyond it.
    const int most = (fxBackCircuit::kMaxTilesPerAxis + 1) * (fxBackCircuit::kMaxTilesPerAxis + 1);
    EXPECT_GT(display.drawList.dots.count, 0);
    EXPECT_LE(display.drawList.dots.count, most);
}
