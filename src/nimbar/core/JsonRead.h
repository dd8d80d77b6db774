#pragma once
// Type-checking reads over JsonCpp documents that never throw.
//
//   Json::Value root;
//   if (!JsonRead::Parse(text, root, &error)) Log::Get().Print("[Sequence] %s\n", error.c_str());
//   JsonRead::Read(root, "FramerateBPM", bpm);          // false, bpm unchanged, unless it fits
//   if (const Json::Value* tracks = JsonRead::Array(root, "Tracks"))
//       for (const Json::Value& track : *tracks) ...
//   JsonRead::ForEachMember(properties, [&](std::string_view key, const Json::Value& value) { ... });
//
// JsonCpp throws Json::LogicError on asInt() of a string, on operator[] of a
// non-object and on find() of a non-object; readers go through these helpers
// instead, so a malformed file can only leave values unread.
//
// What fits a target:
//   bool               true/false, or a number (non-zero is true)
//   int32_t, uint32_t  a number whose value, cut toward zero, lies in the target's
//                      range (2.9 reads 2); true/false read 1/0
//   float              a number inside the float range (infinities pass); true/false read 1/0
//   std::string        a string only
// null, arrays and objects fit none of them. A failed read leaves the target as it was.
#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace JsonRead {

// Parses a whole document; comments are allowed and dropped. On failure `root`
// is null, `error` (when given) holds the reader's message and false is returned.
bool Parse(std::string_view text, Json::Value& root, std::string* error = nullptr);
// The same, except that on failure `root` keeps what the reader built before
// the error: the members and elements read so far of every open object and
// array, a member or element whose value had not begun as null (a cut-off
// `{"a": 1, "b": [2, 3` gives {"a": 1, "b": [2, 3]}, `{"a": ` gives {"a": null});
// null when not one value was read. For files applied as far as they can be read.
bool ParseKeepingPartial(std::string_view text, Json::Value& root, std::string* error = nullptr);

// The member `key` of `object`; null when `object` is not an object or has no such member.
const Json::Value* Member(const Json::Value& object, std::string_view key);
// The member only when it is an array / an object.
const Json::Value* Array(const Json::Value& object, std::string_view key);
const Json::Value* Object(const Json::Value& object, std::string_view key);
// Element `index` of `array`; null when `array` is not an array or is too short.
const Json::Value* Element(const Json::Value& array, unsigned index);

// One value into a target, when it fits (see the table above).
bool Get(const Json::Value& value, bool& out);
bool Get(const Json::Value& value, int32_t& out);
bool Get(const Json::Value& value, uint32_t& out);
bool Get(const Json::Value& value, float& out);
bool Get(const Json::Value& value, std::string& out);

// The member `key` of `object` into a target, when present and fitting.
template <class T>
bool Read(const Json::Value& object, std::string_view key, T& out) {
    const Json::Value* member = Member(object, key);
    return member && Get(*member, out);
}

// Calls fn(key, value) for each member of an object in the document's key order
// (ascending bytes, a prefix before the longer key); nothing for other values.
template <class Fn>
void ForEachMember(const Json::Value& object, Fn&& fn) {
    if (!object.isObject()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const char* end = nullptr;
        const char* begin = it.memberName(&end);
        fn(std::string_view(begin, static_cast<size_t>(end - begin)), *it);
    }
}

} // namespace JsonRead
