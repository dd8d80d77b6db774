/*
 * Moves registered variables of an object into and out of JSON. The Add functions record a key
 * with the address of a variable; Load and Save walk those records and let the pointer type held
 * in each variant pick the conversion. LoadFile and SaveFile wrap the two in a file whose root
 * object holds the store's fields under its name. The records hold raw addresses, so the variables
 * must still exist at every load and save.
 */
#include "nimbar/effects/framework/rvpersist.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/core/JsonWrite.h"
#include "nimbar/core/Log.h"

#include <json/writer.h>

#include <fstream>
#include <iterator>

namespace {

// Gathers the call operators of several lambdas so that std::visit picks one by overload
// resolution. A lambda naming the exact pointer type wins over the generic auto* one.
template <class... Fns>
struct Overloaded : Fns... {
    using Fns::operator()...;
};
// C++20 deduces this for an aggregate by itself; clang 14 does not yet.
template <class... Fns>
Overloaded(Fns...) -> Overloaded<Fns...>;

// Elements beyond a shorter array load as 0; an element that does not fit keeps its value.
void LoadFloats(const Json::Value& member, float* values, int count) {
    if (!member.isArray()) return;
    // With count 4, [1, 2] sets the last two values to 0; elements past count are ignored.
    for (int k = 0; k < count; ++k) {
        const Json::Value* element = JsonRead::Element(member, static_cast<unsigned>(k));
        if (!element)
            values[k] = 0.0f;
        else
            JsonRead::Get(*element, values[k]);
    }
}

// The list is replaced by the array's objects in order, the first kMaxKeys of
// them; a member of a key that is missing or does not fit reads 0, an element
// that is not an object is skipped. True when objects beyond the limit were left.
bool LoadKeys(const Json::Value& member, std::vector<KeyRecord>& keys) {
    if (!member.isArray()) return false;
    // Cleared only after the kind check, so a member that is not an array keeps the old list while
    // an empty array empties it.
    keys.clear();
    for (const Json::Value& element : member) {
        if (!element.isObject()) continue;
        // Tested after the object check and before the append: exactly kMaxKeys objects return
        // false, and non-objects after them do not count as left out.
        if (keys.size() == rvpersist::kMaxKeys) return true;
        // A fresh record for each element, so a failed read leaves 0 and not the previous key's
        // value.
        KeyRecord key;
        JsonRead::Read(element, "f", key.tick);
        JsonRead::Read(element, "v", key.value);
        JsonRead::Read(element, "i", key.id);
        keys.push_back(key);
    }
    return false;
}

Json::Value SaveFloats(const float* values, int count) {
    Json::Value array(Json::arrayValue);
    for (int k = 0; k < count; ++k) array.append(JsonWrite::Float(values[k]));
    return array;
}

Json::Value SaveKeys(const std::vector<KeyRecord>& keys) {
    Json::Value array(Json::arrayValue);
    for (const KeyRecord& key : keys) {
        Json::Value object(Json::objectValue);
        object["f"] = key.tick;
        object["v"] = JsonWrite::Float(key.value);
        // The unsigned type keeps ids above 2147483647 from turning negative in the JSON.
        object["i"] = Json::UInt(key.id);
        array.append(std::move(object));
    }
    return array;
}

} // namespace

rvpersist::rvpersist(std::string name) : name(std::move(name)) {}

void rvpersist::Load(const Json::Value& v) {
    for (const Field& field : fields) {
        const Json::Value* member = JsonRead::Member(v, field.key);
        // The walk follows the records, not the JSON, so members nobody registered are ignored.
        if (!member) continue;
        std::visit(Overloaded{
                       [member](auto* single) { JsonRead::Get(*member, *single); },
                       [member](FloatArray array) { LoadFloats(*member, array.values, array.count); },
                       [&](std::vector<KeyRecord>* keys) {
                           if (LoadKeys(*member, *keys))
                               Log::Get().Print("[rvpersist] \"%s\" of \"%s\" holds more than %zu keys; the rest are "
                                                "left out\n",
                                                field.key.c_str(), name.c_str(), kMaxKeys);
                       },
                   },
                   field.value);
    }
}

void rvpersist::Save(Json::Value& v) const {
    // An object passed in keeps the members that no field here writes.
    if (!v.isObject()) v = Json::Value(Json::objectValue);
    for (const Field& field : fields) {
        std::visit(Overloaded{
                       // bool, int and string as themselves; a float so that any reader takes it back.
                       [&](auto* single) { v[field.key] = Json::Value(*single); },
                       [&](float* single) { v[field.key] = JsonWrite::Float(*single); },
                       [&](FloatArray array) { v[field.key] = SaveFloats(array.values, array.count); },
                       [&](std::vector<KeyRecord>* keys) {
                           if (!keys->empty()) v[field.key] = SaveKeys(*keys);
                       },
                   },
                   field.value);
    }
}

void rvpersist::LoadFile() {
    std::ifstream file(FilePath(), std::ios::binary);
    if (!file) return;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Json::Value root;
    JsonRead::Parse(text, root);
    // Load is virtual, so a derived class's override receives the member too.
    if (const Json::Value* store = JsonRead::Member(root, name)) Load(*store);
}

void rvpersist::SaveFile() const {
    std::ofstream file(FilePath(), std::ios::binary | std::ios::trunc);
    if (!file) return;
    Json::Value root(Json::objectValue);
    // Indexing creates a null member under the name, which Save then turns into an object.
    Save(root[name]);
    file << Json::writeString(Json::StreamWriterBuilder(), root);
}

// The pointer's type alone selects the variant alternative, so no separate type tag is stored.
void rvpersist::AddBool(std::string key, bool* value) { fields.push_back({std::move(key), value}); }

void rvpersist::AddInt(std::string key, int32_t* value) { fields.push_back({std::move(key), value}); }

void rvpersist::AddFloat(std::string key, float* value, int count) {
    // The alternative chosen here fixes the JSON shape: count 0 saves 0.5 as a number, count 1
    // saves it as [0.5].
    if (count > 0)
        fields.push_back({std::move(key), FloatArray{value, count}});
    else
        fields.push_back({std::move(key), value});
}

void rvpersist::AddString(std::string key, std::string* value) { fields.push_back({std::move(key), value}); }

void rvpersist::AddKeys(std::string key, std::vector<KeyRecord>* value) { fields.push_back({std::move(key), value}); }
