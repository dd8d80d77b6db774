#pragma once
// Values written into JSON documents that JsonRead (and any JSON reader) can
// read back.
//
//   object["_fMin"] = JsonWrite::Float(min);
//
// JsonCpp's writer prints an infinite double as 1e+9999, which its own reader
// rejects: one such value would make a whole saved file unreadable. Floats
// therefore go through Float(): finite values are written as they are,
// +-infinity as the largest float of the same sign (the nearest value a file
// can hold), and NaN as null, which every reader of ours treats as an absent
// member (the field keeps the value it has).
#include <json/value.h>

namespace JsonWrite {

Json::Value Float(float value);

} // namespace JsonWrite
