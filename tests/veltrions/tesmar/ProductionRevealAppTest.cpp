// The reveal's screens as the production plays them: each screen mesh of
// mesh/RevealRoom.glb samples the picture the timeline names for it, so the
// "Reveal Screen" buffer shows in the corridor, on the TVs and the screen
// hanging across the hall.
#include "nimbar/application/Application.h"
#include "nimbar/application/Launcher.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/scene3d/GltfMaterial.h"
#include "nimbar/sequence/Sequence.h"
#include "support/ApplicationFixture.h"
#include "veltrions/tesmar/ProductionPartSupport.h"
#include "veltrions/tesmar/fxRevealTesmar/fxRevealTesmar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace production_part;

namespace {

constexpr float kRevealMiddle = 92.0f; // seconds

// The dynamic properties of the production's item named `name`.
Json::Value DynamicProperties(const Json::Value& production, const std::string& name) {
    for (const Json::Value& track : production["Tracks"])
        for (const Json::Value& item : track["Items"])
            if (item["FX"]["Properties"]["Name"].asString() == name) return item["FX"]["PropertiesDynamic"];
    return Json::Value();
}

// The texture the first primitive of the model's mesh named `name` samples for its albedo.
const Texture* Albedo(const fxRevealTesmar& reveal, const std::string& name) {
    for (const auto& mesh : reveal.model.tree.meshes)
        if (mesh->name == name && !mesh->primitives.empty() && mesh->primitives[0]->material)
            return mesh->primitives[0]->material->textures[GltfTextureRole_Albedo];
    return nullptr;
}

class ProductionReveal : public ProductionRunFixture {
protected:
    void SetUp() override {
        ProductionRunFixture::SetUp();
        Launcher::HandInComposedLine(" -win -size640x360");
        Application::Get().Init(settings);
        production = ReadProduction();
    }
    void TearDown() override {
        Sequence none(1);
        Application::Get().EndRun(none); // what the run built goes while the context exists
        ProductionRunFixture::TearDown();
    }

    Json::Value production;
};

} // namespace

TEST_F(ProductionReveal, EachScreenSamplesThePictureTheTimelineNamesForIt) {
    Sequence sequence(0);
    sequence.Parse(PartOfTheProduction(production, ItemsPlayingAt(production, kRevealMiddle)), true, true);
    sequence.SetAllEffectStates(2);
    const auto* reveal = dynamic_cast<const fxRevealTesmar*>(sequence.FindEffectByName("Reveal"));
    ASSERT_NE(reveal, nullptr);
    ASSERT_TRUE(reveal->model.IsLoaded());
    const Json::Value properties = DynamicProperties(production, "Reveal");
    // Mesh, and the index and attribute of the screen it shows.
    struct Screen {
        const char* mesh;
        size_t screen;
        const char* attribute;
    };
    std::set<std::string> shown;
    for (const Screen& s : {Screen{"TV_screen.000", 0, "TV Screen 0"}, Screen{"TV_screen.001", 1, "TV Screen 1"},
                            Screen{"cross_screen", 3, "TV Cross"}, Screen{"laptop_screen", 4, "Laptop"}}) {
        SCOPED_TRACE(s.mesh);
        const std::string named = properties[std::string(s.attribute) + ".TexRef"].asString();
        EXPECT_FALSE(named.empty()) << "the timeline names a picture for " << s.attribute;
        EXPECT_EQ(Albedo(*reveal, s.mesh), &reveal->screens[s.screen]);
        EXPECT_EQ(reveal->screens[s.screen].params.referenceName, named);
        shown.insert(named);
    }
    EXPECT_TRUE(shown.count("Reveal Screen"));
    sequence.Clear();
}

// The "Reveal Screen" buffer shows in the corridor: ahead on the TV on the
// right and the hanging screen at 92 s and at 100 s. The reveal's own items are played with and
// without it: the dust, which follows the camera from wherever it stood
// before, would differ between the two plays.
TEST_F(ProductionReveal, TheRevealScreenBufferShowsInTheCorridor) {
    for (const float time : {kRevealMiddle, 100.0f}) {
        SCOPED_TRACE(time);
        std::set<std::string> names = {"Reveal Screen", "Reveal", "Reveal Fog", "Main Camera", "Globals"};
        const std::vector<uint8_t> with = PlayTo(PartOfTheProduction(production, names), time);
        names.erase("Reveal Screen");
        const std::vector<uint8_t> without = PlayTo(PartOfTheProduction(production, names), time);
        const double percent = ChangedPercent(with, without);
        std::printf("the reveal at %g s without \"Reveal Screen\": %.2f %% of pixels changed\n", time, percent);
        EXPECT_GE(percent, 1.0);
    }
}
