/*
 * Converts single attribute values between effect memory and JSON, choosing the C++ type by the
 * node's type. Read changes the effect only once the member has converted, and Write stores under
 * the node's full name. Neither descends into children, so a composite is handled by calling them
 * for its leaves.
 */
#include "nimbar/effects/framework/FxAttributeJson.h"

#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/JsonWrite.h"

#include <cstdint>
#include <string>

namespace FxAttributeJson {

namespace {

using Type = FxAttributeType;

// Reads into a copy so that a refused member leaves the field untouched.
template <class T>
ReadResult ReadInto(const Json::Value& member, T& field) {
    T value = field;
    if (!JsonRead::Get(member, value)) return ReadResult::Refused;
    field = std::move(value);
    return ReadResult::Assigned;
}

} // namespace

ReadResult Read(const FxAttribute& node, fxBase* effect, const Json::Value& member) {
    switch (node.type) {
    case Type::Bool: return ReadInto(member, node.ValueIn<bool>(effect));
    case Type::Float: return ReadInto(member, node.ValueIn<float>(effect));
    case Type::String: return ReadInto(member, node.ValueIn<std::string>(effect));
    case Type::Int:
    case Type::Frames:
    case Type::Enum: {
        // StoreInt does the write so that an array's ".size" stays in its range: with 0 to 8, a
        // saved 20 loads as 8.
        int32_t value = 0;
        if (!JsonRead::Get(member, value)) return ReadResult::Refused;
        node.StoreInt(effect, value);
        return ReadResult::Assigned;
    }
    case Type::File: {
        std::string path;
        if (!JsonRead::Get(member, path)) return ReadResult::Refused;
        // Normalising the local copy first means the field never holds the raw path.
        FileSystem::NormalizePath(path);
        node.ValueIn<std::string>(effect) = std::move(path);
        return ReadResult::Assigned;
    }
    // Composite, button and layout nodes end here, which differs from a refusal.
    default: return ReadResult::NoValue;
    }
}

void Write(const FxAttribute& node, const fxBase* effect, Json::Value& target) {
    switch (node.type) {
    case Type::Bool: target[node.fullName] = node.ValueIn<bool>(effect); break;
    case Type::Int:
    case Type::Frames:
    case Type::Enum: target[node.fullName] = node.ValueIn<int32_t>(effect); break;
    case Type::Float: target[node.fullName] = JsonWrite::Float(node.ValueIn<float>(effect)); break;
    case Type::String:
    case Type::File: target[node.fullName] = node.ValueIn<std::string>(effect); break;
    default: break;
    }
}

} // namespace FxAttributeJson
