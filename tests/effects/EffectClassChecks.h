#pragma once
// Checks shared by the tests of the engine's effect classes: a class's own
// attribute table against a table of rows, and save -> load -> save.
//
//   ExpectOwnAttributes(*fxMine::DeclareAttributes(), {
//       {"Size", FxAttributeType::Float, 0.5f, 0.0f, 1.0f},
//       {"Mode", FxAttributeType::Enum, 0, 0, 0, "A|B"}});
//   ExpectSaveLoadSaveFixpoint(R"({"Class": "fxMine", "Properties": {"Size": 0.25}})");
#include "nimbar/effects/framework/FxAttributeType.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/core/JsonRead.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace effect_checks {

struct AttributeRow {
    const char* name;
    FxAttributeType type;
    float defaultValue = 0.0f; // of the node, or of its first leaf (.x, .r)
    float min = 0.0f;          // both 0: no range checked
    float max = 0.0f;
    const char* items = nullptr; // enum items joined by '|'
};

inline std::string JoinedItems(const FxAttribute& node) {
    std::string joined;
    for (int32_t i = 0; i < node.enumCount; ++i) joined += (i ? "|" : "") + std::string(node.enumTable[i]);
    return joined;
}

// The class's own trees (not its ancestors'), in declaration order.
inline void ExpectOwnAttributes(const FxClassInfo& info, const std::vector<AttributeRow>& rows) {
    ASSERT_EQ(info.attributes.size(), rows.size()) << info.className;
    std::unique_ptr<fxBase> sample = info.factory(const_cast<FxClassInfo*>(&info));
    size_t i = 0;
    for (const AttributeRow& row : rows) {
        const FxAttribute& node = *info.attributes[i++];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(node.fullName, row.name);
        EXPECT_EQ(node.type, row.type);
        const FxAttribute& leaf = node.children.empty() || node.type == FxAttributeType::Bool ? node : *node.children[0];
        EXPECT_FLOAT_EQ(leaf.GetValueAsFloat(sample.get()), row.defaultValue);
        if (row.min != 0.0f || row.max != 0.0f) {
            const bool isInt = leaf.type == FxAttributeType::Int;
            EXPECT_FLOAT_EQ(isInt ? static_cast<float>(leaf.min.i) : leaf.min.f, row.min);
            EXPECT_FLOAT_EQ(isInt ? static_cast<float>(leaf.max.i) : leaf.max.f, row.max);
        }
        if (row.items) {
            EXPECT_EQ(JoinedItems(node), row.items);
        }
    }
}

inline void ExpectOwnAttributes(const FxClassInfo& info, std::initializer_list<AttributeRow> rows) {
    ExpectOwnAttributes(info, std::vector<AttributeRow>(rows));
}

inline Json::Value SavedJson(const fxBase& effect) {
    Json::Value json;
    effect.SaveJson(json);
    return json;
}

// Loads `text` into a new effect, saves it, loads that into another and saves
// again: both saves are equal and hold every property `text` set.
inline void ExpectSaveLoadSaveFixpoint(const std::string& text) {
    SCOPED_TRACE(text);
    Json::Value json;
    ASSERT_TRUE(JsonRead::Parse(text, json));
    const FxRegistry& registry = FxRegistry::GetInstance();
    std::unique_ptr<fxBase> first = registry.CreateFromJson(json, nullptr);
    ASSERT_NE(first, nullptr);
    const Json::Value saved = SavedJson(*first);
    std::unique_ptr<fxBase> second = registry.CreateFromJson(saved, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SavedJson(*second), saved);
    const Json::Value& set = json["Properties"];
    for (const std::string& key : set.getMemberNames()) {
        SCOPED_TRACE(key);
        const Json::Value& got = saved["Properties"][key];
        // Float attributes save reals, also for values written as integers.
        if (got.isDouble() && set[key].isNumeric()) {
            EXPECT_DOUBLE_EQ(got.asDouble(), set[key].asDouble());
        } else {
            EXPECT_EQ(got, set[key]);
        }
    }
}

} // namespace effect_checks
