/*
 * Widens a float to a double JSON value, which holds it exactly, after replacing what JSON cannot
 * express.
 */
#include "nimbar/core/JsonWrite.h"

#include <cfloat>
#include <cmath>

namespace JsonWrite {

Json::Value Float(float value) {
    if (std::isnan(value)) return Json::Value(Json::nullValue);
    if (std::isinf(value)) return Json::Value(static_cast<double>(value > 0.0f ? FLT_MAX : -FLT_MAX));
    return Json::Value(static_cast<double>(value));
}

} // namespace JsonWrite
