// The configuration keys of the four variable classes.
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "support/ParseOrFail.h"

#include <imgui.h>
#include <json/value.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Copies all the floats, so a test can compare them with a whole list in one go.
std::vector<float> ValuesOf(const VariableItem& v) { return std::vector<float>(v.values, v.values + v.GetFloatCount()); }

} // namespace

// In `used`, bit i stands for element i, so b alone gives 0b010. The legacy form marks all three
// elements used, even those whose key is absent or not a number, while "Floats" marks just the
// elements it names. A named element counts as used even when its value is unusable and reads 0.
TEST(VariableFloat, LoadsFloatsByElementNameOrBracketedIndex) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<float> values;
        uint32_t used;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"by name", R"({"Floats": [{"name": "b", "val": 0.5}]})", {0, 0.5f, 0}, 0b010},
             {"[1]", R"({"Floats": [{"name": "[1]", "val": 0.5}]})", {0, 0.5f, 0}, 0b010},
             {"unknown names and indices skipped",
              R"({"Floats": [{"name": "x", "val": 1}, {"name": "[3]", "val": 1}, {"name": "[-1]", "val": 1},
                             {"name": "[a]", "val": 1}, {"val": 1}, 7, {"name": "c", "val": 0.25}]})",
              {0, 0, 0.25f}, 0b100},
             {"a value that is not a number reads 0", R"({"Floats": [{"name": "a", "val": "x"}]})", {0, 0, 0}, 0b001},
             {"legacy keys; absent ones read 0", R"({"00": 0.5, "02": 0.25, "01": "x"})", {0.5f, 0, 0.25f}, 0b111},
             {"\"Floats\" not an array: legacy", R"({"Floats": 3, "01": 2})", {0, 2, 0}, 0b111},
         }) {
        SCOPED_TRACE(c.what);
        VariableFloat v("V", "a|b|c");
        // Zeroed by hand, so a 0 expected for a skipped element does not hang on the constructor's
        // start values.
        v.values[0] = v.values[1] = v.values[2] = 0.0f;
        v.LoadJson(ParseOrFail(c.json));
        EXPECT_EQ(ValuesOf(v), c.values);
        EXPECT_EQ(v.usedMask, c.used);
    }
}

TEST(VariableFloat, SavesOnlyUsedElements) {
    VariableFloat v("V", "a|b|c");
    v.values[0] = 0.25f;
    v.values[2] = 0.75f;
    // Element 0 has a value too but is not marked, so it is left out of the saved object and reads
    // 0 in the variable loaded from it.
    v.MarkUsed(2);
    Json::Value saved;
    v.SaveJson(saved);
    EXPECT_EQ(saved, ParseOrFail(R"({"Floats": [{"name": "c", "val": 0.75}]})"));

    VariableFloat loaded("V", "a|b|c");
    loaded.LoadJson(saved);
    EXPECT_EQ(ValuesOf(loaded), (std::vector<float>{0, 0, 0.75f}));
}

TEST(VariableColor, StartsBlackAndTakesHsvEntriesThroughImGuisConversion) {
    VariableColor v("C", "fog|sky|sea");
    EXPECT_EQ(ValuesOf(v), std::vector<float>(9, 0.0f));
    // HSV starts at 1 throughout although the colours are black, so the two do not match until an
    // element is loaded or changed. Reading nine floats from element 0 relies on the triples lying
    // one after another.
    EXPECT_EQ((std::vector<float>(v.GetHsv(0), v.GetHsv(0) + 9)), std::vector<float>(9, 1.0f));

    // Only "sky" counts: the others have an empty name, an index beyond the three elements, an
    // unknown name, or are no object at all.
    v.LoadJson(ParseOrFail(R"({"HSVs": [{"name": "sky", "hue": 0.3, "sat": 0.6, "val": 0.9},
                                  {"name": "", "hue": 0.5}, {"name": "[7]", "hue": 0.5}, {"name": "x"}, 4]})"));
    float r = 0, g = 0, b = 0;
    ImGui::ColorConvertHSVtoRGB(0.3f, 0.6f, 0.9f, r, g, b);
    EXPECT_EQ(v.GetTriple(1), (std::array<float, 3>{r, g, b}));
    EXPECT_EQ(v.GetTriple(0), (std::array<float, 3>{0, 0, 0})); // not mentioned: black
    EXPECT_EQ(v.GetTriple(2), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(v.usedMask, 0b010u);

    // The object form, and absent components read 0.
    v.LoadJson(ParseOrFail(R"({"HSVs": {"one": {"name": "sea", "hue": 0.5, "val": 1}}})"));
    // The missing saturation reads 0, and with value 1 that is white whatever the hue.
    EXPECT_EQ(v.GetTriple(2), (std::array<float, 3>{1, 1, 1}));
    // A second load adds to the mask: sky's bit from the first stays beside sea's.
    EXPECT_EQ(v.usedMask, 0b110u);
}

TEST(VariableColor, WrapsHuesAndClampsSaturationAndValueReadFromTheFile) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::array<float, 3> read, hsv; // hue, saturation, value
    };
    // Hues keep their fraction of a turn: -0.25 becomes 0.75 and 3.25 becomes 0.25. For -1e-9,
    // adding a full turn would round to exactly 1 in a float, but the row wants 0. NaN reads 0 in
    // all three places; an infinite hue reads 0, while infinite saturation and value go to the
    // nearer end of 0..1.
    for (const Case& c : std::initializer_list<Case>{
             {{-0.25f, 1, 1}, {0.75f, 1, 1}},
             {{3.25f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}},
             {{-2.0f, 1, 1}, {0, 1, 1}},
             {{1.0f, 1, 1}, {1.0f, 1, 1}}, // a full turn stays as the panel leaves it
             {{-1e-9f, 1, 1}, {0, 1, 1}},
             {{0.5f, 2.0f, -1.0f}, {0.5f, 1, 0}},
             {{0.5f, -0.5f, 7.0f}, {0.5f, 0, 1}},
             {{nan, nan, nan}, {0, 0, 0}},
             {{inf, inf, -inf}, {0, 1, 0}},
             {{-inf, 0.5f, 0.5f}, {0, 0.5f, 0.5f}},
         }) {
        SCOPED_TRACE(testing::Message() << c.read[0] << " " << c.read[1] << " " << c.read[2]);
        Json::Value entry(Json::objectValue);
        entry["name"] = "fog";
        // The entry is built in code because JSON text has no way to write NaN or infinity.
        entry["hue"] = c.read[0];
        entry["sat"] = c.read[1];
        entry["val"] = c.read[2];
        Json::Value config(Json::objectValue);
        config["HSVs"].append(entry);
        VariableColor v("C", "fog");
        v.LoadJson(config);
        EXPECT_EQ((std::array<float, 3>{v.GetHsv(0)[0], v.GetHsv(0)[1], v.GetHsv(0)[2]}), c.hsv);
        float r = 0, g = 0, b = 0;
        // Converted from the expected HSV, so the colour must come from the corrected values and
        // not from those read.
        ImGui::ColorConvertHSVtoRGB(c.hsv[0], c.hsv[1], c.hsv[2], r, g, b);
        EXPECT_EQ(v.GetTriple(0), (std::array<float, 3>{r, g, b}));
        for (float channel : v.GetTriple(0)) {
            EXPECT_GE(channel, 0.0f);
            EXPECT_LE(channel, 1.0f);
        }
    }
}

TEST(VariableColor, RecomputesHsvWhenRgbWasWrittenAndSavesUsedElements) {
    VariableColor v("C", "fog|sky");
    // Element 1 owns floats 3 to 5, three to an element. OnElementChanged takes the element's
    // index, so the 5 below is out of range although values[5] exists.
    v.values[3] = 0.0f;
    v.values[4] = 0.5f;
    v.values[5] = 1.0f;
    v.OnElementChanged(1);
    v.OnElementChanged(5); // no such element: nothing
    float h = 0, s = 0, val = 0;
    ImGui::ColorConvertRGBtoHSV(0.0f, 0.5f, 1.0f, h, s, val);
    EXPECT_EQ(v.GetHsv(1)[0], h);
    EXPECT_EQ(v.GetHsv(1)[1], s);
    EXPECT_EQ(v.GetHsv(1)[2], val);

    // Only sky is marked, so the saved array has one entry and fog is missing from it.
    v.MarkUsed(1);
    Json::Value saved;
    v.SaveJson(saved);
    ASSERT_EQ(saved["HSVs"].size(), 1u);
    EXPECT_EQ(saved["HSVs"][0]["name"].asString(), "sky");
    EXPECT_FLOAT_EQ(saved["HSVs"][0]["hue"].asFloat(), h);
}

// A block's x key decides for the whole block. When it is a number, the block's other absent keys
// read 0, so "matx" alone gives {2, 0, 0, 0}; when it is missing or a string, all four stay at 1,
// even with a valid "uvy" beside it.
TEST(VariableTexture3d, LoadsAndSavesEachPlacementBlockOnItsOwn) {
    struct Case {
        const char* what;
        const char* json;
        glm::vec4 uv, mat;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"matx alone", R"({"matx": 2})", glm::vec4(1), {2, 0, 0, 0}},
             {"both", R"({"uvx": 2, "uvw": 3, "matx": 4, "maty": 5, "matz": 6, "matw": 7})", {2, 0, 0, 3}, {4, 5, 6, 7}},
             {"uvx not a number", R"({"uvx": "2", "uvy": 3})", glm::vec4(1), glm::vec4(1)},
             {"nothing", R"({"Name": "Noise"})", glm::vec4(1), glm::vec4(1)},
         }) {
        SCOPED_TRACE(c.what);
        VariableTexture3d v("Noise");
        v.LoadJson(ParseOrFail(c.json));
        EXPECT_EQ(v.texture.uv, c.uv);
        EXPECT_EQ(v.texture.mat, c.mat);
    }

    VariableTexture3d v("Noise");
    Json::Value saved;
    v.SaveJson(saved);
    EXPECT_EQ(saved, Json::Value(Json::objectValue)); // both blocks at 1
    // One component away from 1 is enough to write all four keys of its block; the uv block, still
    // at 1, adds none.
    v.texture.mat.z = 0.5f;
    v.SaveJson(saved);
    EXPECT_EQ(saved, ParseOrFail(R"({"matx": 1.0, "maty": 1.0, "matz": 0.5, "matw": 1.0})"));
}
