// Each post pass of the production changes its scene: a timeline of the
// pass's item with its scene's items, the camera and the global parameters,
// as the production's file places them, played to a time inside the pass at
// 640 x 360, against the same timeline with the pass's track disabled.
#include "veltrions/tesmar/ProductionPartSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace production_part;

namespace {

struct PassRow {
    const char* pass;  // the post item's Name
    float time;        // seconds of the production
    std::set<std::string> scene; // the Names of its scene's items
};

class ProductionPost : public ProductionAt640 {};

} // namespace

TEST_F(ProductionPost, EveryPassChangesItsSceneWhereTheProductionPlacesIt) {
    ASSERT_NO_FATAL_FAILURE(StartProduction());
    const Json::Value production = ReadProduction();

    for (const PassRow& row : {PassRow{"Colour", 6.0f, {"Intro Sky"}}, PassRow{"Ring", 20.25f, {"Tunnel"}},
                               PassRow{"Glitch", 31.5f, {"Tunnel"}}, PassRow{"Rays", 112.0f, {"Finale"}},
                               PassRow{"Grade", 6.0f, {"Intro Sky"}}, PassRow{"Flare Intro", 12.0f, {"Intro Sky"}},
                               PassRow{"Flare Finale", 112.0f, {"Finale"}}}) {
        SCOPED_TRACE(row.pass);
        std::set<std::string> names = row.scene;
        names.insert({row.pass, "Main Camera", "Globals"});
        const std::vector<uint8_t> with = PlayTo(PartOfTheProduction(production, names), row.time);
        const std::vector<uint8_t> without = PlayTo(PartOfTheProduction(production, names, row.pass), row.time);
        const double percent = ChangedPercent(with, without);
        std::printf("post %s at %g s: %.1f %% of pixels changed by at least 4/255\n", row.pass, row.time, percent);
        EXPECT_GE(percent, 1.0);
    }
    StopProduction();
}
