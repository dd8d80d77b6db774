#pragma once
// The JSON form of one attribute value, as effect JSON stores it: one member
// per leaf, keyed by the leaf's full name.
//
//   if (FxAttributeJson::Read(*node, effect, member) != FxAttributeJson::ReadResult::Refused)
//       effect->OnAttributeChanged(*node);
//   FxAttributeJson::Write(*node, effect, properties);   // properties[node->fullName] = value
//
//   type               written as          read from
//   Bool               true / false        a bool or number (JsonRead)
//   Int, Frames, Enum  integer             a number that fits int32, cut toward zero;
//                                          an Array's ".size" clamped to its range
//   Float              number (JsonWrite::Float: infinities as +-FLT_MAX, NaN as null)
//                                          a number in the float range
//   String             string              a string
//   File               string              a string, then normalised as a data path
//   other types        nothing             nothing (the node has no value of its own)
//
// A member of a kind that does not fit is refused: the value stays as it was.
// null never fits, so a NaN saved as null loads as "keep the value".
#include <json/value.h>

class FxAttribute;
class fxBase;

namespace FxAttributeJson {

enum class ReadResult {
    Assigned, // the value was written into the effect
    NoValue,  // the node's type carries no value of its own; nothing to assign
    Refused,  // the member's kind does not fit the type; the value is kept
};

ReadResult Read(const FxAttribute& node, fxBase* effect, const Json::Value& member);
// target[node.fullName] = the value, for the types that have a JSON form;
// a null target becomes an object.
void Write(const FxAttribute& node, const fxBase* effect, Json::Value& target);

} // namespace FxAttributeJson
