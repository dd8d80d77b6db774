/*
 * Checks the manager's list of variables: the order in which lookups try seeds and variables of
 * equal names, and how configuration documents write values into the variables they name. The
 * list, the seeds and the log are shared by the whole program, so each test first makes a
 * FreshVariableLists. Variables handed to Add belong to the manager, and tests keep references to
 * look at their values. A document comes from ParseOrFail or ReadConfigFile and goes to
 * ApplyConfig, while LoadConfig does both steps in one call.
 */
#include "nimbar/variables/VariableManager.h"

#include "nimbar/core/Log.h"
#include "nimbar/variables/ConfigFile.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "support/CountOf.h"
#include "support/ParseOrFail.h"
#include "support/VariableTestSupport.h"

#include <json/value.h>

#include <gtest/gtest.h>

namespace {

// The list takes ownership, so the returned reference is good until the variable leaves the list,
// for example through Clear. The cast is sound because Add returns the object just made.
VariableFloat& AddFloats(const char* name, const char* nameList) {
    return static_cast<VariableFloat&>(*VariableManager::Add(std::make_unique<VariableFloat>(name, nameList)));
}

// A seed on a variable of its own (kept by the test, as seeds do not own theirs).
Seed& AddSeed(VariableItem& variable) {
    auto seed = std::make_unique<Seed>();
    seed->variable = &variable;
    return *SeedManager::Add(std::move(seed));
}

} // namespace

TEST(VariableManager, FindsVariablesElementsAndComponentsInListOrderAndMarksThemUsed) {
    FreshVariableLists lists;
    // Equal names are allowed. FindVariable answers the earlier one, while FindElement goes on to
    // the next variable when the first lacks the element.
    VariableFloat& first = AddFloats("V", "fog|sky");
    VariableFloat& second = AddFloats("V", "sea");
    auto& colours = static_cast<VariableColor&>(
        *VariableManager::Add(std::make_unique<VariableColor>("Abstract_Col", "dust|fog")));

    EXPECT_EQ(VariableManager::FindVariable("V"), &first);
    EXPECT_EQ(VariableManager::FindVariable("W"), nullptr);

    // Starts at a value no lookup here gives, so an index left unwritten would show. A miss writes
    // -1.
    int32_t index = 99;
    EXPECT_EQ(VariableManager::FindElement("V.sky", index), &first);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(VariableManager::FindElement("V.sea", index), &second); // the first has no sea
    EXPECT_EQ(index, 0);
    EXPECT_EQ(VariableManager::FindElement("V.none", index), nullptr);
    EXPECT_EQ(index, -1);
    // Bit 1 for sky and, in the second variable, bit 0 for sea. FindVariable and the failed lookup
    // left no mark, or the first variable would have bit 0 as well.
    EXPECT_EQ(first.usedMask, 0b10u);
    EXPECT_EQ(second.usedMask, 0b1u);

    // fog is element 1 and g is letter 1, so the component is 1 x 3 + 1 = 4.
    EXPECT_EQ(VariableManager::FindComponent("Abstract_Col.fog.g", index), &colours);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(colours.usedMask, 0b10u); // element 4 / 3
    EXPECT_EQ(VariableManager::FindComponent("Abstract_Col.fog.w", index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(VariableManager, SearchesTheSeedsVariablesFirst) {
    FreshVariableLists lists;
    // The two variables list a and b in opposite order, so the index also tells which one
    // answered: Mood.a is 0 in the list's variable and 1 in the seed's.
    AddFloats("Mood", "a|b");
    VariableFloat seedVariable("Mood", "b|a");
    AddSeed(seedVariable);

    EXPECT_EQ(VariableManager::FindVariable("Mood"), &seedVariable);
    int32_t index = -1;
    EXPECT_EQ(VariableManager::FindElement("Mood.a", index), &seedVariable);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(VariableManager::FindComponent("Mood.b", index), &seedVariable);
    EXPECT_EQ(index, 0);
}

TEST(VariableManager, CreatedTextureBuffersJoinTheList) {
    // (The buffer's framebuffer needs GL: VariableTextureGlTest.)
    FreshVariableLists lists;
    EXPECT_TRUE(VariableManager::GetVariables().empty());
    AddFloats("A", "");
    AddFloats("B", "");
    ASSERT_EQ(VariableManager::GetVariables().size(), 2u);
    EXPECT_EQ(VariableManager::GetVariables()[1]->name, "B");
    VariableManager::Clear();
    EXPECT_TRUE(VariableManager::GetVariables().empty());
}

TEST(VariableManager, AppliesEntriesThatNameAVariableAndLogsEachOne) {
    FreshVariableLists lists;
    VariableFloat& mesh = AddFloats("Mesh_Var", "warp_centerx|warp_offsetz|warp_length");
    auto& colours =
        static_cast<VariableColor&>(*VariableManager::Add(std::make_unique<VariableColor>("Abstract_Col", "fog|lines")));
    Log::Get().Clear();
    // Entries with an unknown name, without a name, or that are no object are passed over without
    // a log line, and the entries after them are still applied.
    VariableManager::ApplyConfig(ParseOrFail(R"([
        {"Name": "Mesh_Var", "Floats": [{"name": "warp_length", "val": 0.5}]},
        {"Name": "Nobody", "Floats": [{"name": "warp_length", "val": 0.9}]},
        {"Floats": []},
        "not an entry",
        {"Name": "Abstract_Col", "HSVs": [{"name": "lines", "hue": 0, "sat": 0, "val": 1}]}
    ])"));
    EXPECT_EQ(mesh.values[2], 0.5f);
    // Hue and saturation 0 with value 1 is white: the entry is given in HSV, but the values hold
    // RGB.
    EXPECT_EQ(colours.GetTriple(1), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(colours.GetTriple(0), (std::array<float, 3>{0, 0, 0}));
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[VariableManager] Load Mesh_Var\n"), 1);
    EXPECT_EQ(CountOf(log, "[VariableManager] Load Abstract_Col\n"), 1);
    EXPECT_EQ(CountOf(log, "[VariableManager] Load"), 2);

    // An object document is read member by member; other documents hold no entries.
    VariableManager::ApplyConfig(
        ParseOrFail(R"({"x": {"Name": "Mesh_Var", "Floats": [{"name": "warp_centerx", "val": 1}]}})"));
    EXPECT_EQ(mesh.values[0], 1.0f);
    for (const char* other : {"3", "\"Mesh_Var\"", "null", "[[1, 2]]"})
        VariableManager::ApplyConfig(ParseOrFail(other));
    // Two lines from the first document and one from the object. The last four documents add none.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[VariableManager] Load"), 3);
}

TEST(VariableManager, ReadsConfigurationFilesWithCarriageReturnsOrCutOff) {
    FreshVariableLists lists;
    VariableFloat& tuning = AddFloats("Tuning", "a|b|c");
    struct Case {
        const char* path;
        bool read;
        std::vector<float> values;
    };
    // A true result means that text was read, not that it was valid JSON: notjson.json reads but
    // sets nothing. Of the cut file, the entries before the cut still count.
    for (const Case& c : std::initializer_list<Case>{
             {"variables/crlf.json", true, {0.25f, 0.5f, 0}},
             {"variables/cut.json", true, {0.25f, 0.5f, 0}}, // cut inside its third entry
             {"variables/notjson.json", true, {0, 0, 0}},
             {"variables/missing.json", false, {0, 0, 0}},
             {"fs/empty.txt", false, {0, 0, 0}},
         }) {
        SCOPED_TRACE(c.path);
        // One variable serves all cases, so values from the case before must be cleared first.
        tuning.values[0] = tuning.values[1] = tuning.values[2] = 0.0f;
        Json::Value document;
        EXPECT_EQ(ReadConfigFile(c.path, document), c.read);
        // Also called after a failed read, when it must leave the values at 0.
        VariableManager::ApplyConfig(document);
        EXPECT_EQ(std::vector<float>(tuning.values, tuning.values + 3), c.values);
    }
}

TEST(VariableManager, LoadsTheArchivesConfigurationFile) {
    FreshVariableLists lists;
    VariableFloat& tuning = AddFloats("Test_Var", "speed|size");
    EXPECT_TRUE(VariableManager::LoadConfig());
    EXPECT_EQ(tuning.values[0], 0.75f);
}
