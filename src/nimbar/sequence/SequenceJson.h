#pragma once
// Reads of sequence-file values with the file's own null rule: a member that
// is present but null reads as 0, one that is missing or cannot be read (a
// string where a number belongs, a number beyond 32 bits) leaves the default.
//
//   int32_t frameEnd = 600;
//   SequenceJson::ReadNumber(item, "FrameEnd", frameEnd);   // null gives 0, "x" keeps 600
//
// The track keys "Type", "Name", "Color" and "Enabled" treat null as missing;
// they are read with JsonRead directly.
#include <json/value.h>

#include <cstdint>
#include <string_view>

namespace SequenceJson {

// True when `out` was written.
bool ReadNumber(const Json::Value& object, std::string_view key, int32_t& out);
bool ReadNumber(const Json::Value& object, std::string_view key, float& out);

} // namespace SequenceJson
