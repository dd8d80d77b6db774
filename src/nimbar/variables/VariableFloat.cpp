/*
 * Keeps a set of named floats and moves them to and from JSON. The base class reads the same
 * storage through the pointer recorded in the constructor, so a loaded value is visible to readers
 * at once.
 */
#include "nimbar/variables/VariableFloat.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/core/JsonWrite.h"

#include <cstdio>

VariableFloat::VariableFloat(const char* name_, const std::string& nameList) : VariableItem(kTypeCode, name_) {
    // Sized before SetValueStorage takes the data pointer: growing the vector afterwards could
    // leave `values` dangling.
    storage.assign(static_cast<size_t>(SetElementNames(nameList)), 0.0f);
    SetValueStorage(storage);
}

void VariableFloat::LoadJson(const Json::Value& v) {
    if (const Json::Value* floats = JsonRead::Array(v, "Floats")) {
        for (const Json::Value& entry : *floats) {
            std::string elementName;
            JsonRead::Read(entry, "name", elementName);
            const int32_t e = FindElement(elementName, false);
            // FindElement does not compare a bracketed index with the count: "[7]" with three
            // elements gives 7 and is skipped here.
            if (e < 0 || e >= elementCount) continue;
            float value = 0.0f;
            JsonRead::Read(entry, "val", value);
            storage[static_cast<size_t>(e)] = value;
            MarkUsed(e);
        }
        return;
    }
    // The older form: one key per element, its index in two digits.
    for (int32_t e = 0; e < elementCount; ++e) {
        char key[16];
        std::snprintf(key, sizeof key, "%02d", e);
        float value = 0.0f;
        JsonRead::Read(v, key, value);
        storage[static_cast<size_t>(e)] = value;
        // This form marks every element used, so the next save writes them all under "Floats".
        MarkUsed(e);
    }
}

void VariableFloat::SaveJson(Json::Value& v) const {
    if (!v.isObject()) v = Json::Value(Json::objectValue);
    Json::Value floats(Json::arrayValue);
    for (int32_t e = 0; e < elementCount; ++e) {
        // The mask has 32 bits, so a used element 1 also gets element 33 saved.
        if (!IsUsed(e)) continue;
        Json::Value entry(Json::objectValue);
        entry["name"] = GetElementName(e, false);
        entry["val"] = JsonWrite::Float(storage[static_cast<size_t>(e)]);
        floats.append(std::move(entry));
    }
    v["Floats"] = std::move(floats);
}
