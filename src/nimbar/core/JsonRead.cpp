#include "nimbar/core/JsonRead.h"

#include <json/reader.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace JsonRead {
namespace {

// The numeric value of a number or boolean; false for every other kind.
bool GetNumber(const Json::Value& value, double& out) {
    switch (value.type()) {
    case Json::intValue: out = static_cast<double>(value.asLargestInt()); return true;
    case Json::uintValue: out = static_cast<double>(value.asLargestUInt()); return true;
    case Json::realValue: out = value.asDouble(); return true;
    case Json::booleanValue: out = value.asBool() ? 1.0 : 0.0; return true;
    default: return false;
    }
}

// Cuts toward zero into [lo, hi]. Written as "inside" comparisons so NaN fails
// them: converting a NaN or out-of-range double to an integer is undefined.
template <class T>
bool GetInteger(const Json::Value& value, T& out, double lo, double hiExclusive) {
    double number = 0.0;
    if (!GetNumber(value, number)) return false;
    if (!(number > lo - 1.0 && number < hiExclusive)) return false;
    out = static_cast<T>(number);
    return true;
}

} // namespace

bool Parse(std::string_view text, Json::Value& root, std::string* error) {
    const bool parsed = ParseKeepingPartial(text, root, error);
    // JsonCpp builds the value as it reads: drop the part of a broken document.
    if (!parsed) root = Json::Value();
    return parsed;
}

bool ParseKeepingPartial(std::string_view text, Json::Value& root, std::string* error) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // A document without a single value leaves the reader's target untouched.
    root = Json::Value();
    std::string message;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &message);
    } catch (const Json::Exception& e) {
        // Nesting deeper than the reader's stack limit throws instead of
        // failing; what was built up to there is complete values all the same.
        message = e.what();
    }
    if (error) *error = parsed ? std::string() : message;
    return parsed;
}

const Json::Value* Member(const Json::Value& object, std::string_view key) {
    if (!object.isObject()) return nullptr;
    return object.find(key.data(), key.data() + key.size());
}

const Json::Value* Array(const Json::Value& object, std::string_view key) {
    const Json::Value* member = Member(object, key);
    return member && member->isArray() ? member : nullptr;
}

const Json::Value* Object(const Json::Value& object, std::string_view key) {
    const Json::Value* member = Member(object, key);
    return member && member->isObject() ? member : nullptr;
}

const Json::Value* Element(const Json::Value& array, unsigned index) {
    if (!array.isArray() || index >= array.size()) return nullptr;
    return &array[index];
}

bool Get(const Json::Value& value, bool& out) {
    double number = 0.0;
    if (!GetNumber(value, number)) return false;
    out = number != 0.0;
    return true;
}

bool Get(const Json::Value& value, int32_t& out) {
    return GetInteger(value, out, static_cast<double>(INT32_MIN), 2147483648.0);
}

bool Get(const Json::Value& value, uint32_t& out) {
    return GetInteger(value, out, 0.0, 4294967296.0);
}

bool Get(const Json::Value& value, float& out) {
    double number = 0.0;
    if (!GetNumber(value, number)) return false;
    // A finite double beyond the float range has no float to become (the
    // conversion is undefined); infinities convert to themselves.
    if (std::isfinite(number) && std::fabs(number) > FLT_MAX) return false;
    out = static_cast<float>(number);
    return true;
}

bool Get(const Json::Value& value, std::string& out) {
    if (!value.isString()) return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    out.assign(begin, end);
    return true;
}

} // namespace JsonRead
