/*
 * Checks how JSON text becomes a Json::Value and how typed values are taken out of it without
 * exceptions. Parsing comes in two modes: one leaves a null root on failure, the other keeps what
 * was read before the error. The typed reads then run on values that ParseOrFail or a Json::Value
 * constructor built, and a read that fails must leave its target as it was. Lookups on a value of
 * the wrong kind give a null pointer, and visits to one make no calls.
 */
#include "nimbar/core/JsonRead.h"

#include "support/ParseOrFail.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads `value` into a target preset to `preset`; the result when read, nothing when not.
template <class T>
std::optional<T> GetOrNothing(const Json::Value& value, T preset) {
    T target = preset;
    if (JsonRead::Get(value, target)) return target;
    // Reached only when the read was refused. The comparison needs a preset that equals itself, so
    // a NaN preset would report a change that never happened.
    EXPECT_EQ(target, preset) << "a failed read changed its target";
    return std::nullopt;
}

} // namespace

TEST(JsonRead, ParsesCommentedTextAndLeavesANullRootOnFailure) {
    Json::Value root = ParseOrFail("// settings\n{ /* a */ \"a\": 1, \"b\": [2, 3] // tail\n}");
    EXPECT_EQ(root["a"].asInt(), 1);
    EXPECT_EQ(root["b"].size(), 2u);

    // JsonCpp builds the value as it reads: a document broken near its end has
    // already filled part of it, which must not reach the caller.
    for (const char* text : {"{\"a\": 1, \"b\": ", "", "{\"a\" 1}", "\x01\xff"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(JsonRead::Parse(text, root, &error));
        // On the first pass root still holds the settings parsed above, so a null root shows that
        // old content is dropped as well as the half-read document.
        EXPECT_TRUE(root.isNull());
        EXPECT_FALSE(error.empty());
    }
}

TEST(JsonRead, ParseKeepingPartialKeepsWhatWasReadBeforeTheError) {
    struct Case {
        const char* text;
        const char* kept; // as JSON
    };
    // What was open at the error stays as far as it got: the third track has no finished key and
    // stays {}, and a member whose value cannot be read is null. Nothing after the error is read,
    // so "c" is absent from the fourth result.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"FramerateBPM": 140, "Tracks": [{"Name": "a"}, {"Name": "b"}, {"Na)",
              R"({"FramerateBPM": 140, "Tracks": [{"Name": "a"}, {"Name": "b"}, {}]})"},
             {R"({"a": 1, "b": [2, 3)", R"({"a": 1, "b": [2, 3]})"},
             {R"({"a": {"b": 1, "c": )", R"({"a": {"b": 1, "c": null}})"},
             {R"({"a": 1, "b": x, "c": 2})", R"({"a": 1, "b": null})"},
             {R"([1, 2)", R"([1, 2])"},
             {"not JSON at all", "null"},
             {"", "null"},
         }) {
        SCOPED_TRACE(c.text);
        // The root starts with a member that no expected result has. If a parse added to the old
        // content instead of replacing it, "left" would show up in the comparison.
        Json::Value root = ParseOrFail(R"({"left": "from before"})");
        std::string error;
        EXPECT_FALSE(JsonRead::ParseKeepingPartial(c.text, root, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(root, ParseOrFail(c.kept)) << root.toStyledString();
    }

    // A document that parses is the same through both.
    Json::Value root;
    // A successful parse has to empty the error text, so the string starts with something in it.
    std::string error = "old";
    EXPECT_TRUE(JsonRead::ParseKeepingPartial(R"({"a": [1, 2]} // done)", root, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(root, ParseOrFail(R"({"a": [1, 2]})"));

    // Brackets nested this deep make JsonCpp's reader throw at its nesting limit, so the call has
    // to turn the exception into error text.
    EXPECT_NO_THROW(JsonRead::ParseKeepingPartial(std::string(100000, '['), root, &error));
    EXPECT_FALSE(error.empty());
}

TEST(JsonRead, ReportsNestingBeyondTheReaderLimitInsteadOfThrowing) {
    Json::Value root;
    std::string error;
    // Starts as true, so the false expected below can only come from a Parse that returned.
    bool parsed = true;
    EXPECT_NO_THROW(parsed = JsonRead::Parse(std::string(100000, '['), root, &error));
    EXPECT_FALSE(parsed);
    EXPECT_TRUE(root.isNull());
    EXPECT_FALSE(error.empty());
}

TEST(JsonRead, ReadsAValueOnlyIntoATargetItFits) {
    // An empty optional means that the read into that type must be refused.
    struct Case {
        const char* json;
        std::optional<bool> asBool;
        std::optional<int32_t> asInt;
        std::optional<uint32_t> asUInt;
        std::optional<float> asFloat;
        std::optional<std::string> asString;
    };
    // Fractions are cut before the range is checked: -0.5 becomes 0 and fits uint32_t, while -2.9
    // becomes -2 and does not. 2147483648 is one above INT_MAX, so only the unsigned target takes
    // it. 1e39 is above the largest float, about 3.4e38, yet still reads as a true bool. Text is
    // never converted: "12" reads as a string and as nothing else.
    for (const Case& c : std::initializer_list<Case>{
             {"true", true, 1, 1u, 1.0f, {}},
             {"false", false, 0, 0u, 0.0f, {}},
             {"0", false, 0, 0u, 0.0f, {}},
             {"2.9", true, 2, 2u, 2.9f, {}},
             {"-2.9", true, -2, {}, -2.9f, {}},
             {"-0.5", true, 0, 0u, -0.5f, {}},
             {"2147483647", true, INT_MAX, 2147483647u, 2147483647.0f, {}},
             {"2147483648", true, {}, 2147483648u, 2147483648.0f, {}},
             {"-2147483648", true, INT_MIN, {}, -2147483648.0f, {}},
             {"-2147483649", true, {}, {}, -2147483649.0f, {}},
             {"4294967295", true, {}, UINT_MAX, 4294967295.0f, {}},
             {"4294967296", true, {}, {}, 4294967296.0f, {}},
             {"9223372036854775807", true, {}, {}, 9223372036854775807.0f, {}},
             {"1e39", true, {}, {}, {}, {}},
             {"-1e39", true, {}, {}, {}, {}},
             {"\"12\"", {}, {}, {}, {}, "12"},
             {"\"\"", {}, {}, {}, {}, ""},
             {"null", {}, {}, {}, {}, {}},
             {"[1]", {}, {}, {}, {}, {}},
             {"{\"a\": 1}", {}, {}, {}, {}, {}},
         }) {
        SCOPED_TRACE(c.json);
        // The array gives each case the same kind of root, even a bare number or null. Element 0
        // is copied out, so it outlives the parsed document.
        const Json::Value value = ParseOrFail(std::string("[") + c.json + "]")[0];
        EXPECT_EQ(GetOrNothing(value, true), c.asBool);
        // No expected result equals 77, 77.5 or "kept", so a read that reports success without
        // writing its target fails the comparison.
        EXPECT_EQ(GetOrNothing(value, int32_t{77}), c.asInt);
        EXPECT_EQ(GetOrNothing(value, uint32_t{77}), c.asUInt);
        EXPECT_EQ(GetOrNothing(value, 77.5f), c.asFloat);
        EXPECT_EQ(GetOrNothing(value, std::string("kept")), c.asString);
    }
    // Text cannot hold an infinity (JsonCpp rejects 1e400), a built value can.
    EXPECT_EQ(GetOrNothing(Json::Value(-INFINITY), 0.0f), -INFINITY);
    // A float can represent an infinity, so it is read above although the finite 1e39 is refused.
    // The integer types have no infinity and no NaN, so both are refused here.
    EXPECT_EQ(GetOrNothing(Json::Value(INFINITY), 0), std::nullopt);
    EXPECT_EQ(GetOrNothing(Json::Value(NAN), 0u), std::nullopt);
}

TEST(JsonRead, LooksUpMembersAndElementsOnlyInValuesOfTheRightKind) {
    const Json::Value root = ParseOrFail(R"({"n": 5, "a": [1, "x"], "o": {"k": true}, "z": null})");
    int32_t n = 0;
    EXPECT_TRUE(JsonRead::Read(root, "n", n));
    EXPECT_EQ(n, 5);
    EXPECT_FALSE(JsonRead::Read(root, "missing", n));

    EXPECT_NE(JsonRead::Member(root, "z"), nullptr); // present, even when null
    EXPECT_NE(JsonRead::Array(root, "a"), nullptr);
    EXPECT_EQ(JsonRead::Array(root, "o"), nullptr);
    EXPECT_NE(JsonRead::Object(root, "o"), nullptr);
    EXPECT_EQ(JsonRead::Object(root, "a"), nullptr);

    // Each of these throws in JsonCpp when asked directly (operator[] or find on a non-object).
    for (const char* key : {"n", "a", "z"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(JsonRead::Member(root[key], "k"), nullptr);
        EXPECT_FALSE(JsonRead::Read(root[key], "k", n));
    }

    const Json::Value& array = root["a"];
    // ASSERT ends the test here on a null pointer, before the next line dereferences it. Index 1
    // is the last element and 2 the first one past the end.
    ASSERT_NE(JsonRead::Element(array, 1), nullptr);
    EXPECT_EQ(JsonRead::Element(array, 1)->asString(), "x");
    EXPECT_EQ(JsonRead::Element(array, 2), nullptr);
    EXPECT_EQ(JsonRead::Element(root["o"], 0), nullptr);
    EXPECT_EQ(JsonRead::Element(root["n"], 0), nullptr);
}

TEST(JsonRead, VisitsTheMembersOfAnObjectInKeyOrderAndOfNothingElse) {
    const Json::Value root = ParseOrFail(R"({"b": 1, "ab": 2, "a": 3, "!z": 4, "B": 5})");
    std::vector<std::string> keys;
    JsonRead::ForEachMember(root, [&](std::string_view key, const Json::Value&) { keys.emplace_back(key); });
    // The order is by byte value, not as written in the text: '!' comes before capitals, capitals
    // before small letters, and "a" before the longer "ab".
    EXPECT_EQ(keys, (std::vector<std::string>{"!z", "B", "a", "ab", "b"}));

    int calls = 0;
    for (const char* text : {"[1, 2]", "3", "\"s\"", "null"})
        JsonRead::ForEachMember(ParseOrFail(text), [&](std::string_view, const Json::Value&) { ++calls; });
    EXPECT_EQ(calls, 0);
}
