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

// The attributes every buffer effect declares, in order: fxBufferDisplay's
// own (and its video subclass's parent's) with "Unbind", fxBufferSequence's
// without it.
inline std::vector<AttributeRow> BufferAttributeRows(bool withUnbind) {
    using Type = FxAttributeType;
    constexpr const char* kSources = "Local|CopyFrom DefaultBuffer|CopyFrom PreviousBuffer";
    std::vector<AttributeRow> rows = {{"ColorFormat", Type::Enum, 0, 0, 0, "default|uint8|float16|float32"},
                                      {"SizePixel", Type::Vec2, 0, 0, 2000},
                                      {"SizeUnit", Type::Vec2, 1, 0, 1},
                                      {"Camera", Type::Enum, 0, 0, 0, kSources},
                                      {"Stencil", Type::Enum, 0, 0, 0, kSources},
                                      {"Depth", Type::Enum, 0, 0, 0, kSources},
                                      {"Color", Type::Enum, 0, 0, 0, kSources},
                                      {"BackColor", Type::ColorRGBA, 0},
                                      {"LodViewport", Type::Float, 1, 0, 1},
                                      {"LodModuloFade", Type::Bool, 0},
                                      {"InterpColor", Type::Bool, 1},
                                      {"ShadowMap", Type::Bool, 0},
                                      {"KeepRatio", Type::Bool, 1},
                                      {"RepeatUV", Type::Bool, 1},
                                      {"Clear", Type::Bool, 0},
                                      {"Debug/BufferColor", Type::Bool, 0},
                                      {"Debug/BufferAlpha", Type::Bool, 0},
                                      {"Debug/BufferDepth", Type::Bool, 0},
                                      {"Debug/BufferSpeed", Type::Bool, 0}};
    if (withUnbind) rows.push_back({"Unbind", Type::Bool, 0});
    const std::vector<AttributeRow> displays = {{"Vector/Enabled", Type::Bool, 0},
                                                {"Fluid/Enabled", Type::Bool, 0},
                                                {"Fluid/ColorResolution", Type::Float, 1, 0.01f, 1},
                                                {"Fluid/SimResolution", Type::Float, 0.125f, 0.01f, 1},
                                                {"Fluid/BloomResolution", Type::Float, 0.25f, 0, 1},
                                                {"Fluid/BloomIterations", Type::Int, 8, 0, 20},
                                                {"Fluid/SunrayResolution", Type::Float, 0.25f, 0, 1}};
    rows.insert(rows.end(), displays.begin(), displays.end());
    return rows;
}

inline Json::Value SavedJson(const fxBase& effect) {
    Json::Value json;
    effect.SaveJson(json);
    return json;
}

// A new effect made by the registry from JSON text; nullptr when the text is
// no JSON or names no class.
inline std::unique_ptr<fxBase> MakeEffect(const std::string& text) {
    Json::Value json;
    if (!JsonRead::Parse(text, json)) return nullptr;
    return FxRegistry::GetInstance().CreateFromJson(json, nullptr);
}

// Loads `text` into a new effect, saves it, loads that into another and saves
// again: both saves are equal and hold every property `text` set (under
// "Properties", or "PropertiesDynamic" for per-instance attributes). The
// effects come from the registry by their "Class", or from `record`'s
// factory when one is given (a class the test process has not registered).
inline void ExpectSaveLoadSaveFixpoint(const std::string& text, FxClassInfo* record = nullptr) {
    SCOPED_TRACE(text);
    Json::Value json;
    ASSERT_TRUE(JsonRead::Parse(text, json));
    const auto make = [record](const Json::Value& effectJson) -> std::unique_ptr<fxBase> {
        if (!record) return FxRegistry::GetInstance().CreateFromJson(effectJson, nullptr);
        std::unique_ptr<fxBase> effect = record->factory(record);
        effect->Load(effectJson["Properties"], effectJson["PropertiesDynamic"]);
        return effect;
    };
    std::unique_ptr<fxBase> first = make(json);
    ASSERT_NE(first, nullptr);
    const Json::Value saved = SavedJson(*first);
    std::unique_ptr<fxBase> second = make(saved);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(SavedJson(*second), saved);
    const Json::Value& set = json["Properties"];
    for (const std::string& key : set.getMemberNames()) {
        SCOPED_TRACE(key);
        // Attributes of per-instance records are saved among "PropertiesDynamic".
        const Json::Value& shared = saved["Properties"];
        const Json::Value& got = shared.isMember(key) ? shared[key] : saved["PropertiesDynamic"][key];
        // Float attributes save reals, also for values written as integers.
        if (got.isDouble() && set[key].isNumeric()) {
            EXPECT_DOUBLE_EQ(got.asDouble(), set[key].asDouble());
        } else {
            EXPECT_EQ(got, set[key]);
        }
    }
}

} // namespace effect_checks
