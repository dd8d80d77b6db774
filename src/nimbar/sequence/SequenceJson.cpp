/*
 * Forwards both public overloads to one template, so integers and floats share the same rule for
 * null members.
 */
#include "nimbar/sequence/SequenceJson.h"

#include "nimbar/core/JsonRead.h"

namespace SequenceJson {
namespace {

template <class T>
bool ReadNumberOrNull(const Json::Value& object, std::string_view key, T& out) {
    const Json::Value* member = JsonRead::Member(object, key);
    if (!member) return false;
    // Tested before JsonRead::Get so that null counts as a written value: SequenceTrackFps::Load
    // takes a null "f" as tick 0, not as an unreadable tick.
    if (member->isNull()) {
        out = T(0);
        return true;
    }
    return JsonRead::Get(*member, out);
}

} // namespace

bool ReadNumber(const Json::Value& object, std::string_view key, int32_t& out) {
    return ReadNumberOrNull(object, key, out);
}

bool ReadNumber(const Json::Value& object, std::string_view key, float& out) {
    return ReadNumberOrNull(object, key, out);
}

} // namespace SequenceJson
