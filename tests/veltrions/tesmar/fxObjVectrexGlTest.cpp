// The console played for one frame on "Default": the primitives it appends
// (outlined fans, textured front quads, the cube's strips) and what a display
// shows of its screen and its front.
#include "veltrions/tesmar/fxObjVectrex/fxObjVectrex.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "veltrions/tesmar/VectorObjectTestSupport.h"
#include "veltrions/tesmar/VectorObjects/TexturedQuad.h"
#include "veltrions/tesmar/VectorObjects/UnitBox.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {

constexpr const char* kPicture = R"("ScreenTexture.TexFile": "img/quadrants.png")";
// At scale 1 the expected positions below can be read as the model's own coordinates.
constexpr const char* kUnitScale = R"("Transform.Scale.x": 1, "Transform.Scale.y": 1, "Transform.Scale.z": 1)";

// The display with neutral light: textured triangles show their texels.
constexpr const char* kNeutralDisplay = R"("Color Brightness": 0, "Ambient Col.r": 0, "Ambient Col.g": 0,
    "Ambient Col.b": 0, "Light Col.r": 1, "Light Col.g": 1, "Light Col.b": 1, "Light Diffuse": 0, "Decay Steps": 1)";

// Joins further attributes to the unit scale. The comma is added only when there are some, so pass
// them without a leading one. A test that needs another scale has to build its item itself.
std::string Console(const std::string& more) {
    return Item("fxObjVectrex", std::string(kUnitScale) + (more.empty() ? "" : ", " + more));
}

class fxObjVectrexGl : public VectorObjectGl {
protected:
    // The picture belongs to the class and not to one console, so it would outlive the sequence of
    // a test. A picture left over from an earlier test would also upset the count of loads in the
    // log further down.
    void TearDown() override {
        fxObjVectrex::SharedTexture().Clear(); // the next test loads it afresh
        VectorObjectGl::TearDown();
    }
};

// The four corners of the textured quad appended k-th, as it was given:
// AddTexturedQuad splits (q0, q1, q2, q3) into (q0, q1, q2) and (q2, q3, q0).
std::array<VectorVertex, 4> TexturedQuad(const VectorDisplay& display, int k) {
    const VectorTriangle* t = display.drawList.texturedTriangles.begin() + 2 * k;
    return {t[0].v[0], t[0].v[1], t[1].v[0], t[1].v[1]};
}

} // namespace

TEST_F(fxObjVectrexGl, TexturedFacesAndOutlinedOnesFollowTexturedAndTheScreenTexture) {
    struct Case {
        bool textured, screen;
        int texturedTriangles, plainTriangles;
    };
    // With Textured on, the cabinet and plinth fronts are two textured quads, 4 triangles, and a
    // screen texture adds a quad of its own, making 6. With it off, both fronts join the outlined
    // faces, 32 + 4 = 36. A screen texture then takes over the cabinet front, which moves 2
    // triangles across: 2 textured and 34 plain.
    for (const Case& c : {Case{true, true, 6, 32}, Case{true, false, 4, 32}, Case{false, true, 2, 34},
                          Case{false, false, 0, 36}}) {
        SCOPED_TRACE(testing::Message() << c.textured << c.screen);
        std::string more = c.textured ? "\"Textured\": true" : "\"Textured\": false";
        if (c.screen) more += std::string(", ") + kPicture;
        auto sequence = PlayOneFrame(Tracks({Camera(), Console(more)}));
        const VectorDisplay& display = DefaultDisplay();
        EXPECT_EQ(display.drawList.texturedTriangles.count, c.texturedTriangles);
        EXPECT_EQ(display.drawList.triangles.count, c.plainTriangles);
        for (const VectorTriangle& t : DrawnTriangles())
            for (const VectorVertex& v : t.v) {
                EXPECT_EQ(v.color, glm::vec3(1.0f));
                EXPECT_EQ(v.flags & ~PTF_TRIANGLE_DISCARDLINE, 0) << "opaque, filled with the back colour";
            }
        // A closed strip takes seven vertices: a start marker, four corners, the first corner
        // again and an end marker.
        EXPECT_EQ(display.drawList.strips.count, 6 * 7) << "the cube: six closed strips";
        EndFrame();
    }
}

TEST_F(fxObjVectrexGl, FrontCornersCarryTheirPicturePlacesMirroredOnRequest) {
    // Two opposite corners A and B of a quad in picture bytes, and the flag bits its corners carry
    // besides the mapping bit.
    struct Pairs {
        int uA, vA, uB, vB;
        int32_t bits;
    };
    // Cabinet front, screen (default coordinates: U0 0, V0 255, U1 255, V1 0), plinth front.
    const std::array<Pairs, 3> quads = {{{253, 78, 2, 249, 0}, {255, 0, 0, 255, PTF_TRIANGLE_DISCARDLINE},
                                         {253, 48, 2, 71, 0}}};
    // The two low bits of the counter run through the four combinations of the mirror switches.
    for (int mirror = 0; mirror < 4; ++mirror) {
        const bool mirrorU = mirror & 1, mirrorV = mirror & 2;
        SCOPED_TRACE(testing::Message() << "MirrorU " << mirrorU << " MirrorV " << mirrorV);
        auto sequence = PlayOneFrame(Tracks(
            {Camera(), Console(std::string(kPicture) + ", \"MirrorU\": " + (mirrorU ? "true" : "false") +
                               ", \"MirrorV\": " + (mirrorV ? "true" : "false"))}));
        ASSERT_EQ(DefaultDisplay().drawList.texturedTriangles.count, 6);
        for (int k = 0; k < 3; ++k) {
            // A copy, so that the swaps below leave the table as it is for the next combination.
            Pairs p = quads[static_cast<size_t>(k)];
            if (mirrorU) std::swap(p.uA, p.uB);
            if (mirrorV) std::swap(p.vA, p.vB);
            // The corners run A, then B's v, then B, then B's u. The cabinet front unmirrored
            // gives (253, 78), (253, 249), (2, 249), (2, 78), and MirrorU exchanges 253 and 2
            // throughout.
            const std::array<std::pair<int, int>, 4> expected = {{{p.uA, p.vA}, {p.uA, p.vB}, {p.uB, p.vB}, {p.uB, p.vA}}};
            const std::array<VectorVertex, 4> corners = TexturedQuad(DefaultDisplay(), k);
            for (size_t n = 0; n < 4; ++n) {
                SCOPED_TRACE(testing::Message() << "quad " << k << " corner " << n);
                // u goes in the top byte and v in the next, with 8 as the mapping bit. The screen
                // adds the discard-line bit and so has no outline: its first corner unmirrored is
                // 0xff00000c. The two fronts keep their edges.
                const uint32_t word = (static_cast<uint32_t>(expected[n].first) << 24) |
                                      (static_cast<uint32_t>(expected[n].second) << 16) | 8u |
                                      static_cast<uint32_t>(p.bits);
                EXPECT_EQ(static_cast<uint32_t>(corners[n].flags), word);
            }
        }
        EndFrame();
    }
}

// Screen plane z = -0.5 (the cabinet front: no screen texture), normal -z;
// the cube's half size 0.2 about its position's z.
TEST_F(fxObjVectrexGl, CubeCornersBehindTheScreenArePressedOntoItInTheInnerStyle) {
    constexpr float kPlane = -0.5f;
    struct Case {
        const char* name;
        float z;    // the cube's centre
        float fade; // 1, or 0 at the first instant of a fade-in
    };
    for (const Case& c : {Case{"in front", -1.0f, 1}, Case{"straddling", -0.6f, 1}, Case{"behind", 0.0f, 1},
                          Case{"faded out", -0.6f, 0}}) {
        SCOPED_TRACE(c.name);
        const std::string more = "\"Textured\": false, \"CubeScale\": 0.2, \"CubeTransform.Pos.z\": " +
                                 std::to_string(c.z) + (c.fade == 0 ? ", \"FadeIn\": 60" : "");
        // A time step of 0 holds the fade-in at its first instant, where the fade is still 0.
        auto sequence = PlayOneFrame(Tracks({Camera(), Console(more)}), c.fade == 0 ? 0.0f : 1.0f / 60);
        const fxObjVectrex& console = FirstOf<fxObjVectrex>(*sequence);
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            // The corner sides are -1 or 1, so a cube centred at -0.6 has corners at z -0.8 and
            // -0.4.
            const float z = c.z + 0.2f * static_cast<float>(kUnitBoxCornerSides[static_cast<size_t>(k)].z);
            // The front faces -z, so a larger z lies behind it. For the straddling cube, -0.4 is
            // behind and gets pressed to -0.5, while -0.8 stays where it is. The cube at -1
            // reaches only to -0.8 and is untouched, and the one at 0 is flattened whole.
            const bool inner = z > kPlane;
            const VectorVertex& v = console.cubeVertices[static_cast<size_t>(k)];
            EXPECT_NEAR(v.position.z, inner ? kPlane : z, 1e-5f);
            // Pressed corners are red and thin, 0.1, and the others white and thick, 0.3, so
            // colour and width tell the two styles apart even where positions agree.
            EXPECT_EQ(v.color, inner ? glm::vec3(1, 0, 0) : glm::vec3(1, 1, 1));
            EXPECT_FLOAT_EQ(v.thickness, inner ? 0.1f : 0.3f);
            // The alpha code counts transparency: 0 is opaque and 0xffff fully transparent. The
            // fade applies to inner and outer corners alike.
            EXPECT_EQ(AlphaCode(v), c.fade == 0 ? 0xffffu : 0u);
        }
        // The console itself ignores the fade.
        for (const VectorTriangle& t : DrawnTriangles()) EXPECT_EQ(AlphaCode(t.v[0]), 0u);
        EndFrame();
    }
}

TEST_F(fxObjVectrexGl, CubeStripsCloseEachFaceFromAStartMarkerToAnEndMarker) {
    // The cube straddles the plane here, so the strips have to take over pressed corners as well
    // as free ones.
    auto sequence = PlayOneFrame(Tracks({Camera(), Console("\"CubeScale\": 0.2, \"CubeTransform.Pos.z\": -0.6")}));
    const fxObjVectrex& console = FirstOf<fxObjVectrex>(*sequence);
    const VectorArray<VectorVertex>& strips = DefaultDisplay().drawList.strips;
    ASSERT_EQ(strips.count, 42);
    // The corner numbers of the six faces in drawing order: the four sides first, then the two
    // ends.
    const std::array<std::array<int, 4>, 6> faces = {
        {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}, {3, 2, 1, 0}}};
    for (size_t f = 0; f < faces.size(); ++f) {
        SCOPED_TRACE(f);
        const VectorVertex* strip = strips.begin() + 7 * f;
        EXPECT_TRUE(strip[0].flags & PTF_LINE_STRIPSTART);
        for (int n = 0; n <= 4; ++n) {
            // The remainder brings the fifth corner back to the first, which closes the outline.
            // The strip is compared with the console's own vertices, so it must hold them after
            // flattening.
            const VectorVertex& corner = console.cubeVertices[static_cast<size_t>(faces[f][static_cast<size_t>(n % 4)])];
            EXPECT_EQ(strip[n + 1].position, corner.position);
            EXPECT_EQ(strip[n + 1].flags, corner.flags);
        }
        EXPECT_EQ(strip[6].flags, PTF_LINE_STRIPEND);
    }
    EndFrame();
}

TEST_F(fxObjVectrexGl, AZeroScaleLeavesNoScreenPlaneAndTheCubeUnflattened) {
    auto sequence = PlayOneFrame(Tracks(
        {Camera(), Item("fxObjVectrex", R"("Transform.Scale.x": 0, "Transform.Scale.y": 1, "Transform.Scale.z": 1,
                                          "CubeScale": 0.2)")}));
    // Without width the front has no normal, and normalising a zero vector would spread non-finite
    // numbers into the corners. This cube is centred at z 0, where an intact front would flatten
    // it whole, so white corners at a distance of 0.2 show that the plane was left out. They also
    // show that the cube does not take the console's scale.
    for (const VectorVertex& v : FirstOf<fxObjVectrex>(*sequence).cubeVertices) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
        EXPECT_EQ(v.color, glm::vec3(1, 1, 1)) << "every corner outer";
        EXPECT_NEAR(std::abs(v.position.z), 0.2f, 1e-6f);
    }
    EndFrame();
}

TEST_F(fxObjVectrexGl, TwoConsolesShareOneLoadOfTheirPicture) {
    // Text logged by earlier tests lies before this length and is cut off, so that it cannot add
    // to the count.
    const size_t before = Log::Get().GetText().size();
    auto sequence = PlayOneFrame(Tracks({Camera(), Console(""), Console("\"Transform.Pos.x\": 1")}));
    const std::string log = Log::Get().GetText().substr(before);
    EXPECT_EQ(CountOf(log, fxObjVectrex::kPictureFile), 1) << log;
    const VectorTextureSetup* setups = DefaultDisplay().drawList.textureSetups.get();
    // Setups are counted per triangle. Without a screen texture a console appends two textured
    // quads, so 0 is the first cabinet front, 2 the first plinth front and 4 the second console's
    // cabinet front.
    EXPECT_EQ(setups[0].texture, setups[4].texture) << "the second console's cabinet front";
    EXPECT_NE(setups[0].batchKey, setups[2].batchKey) << "a batch of its own for each quad";
    EXPECT_EQ(setups[0].uvSetup, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(setups[0].materialSetup, glm::vec4(1, 1, 1, 1));
    EndFrame();
}

// A 64 x 64 buffer of (0.2, 0.6, 0.4) with a yellow square over u 0..0.4,
// v 0.6..1 (its upper left), then "Default" again.
std::vector<std::string> ScreenBuffer() {
    // Both buffers are filled before the console shows one of them, and the yellow one before the
    // image that draws it. The image's centre -0.6 and half size 0.4 cover -1 to -0.2, which is 0
    // to 0.4 of the width. Its y counts downwards, so the same numbers land at v 0.6 to 1.
    return {Item("fxBufferDisplay", R"("Name": "Yellow", "SizePixel.x": 16, "SizePixel.y": 16, "KeepRatio": false,
                     "Clear": true, "BackColor.r": 1, "BackColor.g": 1, "BackColor.b": 0, "BackColor.a": 1)"),
            Item("fxBufferDefault", R"("Mode": 1)"),
            Item("fxBufferDisplay", R"("Name": "Screen", "SizePixel.x": 64, "SizePixel.y": 64, "KeepRatio": false,
                     "Clear": true, "BackColor.r": 0.2, "BackColor.g": 0.6, "BackColor.b": 0.4, "BackColor.a": 1)"),
            Item("fxImage", R"("FX Buffer": "Yellow", "2d/ScreenPos.x": -0.6, "2d/ScreenPos.y": -0.6,
                     "2d/ScreenSize": 0.4, "ColorBlend": 0)"),
            Item("fxBufferDefault", R"("Mode": 1)")};
}

// The console turned to face a camera on +z, at scale 1: its front at z 0.5,
// model -x on the viewer's right. A view of half size 0.5 on the 64 x 64
// "Default": world (x, y) at pixel (32 + 64 x, 32 + 64 y), rows from the bottom.
std::array<uint8_t, 4> ShownAt(Sequence& sequence, glm::vec2 world) {
    PlayStartFrame(sequence);
    PlayFrame(sequence, 1.0f / 60);
    // The pixel is read before EndFrame, while the frame is still open. World (-0.24, 0.24)
    // becomes 16.64 and 47.36, cut to pixel (16, 47).
    const std::array<uint8_t, 4> pixel =
        ReadPixel(DefaultId(), static_cast<int>(32 + 64 * world.x), static_cast<int>(32 + 64 * world.y));
    EndFrame();
    return pixel;
}

TEST_F(fxObjVectrexGl, TheScreenShowsAnEffectsOutputUprightAndUnmirrored) {
    // The half turn brings the front round to the camera. The screen spans y 0.33 to 1.13 in the
    // model, so moving it down by 0.73 centres it on the view.
    const std::string console = Console(R"("ScreenTexture.TexRef": "Screen", "Transform.Rot.y": 180,
                                           "Transform.Pos.y": -0.73)");
    const std::string display = Item("fxVectorDisplay", kNeutralDisplay);
    struct Probe {
        const char* name;
        glm::vec2 world;
        int r, g, b;
    };
    // The screen spans x -0.4..0.4 and y -0.4..0.4 here.
    for (const Probe& p : {Probe{"centre", {0.0f, 0.0f}, 51, 153, 102},
                           Probe{"a fifth in from the upper left", {-0.24f, 0.24f}, 255, 255, 0},
                           Probe{"a fifth in from the upper right", {0.24f, 0.24f}, 51, 153, 102},
                           Probe{"a fifth in from the lower left", {-0.24f, -0.24f}, 51, 153, 102}}) {
        SCOPED_TRACE(p.name);
        std::string tracks;
        // The buffer's tracks come first and the display last, after the console whose primitives
        // it shows.
        for (const std::string& item : ScreenBuffer()) tracks += Track(item) + ",";
        tracks += Track(Camera(0.5f)) + "," + Track(console) + "," + Track(display);
        auto sequence = PlayedSequence(TimelineOfTracks(tracks));
        EXPECT_PIXEL_NEAR(ShownAt(*sequence, p.world), p.r, p.g, p.b, 255);
    }
}

// quadrants.png: red, green over blue, white. "Textured" off: the cabinet
// front (x -0.5..0.5, y -0.5..0.5 here) shows the screen texture whole.
TEST_F(fxObjVectrexGl, TheFrontShowsThePictureAsSeenFromTheFrontAndMirrorUTurnsItLeftToRight) {
    const std::string display = Item("fxVectorDisplay", kNeutralDisplay);
    struct Case {
        bool mirrorU;
        glm::vec2 world;
        int r, g, b;
    };
    // Two diagonal quadrants are enough. Unmirrored, the upper left is red and the lower right
    // white. MirrorU brings green and blue there from the other side of the same row, whereas a
    // vertical flip would swap them.
    for (const Case& c : {Case{false, {-0.25f, 0.25f}, 255, 0, 0}, Case{false, {0.25f, -0.25f}, 255, 255, 255},
                          Case{true, {-0.25f, 0.25f}, 0, 255, 0}, Case{true, {0.25f, -0.25f}, 0, 0, 255}}) {
        SCOPED_TRACE(testing::Message() << c.mirrorU << " at " << c.world.x << ", " << c.world.y);
        // The cabinet front spans y 0.2 to 1.2 in the model, so the shift by -0.7 centres it on
        // the view.
        const std::string console = Console(std::string(kPicture) + R"(, "Textured": false, "Transform.Rot.y": 180,
            "Transform.Pos.y": -0.7, "MirrorU": )" + (c.mirrorU ? "true" : "false"));
        auto sequence = PlayedSequence(Tracks({Camera(0.5f), console, display}));
        EXPECT_PIXEL_NEAR(ShownAt(*sequence, c.world), c.r, c.g, c.b, 255);
    }
}
