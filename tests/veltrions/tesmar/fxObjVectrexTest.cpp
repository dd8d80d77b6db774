// The console's numbers: the screen's texture bytes from its coordinates,
// the flag words of textured corners, the screen plane its cube is pressed
// onto, and the pictures of the console and its cartridge under those bytes.
#include "veltrions/tesmar/fxObjVectrex/fxObjVectrex.h"

#include "nimbar/core/FileSystem.h"
#include "platform/ImageDecoder.h"
#include "support/NonFinite.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/VectorObjects/TexturedQuad.h"
#include "veltrions/tesmar/fxObjVectrexCard/fxObjVectrexCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<fxObjVectrex> MakeConsole() {
    FxClassInfo* info = fxObjVectrex::DeclareAttributes();
    auto console = std::make_unique<fxObjVectrex>(info);
    console->Textured = false; // no picture to load without GL
    return console;
}

} // namespace

TEST(fxObjVectrex, ScreenBytesCountUFromTheLeftAndVFromTheTopAndStayBytesForAnyValue) {
    struct Case {
        glm::vec2 from, to;
        int u0, v0, u1, v1;
    };
    const Case cases[] = {
        {{0.25f, 0.5f}, {0.75f, 1.0f}, 63, 128, 191, 0},
        {{0.0f, 0.0f}, {1.0f, 1.0f}, 0, 255, 255, 0},
        {{kNaN, -1.0f}, {2.0f, 1e10f}, 0, 255, 255, 0},
        {{-1e10f, kNaN}, {std::numeric_limits<float>::infinity(), -1e10f}, 0, 255, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << " " << c.from.y << " " << c.to.x << " " << c.to.y);
        auto console = MakeConsole();
        console->ScreenUVi = c.from;
        console->ScreenUVf = c.to;
        console->OnStartDemo();
        EXPECT_EQ(console->screenU0, c.u0);
        EXPECT_EQ(console->screenV0, c.v0);
        EXPECT_EQ(console->screenU1, c.u1);
        EXPECT_EQ(console->screenV1, c.v1);
    }
}

TEST(fxObjVectrex, CornerFlagWordsCarryUAndVInTheirHighBytesBesideTheMappingBit) {
    struct Case {
        uint8_t u, v;
        int32_t bits;
        uint32_t word;
    };
    for (const Case& c : {Case{232, 250, PTF_TRIANGLE_DISCARDLINE, (232u << 24) | (250u << 16) | 12u},
                          Case{0, 0, 0, 8u}, Case{255, 255, 0, 0xffff0008u}, Case{127, 1, 4, 0x7f01000cu}}) {
        const int32_t flags = TextureCornerFlags(c.u, c.v, c.bits);
        EXPECT_EQ(static_cast<uint32_t>(flags), c.word);
        EXPECT_EQ(TextureU(flags), c.u);
        EXPECT_EQ(TextureV(flags), c.v);
    }
}

TEST(fxObjVectrex, TheScreenPlaneFacesOutOfTheFrontAndIsMissingWhenAnEdgeHasNoLength) {
    struct Case {
        glm::vec3 q0, q1, q2;
        bool exists;
        glm::vec3 normal;
        float offset;
    };
    const Case cases[] = {
        // The cabinet front (0, 3, 2, 1) and the screen (26, 29, 28, 27) at the identity.
        {{-0.5f, 0.2f, -0.5f}, {-0.5f, 1.2f, -0.5f}, {0.5f, 1.2f, -0.5f}, true, {0, 0, -1}, 0.5f},
        {{-0.4f, 0.33f, -0.51f}, {-0.4f, 1.13f, -0.51f}, {0.4f, 1.13f, -0.51f}, true, {0, 0, -1}, 0.51f},
        // A zero scale, and one edge collapsed.
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false, {}, 0},
        {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, false, {}, 0},
    };
    for (const Case& c : cases) {
        glm::vec3 normal(7.0f);
        float offset = 7.0f;
        ASSERT_EQ(fxObjVectrex::ScreenPlane(c.q0, c.q1, c.q2, normal, offset), c.exists);
        if (!c.exists) continue;
        EXPECT_NEAR(glm::distance(normal, c.normal), 0.0f, 1e-6f);
        EXPECT_NEAR(offset, c.offset, 1e-6f);
    }
}

namespace {

// A picture of the production's archive as the engine loads it: bottom row first.
platform::DecodedImage ProductionPicture(const char* path) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(production.ReadFileToVector(path, bytes)) << path;
    return platform::DecodeImageRgba8(bytes.data(), static_cast<int>(bytes.size()), true);
}

// The texel the display samples for bytes (u, v).
std::array<int, 4> Texel(const platform::DecodedImage& image, int u, int v) {
    const int x = u * (image.width - 1) / 255, y = v * (image.height - 1) / 255;
    const uint8_t* p = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

int Brightness(const std::array<int, 4>& p) { return p[0] + p[1] + p[2]; }

} // namespace

TEST(fxObjVectrex, ThePicturesFitTheBytesTheModelsMap) {
    const platform::DecodedImage console = ProductionPicture(fxObjVectrex::kPictureFile);
    ASSERT_TRUE(console.pixels);
    // The screen stays dark under the screen texture; the faces around it are drawn.
    for (const auto& [u, v] : {std::pair{27, 100}, {228, 237}, {128, 170}}) EXPECT_LT(Brightness(Texel(console, u, v)), 60);
    for (const auto& [u, v] : {std::pair{2, 78}, {253, 249}, {128, 90}, {2, 48}, {253, 71}, {128, 60}})
        EXPECT_GT(Brightness(Texel(console, u, v)), 60) << u << ", " << v;
    const platform::DecodedImage cartridge = ProductionPicture(fxObjVectrexCard::kPictureFile);
    ASSERT_TRUE(cartridge.pixels);
    for (int k = 0; k < 8; ++k) {
        const std::array<uint8_t, 2> bytes = fxObjVectrexCard::PointBytes(k);
        EXPECT_EQ(Texel(cartridge, bytes[0], bytes[1])[3], 255) << "point " << k << " lies on the picture";
    }
    EXPECT_GT(Brightness(Texel(cartridge, 120, 180)), 500) << "the label on the wide top";
}
