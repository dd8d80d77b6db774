// The production's variables as a start makes them: the twelve in their
// order, the configured values, the pictures drawn into the texture buffers
// and the noise texture, the same at every start.
#include "nimbar/application/Application.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "nimbar/variables/VariableTextureBuf.h"
#include "support/ApplicationFixture.h"
#include "support/CountOf.h"
#include "support/GlReadBack.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionVariables.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

struct Expected {
    const char* name;
    int32_t typeCode;
    int32_t elements;
};

constexpr Expected kTwelve[] = {
    {"Mesh_Var", 2, 3},      {"Abstract_Col", 3, 9}, {"Abstract_Var", 2, 13}, {"Circuit_Col", 3, 13},
    {"Circuit_Var", 2, 19},  {"Smoke_Col", 3, 6},    {"Smoke_Var", 2, 3},     {"Circuit_Buf", 6, 1},
    {"Noise3d_Buf", 9, 1},   {"Sprite_Ball1", 6, 1}, {"Sprite_Ball2", 6, 1},  {"Sprite_Light0", 6, 1},
};

// The board and trace colours of tools/make_production_images.py, at file
// rows 10 (board) and 30 (the first trace, rows 28..32).
constexpr std::array<uint8_t, 4> kBoard{10, 14, 24, 255}, kTrace{40, 190, 120, 255};

class ProductionVariables : public ApplicationFixture {
protected:
    // The end of a run empties the variable list while the context exists
    // (texture variables hold GL objects), before the fixture closes it.
    void TearDown() override {
        EndRun();
        ApplicationFixture::TearDown();
    }
    static void EndRun() {
        if (!Application::Get().window) return;
        Sequence sequence(1);
        Application::Get().EndRun(sequence);
    }
    void UseProductionArchive() { settings.dataArchive = ProductionArchivePath(); }
    // Start-up as far as the registration and the configuration, as the program does it.
    void Start() { Application::Get().Init(settings); }
    // What the end of a run releases and the main window with its context,
    // then a fresh fixture.
    void Restart(bool productionArchive) {
        EndRun();
        CloseMainWindow();
        SetUp();
        if (productionArchive) UseProductionArchive();
        Start();
    }
    static VariableItem& At(size_t i) { return *VariableManager::GetVariables().at(i); }
    static std::array<uint8_t, 4> FirstNoiseTexel() {
        auto& noise = dynamic_cast<VariableTexture3d&>(At(8));
        return ReadTexel(noise.texture.GetGLTexture(nullptr, false), 0, 0, 0);
    }
    // Pixel (x, row) of a buffer's picture, rows counted from the file's top.
    static std::array<uint8_t, 4> PicturePixel(size_t i, int x, int row) {
        auto& buffer = dynamic_cast<VariableTextureBuf&>(At(i));
        return ReadPixel(buffer.framebuffer.GetFramebufferId(), x, buffer.framebuffer.GetHeight() - 1 - row);
    }
};

// Element name -> configured floats (a colour's RGB is not in the file: only that it was set).
std::map<std::string, std::vector<double>> ReadConfig() {
    std::map<std::string, std::vector<double>> configured;
    std::string text;
    if (!FileSystem::Get().ReadFileToString("VariableConfig.json", text)) return configured;
    Json::Value document;
    if (!JsonRead::Parse(text, document, nullptr) || !document.isArray()) return configured;
    for (const Json::Value& entry : document) {
        const std::string name = entry["Name"].asString();
        for (const char* key : {"HSVs", "Floats"})
            for (const Json::Value& e : entry[key])
                configured[name + "." + e["name"].asString()] = {e.get("val", 0.0).asDouble()};
    }
    return configured;
}

} // namespace

TEST_F(ProductionVariables, AreTheTwelveInOrderWithTheirConfiguredValues) {
    UseProductionArchive();
    Start();
    const auto& list = VariableManager::GetVariables();
    ASSERT_EQ(list.size(), std::size(kTwelve)) << "the engine registers none of its own";
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(kTwelve[i].name);
        EXPECT_EQ(list[i]->name, kTwelve[i].name);
        EXPECT_EQ(list[i]->typeCode, kTwelve[i].typeCode);
        EXPECT_EQ(list[i]->elementCount, kTwelve[i].elements);
    }

    const auto configured = ReadConfig();
    ASSERT_FALSE(configured.empty());
    int colours = 0, floats = 0;
    for (const auto& variable : list) {
        if (variable->typeCode != 2 && variable->typeCode != 3) continue;
        for (int32_t e = 0; e < variable->elementCount; ++e) {
            const std::string element = variable->GetElementName(e, true);
            SCOPED_TRACE(element);
            const auto found = configured.find(element);
            if (variable->typeCode == 2) {
                const float want = found == configured.end() ? 0.0f : static_cast<float>(found->second[0]);
                EXPECT_FLOAT_EQ(variable->GetFloat(e), want);
                floats += found != configured.end();
                continue;
            }
            const std::array<float, 3> rgb = variable->GetTriple(e);
            const float sum = rgb[0] + rgb[1] + rgb[2];
            if (found == configured.end()) {
                EXPECT_EQ(sum, 0.0f) << "colours start black";
            } else {
                EXPECT_GT(sum, 0.05f);
                EXPECT_TRUE(variable->IsUsed(e));
                ++colours;
            }
        }
    }
    EXPECT_EQ(colours + floats, static_cast<int>(configured.size())) << "every configured element exists";
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[Texture] alloc raw3d Noise3d_Buf (32x32x32)"), 1) << log;
    EXPECT_EQ(CountOf(log, "[Framebuffer] create Circuit_Buf 2492x1200"), 1) << log;
}

TEST_F(ProductionVariables, DrawTheirPicturesAndTheSameNoiseAtEveryStart) {
    UseProductionArchive();
    Start();
    EXPECT_EQ(PicturePixel(7, 100, 10), kBoard);
    EXPECT_EQ(PicturePixel(7, 100, 30), kTrace);
    EXPECT_EQ(PicturePixel(7, 2400, 1150), kBoard);
    // The light is white with its alpha falling off from the centre; the balls are round.
    EXPECT_GT(PicturePixel(11, 32, 32)[3], 230) << "centre";
    EXPECT_EQ(PicturePixel(11, 0, 0)[3], 0) << "corner";
    EXPECT_EQ(PicturePixel(9, 0, 0)[3], 0);
    EXPECT_EQ(PicturePixel(9, 16, 16)[3], 255);
    // 1013904223 = 0x3C6EF35F, the generator's first value, most significant byte as red.
    const std::array<uint8_t, 4> first{0x3C, 0x6E, 0xF3, 0x5F};
    EXPECT_EQ(FirstNoiseTexel(), first);

    Restart(true);
    ASSERT_EQ(VariableManager::GetVariables().size(), std::size(kTwelve)) << "registered afresh, not appended";
    EXPECT_EQ(FirstNoiseTexel(), first);
    EXPECT_EQ(PicturePixel(7, 100, 30), kTrace);
}

TEST_F(ProductionVariables, TextureVariablesHoldNoFloatsForReadersThatCheckTheSize) {
    UseProductionArchive();
    Start();
    for (size_t i = 7; i < std::size(kTwelve); ++i) {
        VariableItem& v = At(i);
        SCOPED_TRACE(v.name);
        EXPECT_EQ(v.valueSize, 0);
        EXPECT_EQ(v.GetFloatCount(), 0);
        EXPECT_EQ(v.GetFloat(0), 0.0f);
        EXPECT_EQ(v.GetTriple(0), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
        int32_t element = -1;
        EXPECT_EQ(VariableManager::FindElement(v.name, element), &v);
        EXPECT_EQ(element, 0);
    }
}

TEST_F(ProductionVariables, LeaveABufferClearedAndLogNothingWhenItsImageIsMissing) {
    PlayTestData(settings); // the test archive holds none of the production's pictures
    Start();
    ASSERT_EQ(VariableManager::GetVariables().size(), std::size(kTwelve));
    for (size_t i : {size_t{7}, size_t{9}, size_t{10}, size_t{11}}) {
        SCOPED_TRACE(At(i).name);
        EXPECT_EQ(PicturePixel(i, 5, 5), (std::array<uint8_t, 4>{0, 0, 0, 255}));
        EXPECT_EQ(PicturePixel(i, 20, 30), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    }
    const std::string log = Log::Get().GetText();
    for (const char* file : {"circuitBack.png", "Ball1.png", "Ball2.png", "Light0.png"}) EXPECT_EQ(CountOf(log, file), 0) << log;
}
