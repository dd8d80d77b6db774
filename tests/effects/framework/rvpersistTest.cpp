/*
 * Checks how a store of registered fields travels to and from JSON, both in memory and through a
 * file named after the store. AllKinds supplies fields with recognisable defaults; a test loads a
 * document into it and judges the outcome mainly by what Saved then writes. SameJson compares such
 * results with hand-written JSON by value, while two saved stores are compared with JsonCpp's own
 * equality. The file tests run in a ScopedWorkingDirectory, and the key limit test counts lines in
 * the shared log, which it clears before its cases and after them.
 */
#include "nimbar/effects/framework/rvpersist.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "support/ParseOrFail.h"
#include "support/ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

namespace {

// One field of each registered kind, none at a zero default, so that a load
// that touches a field shows.
struct AllKinds : rvpersist {
    // The member initialisers have run before this body registers the addresses, so the fields
    // already hold their defaults. The name does not show in what Save writes; SaveFile and
    // LoadFile use it for the file and for its top member.
    explicit AllKinds(std::string name = "AllKinds") : rvpersist(std::move(name)) {
        AddBool("bFlag", &bFlag);
        AddInt("nCount", &nCount);
        AddFloat("fGain", &fGain);
        // The count must match the length of period, since a load fills that many floats and
        // zeroes those a short array leaves out.
        AddFloat("_Period", period, 4);
        AddString("sText", &sText);
        AddKeys("_aKeys", &keys);
    }
    bool bFlag = true;
    int32_t nCount = 7;
    float fGain = 1.5f;
    float period[4] = {9, 9, 9, 9};
    std::string sText = "default";
    std::vector<KeyRecord> keys = {{1, 2.0f, 3}};
};

// Equal values, numbers compared by value whatever their JSON kind
// (JsonCpp's operator== tells 1 from 1.0 and 3 from 3u).
::testing::AssertionResult SameJson(const Json::Value& a, const Json::Value& b) {
    // Booleans stay out of the numeric branch, so true does not equal 1.
    const auto numeric = [](const Json::Value& v) { return v.isNumeric() && !v.isBool(); };
    bool same = false;
    if (numeric(a) && numeric(b))
        same = a.asDouble() == b.asDouble();
    else if (a.isArray() && b.isArray()) {
        same = a.size() == b.size();
        // The size check comes first and the loop stops at the first difference, so the index
        // stays in range for both arrays.
        for (Json::ArrayIndex i = 0; same && i < a.size(); ++i) same = SameJson(a[i], b[i]);
    } else if (a.isObject() && b.isObject()) {
        // JsonCpp keeps members in an ordered map, so the order in the text does not matter.
        same = a.getMemberNames() == b.getMemberNames();
        for (const std::string& key : a.getMemberNames()) same = same && SameJson(a[key], b[key]);
    } else
        same = a == b;
    if (same) return ::testing::AssertionSuccess();
    // Nested calls are reduced to a bool, so the message shows the outermost pair of values rather
    // than the element that differs.
    return ::testing::AssertionFailure() << a.toStyledString() << "differs from\n" << b.toStyledString();
}

Json::Value Saved(const rvpersist& object) {
    Json::Value v;
    object.Save(v);
    return v;
}

} // namespace

TEST(rvpersist, LoadsEachFieldKindAndIgnoresMembersThatDoNotFit) {
    struct Case {
        const char* json;  // loaded into fresh fields
        const char* key;   // the field looked at afterwards, through its saved form
        const char* saved; // that field's saved JSON
    };
    // A short array zeroes the rest, so [1, 2] gives 1, 2, 0, 0, but an element of the wrong kind
    // leaves its slot alone, so [1, "x", null, 4] gives 1, 9, 9, 4. The number 1e10 is above the
    // int32_t maximum of 2147483647 and counts as not fitting, while 4000000000 still fits the
    // unsigned id of a key.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"bFlag": false})", "bFlag", "false"},
             {R"({"nCount": -12})", "nCount", "-12"},
             {R"({"fGain": 0.25})", "fGain", "0.25"},
             {R"({"_Period": [1, 2]})", "_Period", "[1, 2, 0, 0]"},
             {R"({"_Period": [1, 2, 3, 4, 5]})", "_Period", "[1, 2, 3, 4]"},
             {R"({"_Period": [1, "x", null, 4]})", "_Period", "[1, 9, 9, 4]"},
             {R"({"_Period": []})", "_Period", "[0, 0, 0, 0]"},
             {R"({"sText": "abc"})", "sText", "\"abc\""},
             {R"({"_aKeys": [{"f": 60, "v": 0.5, "i": 4000000000}]})", "_aKeys",
              R"([{"f": 60, "v": 0.5, "i": 4000000000}])"},
             // absent, null or of a kind that does not fit: the field keeps its value
             {R"({})", "nCount", "7"},
             {R"({"nCount": null})", "nCount", "7"},
             {R"({"nCount": "12"})", "nCount", "7"},
             {R"({"nCount": 1e10})", "nCount", "7"},
             {R"({"bFlag": "false"})", "bFlag", "true"},
             {R"({"fGain": {"x": 1}})", "fGain", "1.5"},
             {R"({"_Period": 3})", "_Period", "[9, 9, 9, 9]"},
             {R"({"sText": 5})", "sText", "\"default\""},
             {R"({"_aKeys": {"f": 1}})", "_aKeys", R"([{"f": 1, "v": 2, "i": 3}])"},
         }) {
        SCOPED_TRACE(c.json);
        AllKinds fields;
        // JsonCpp's conversions throw on a kind they cannot convert, so a load has to check the
        // kind beforehand.
        EXPECT_NO_THROW(fields.Load(ParseOrFail(c.json)));
        EXPECT_TRUE(SameJson(Saved(fields)[c.key], ParseOrFail(c.saved)));
    }
}

TEST(rvpersist, LoadsNothingFromAValueThatIsNotAnObject) {
    for (const char* text : {"null", "[1, 2]", "\"nCount\"", "3"}) {
        SCOPED_TRACE(text);
        AllKinds fields;
        EXPECT_NO_THROW(fields.Load(ParseOrFail(text)));
        EXPECT_EQ(Saved(fields), Saved(AllKinds()));
    }
}

TEST(rvpersist, ReplacesTheKeyListOrEmptiesIt) {
    AllKinds fields;
    // File order is kept (no sorting on load); a key member that is missing or
    // does not fit reads 0, an element that is no object is skipped.
    fields.Load(ParseOrFail(R"({"_aKeys": [{"f": 60, "v": 1, "i": 2}, 7, {"f": 0, "v": "x"}]})"));
    // Two of the three elements are objects. The default key {1, 2, 3} is gone, because a fitting
    // list replaces the old one instead of adding to it.
    ASSERT_EQ(fields.keys.size(), 2u);
    EXPECT_EQ(fields.keys[0].tick, 60);
    EXPECT_EQ(fields.keys[0].value, 1.0f);
    EXPECT_EQ(fields.keys[0].id, 2u);
    EXPECT_EQ(fields.keys[1].tick, 0);
    EXPECT_EQ(fields.keys[1].value, 0.0f);
    EXPECT_EQ(fields.keys[1].id, 0u);

    fields.Load(ParseOrFail(R"({"_aKeys": []})"));
    EXPECT_TRUE(fields.keys.empty());
    // An empty list is the one field that is not written.
    EXPECT_FALSE(Saved(fields).isMember("_aKeys"));
}

TEST(rvpersist, KeepsTheFirstKeysUpToTheLimitAndLogsTheRest) {
    // Elements that are no object do not count; the limit's last key is kept.
    const size_t limit = rvpersist::kMaxKeys;
    struct Case {
        size_t objects;
        size_t kept;
        int lines;
    };
    // The last case exceeds the limit by a whole list and still expects one line, so the message
    // comes once per list and not once per dropped key.
    for (const Case& c : {Case{limit - 1, limit - 1, 0}, Case{limit, limit, 0}, Case{limit + 1, limit, 1},
                          Case{2 * limit, limit, 1}}) {
        SCOPED_TRACE(c.objects);
        Json::Value list(Json::arrayValue);
        // This number sits ahead of the objects: if it used up a place, the case with exactly the
        // limit would lose its last key and log a line.
        list.append(Json::Value(3));
        for (size_t i = 0; i < c.objects; ++i) {
            Json::Value key(Json::objectValue);
            // The tick is the object's index, so after keeping n keys the last one must read n -
            // 1.
            key["f"] = static_cast<int>(i);
            list.append(std::move(key));
        }
        Json::Value document(Json::objectValue);
        document["_aKeys"] = std::move(list);
        Log::Get().Clear();
        AllKinds fields;
        fields.Load(document);
        ASSERT_EQ(fields.keys.size(), c.kept);
        EXPECT_EQ(fields.keys.back().tick, static_cast<int>(c.kept) - 1) << "the first keys, in file order";
        EXPECT_EQ(CountOf(Log::Get().GetText(), "[rvpersist] \"_aKeys\" of \"AllKinds\" holds more than 65536 keys"),
                  c.lines);
    }
    Log::Get().Clear();
}

TEST(rvpersist, SavesEveryFieldInItsJsonKindAlsoAtItsDefault) {
    const Json::Value v = Saved(AllKinds());
    EXPECT_TRUE(SameJson(v, ParseOrFail(R"({"bFlag": true, "nCount": 7, "fGain": 1.5, "_Period": [9, 9, 9, 9],
                           "sText": "default", "_aKeys": [{"f": 1, "v": 2, "i": 3}]})")));
    // SameJson ignores the kind of a number, so the kinds are checked separately. Whole values
    // such as 9 and 2 need type(), because isDouble() also accepts integers.
    EXPECT_TRUE(v["bFlag"].isBool());
    EXPECT_TRUE(v["nCount"].isInt());
    EXPECT_EQ(v["fGain"].type(), Json::realValue);
    EXPECT_EQ(v["_Period"][0].type(), Json::realValue);
    EXPECT_EQ(v["_aKeys"][0]["f"].type(), Json::intValue);
    EXPECT_EQ(v["_aKeys"][0]["v"].type(), Json::realValue);
    EXPECT_EQ(v["_aKeys"][0]["i"].type(), Json::uintValue);

    // Saving into a value of another kind replaces it with the object.
    Json::Value number(3);
    AllKinds().Save(number);
    EXPECT_EQ(number, v);
}

TEST(rvpersist, SaveFileThenLoadFileRestoresEveryField) {
    ScopedWorkingDirectory dir;
    AllKinds saved("Store");
    saved.bFlag = false;
    saved.nCount = -3;
    // Neither 0.1f nor -1e-7f is a short decimal, so they come back equal only if enough digits
    // are written. The text needs escaping, and the keys cover a negative tick and an id above the
    // int32_t range.
    saved.fGain = 0.1f;
    saved.period[3] = -1e-7f;
    saved.sText = "line\n\"quoted\"";
    saved.keys = {{0, 0.3f, 4000000000u}, {-5, -2.5f, 0}};
    saved.SaveFile();

    const std::string text = dir.ReadFile("Store.json");
    // A search with rfind from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("{\n\t\"Store\" : \n\t{\n", 0), 0u) << text; // indented, one member per line
    AllKinds loaded("Store");
    loaded.LoadFile();
    EXPECT_EQ(Saved(loaded), Saved(saved));
    EXPECT_EQ(loaded.fGain, 0.1f);
    EXPECT_EQ(loaded.period[3], -1e-7f);
}

TEST(rvpersist, LoadsOnlyTheMemberNamedAfterTheStore) {
    ScopedWorkingDirectory dir;
    AllKinds first("First"), second("Second");
    first.nCount = 1;
    second.nCount = 2;
    first.SaveFile();
    second.SaveFile();
    AllKinds loadedFirst("First"), loadedSecond("Second");
    loadedFirst.LoadFile();
    loadedSecond.LoadFile();
    EXPECT_EQ(loadedFirst.nCount, 1);
    EXPECT_EQ(loadedSecond.nCount, 2);

    // Neither member matches: "Other" is a different name and "third" differs in case. The count
    // therefore stays 7 instead of becoming 5 or 6.
    dir.WriteFile("Third.json", R"({"Other": {"nCount": 5}, "third": {"nCount": 6}})");
    AllKinds third("Third");
    third.LoadFile();
    EXPECT_EQ(Saved(third), Saved(AllKinds()));
}

TEST(rvpersist, KeepsTheValuesWhenTheFileIsMissingOrUnparsable) {
    ScopedWorkingDirectory dir;
    AllKinds missing("Missing");
    missing.LoadFile();
    EXPECT_EQ(Saved(missing), Saved(AllKinds()));

    // The third text breaks off after a complete "Broken" member. Its values could already have
    // been read by then, so a load must apply nothing until the whole file has parsed.
    for (const char* text : {"", "{not json", R"({"Broken": {"nCount": 5, "sText": "x"}, )", R"({"Broken": 5})",
                             R"({"Broken": [1]})", "\xff\xfe{"}) {
        SCOPED_TRACE(text);
        dir.WriteFile("Broken.json", text);
        AllKinds broken("Broken");
        broken.LoadFile();
        EXPECT_EQ(Saved(broken), Saved(AllKinds()));
    }
}

TEST(rvpersist, SaveFileReplacesTheWholeFile) {
    ScopedWorkingDirectory dir;
    // The old file is longer than the new one, so writing over it without truncating would leave a
    // tail, and merging into it would keep "Extra".
    dir.WriteFile("Store.json", std::string(4096, ' ') + R"({"Store": {"nCount": 99}, "Extra": 1})");
    AllKinds store("Store");
    store.SaveFile();
    EXPECT_EQ(ParseOrFail(dir.ReadFile("Store.json")),
              ParseOrFail(R"({"Store": )" + Saved(store).toStyledString() + "}"));
}
