#pragma once
// Named fields of an object, loaded from and saved to a JSON object.
//
//   class MyDriver : public rvpersist {
//   public:
//       MyDriver() : rvpersist("Group/Leaf") { AddFloat("_fMin", &_fMin); AddFloat("_Period", _Period, 4); }
//       float _fMin = 0, _Period[4] = {};
//   };
//   driver.Load(json);  driver.Save(json);          // a JSON object holding every field
//   store.LoadFile();   store.SaveFile();           // "<name>.json" in the working directory
//
// A field record keeps the address of a variable of the owning object, so a
// store registers its own members and is neither copied nor moved. Nothing
// checks keys for duplicates; records are never removed.
//
// Loading reads each field in registration order through JsonRead; a member
// that is absent, null or of a kind that does not fit (see JsonRead.h) leaves
// the field as it was. Saving writes every field, defaults included, except an
// empty key list; floats go through JsonWrite::Float (infinities as the largest
// float, NaN as null), so a saved file always reads back. A key list loads at
// most kMaxKeys keys (with a log line when there were more): each three-byte
// "{}" of a file would otherwise become a key, and a key's saved form takes a
// hundred times the bytes.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One key of a key-frame list: {"f": tick, "v": value, "i": id} in JSON.
struct KeyRecord {
    int32_t tick = 0;  // on the owner's local timeline, in ticks
    float value = 0.0f;
    uint32_t id = 0;   // identity kept while the key moves
};

class rvpersist {
public:
    // Keys a key list takes from a file at most: a key on every tick of 18
    // minutes at 60 ticks per second.
    static constexpr size_t kMaxKeys = 1 << 16;

    explicit rvpersist(std::string name);
    virtual ~rvpersist() = default;
    rvpersist(const rvpersist&) = delete;
    rvpersist& operator=(const rvpersist&) = delete;

    virtual void Load(const Json::Value& v);
    // Makes v an object (when it is not one) holding every field.
    virtual void Save(Json::Value& v) const;

    // Loads the member named after the store from "<name>.json". A file that is
    // missing, unreadable or not JSON changes nothing and logs nothing.
    void LoadFile();
    // Replaces "<name>.json" with {"<name>": {fields}}; silently nothing when it cannot be written.
    void SaveFile() const;

    void AddBool(std::string key, bool* value);                // true / false
    void AddInt(std::string key, int32_t* value);              // integer
    // count 0 (or less): one float, a number; count n > 0: n floats, an array of n numbers
    // (elements missing from a shorter array load as 0).
    void AddFloat(std::string key, float* value, int count = 0);
    void AddString(std::string key, std::string* value);       // string
    // An array of {"f", "v", "i"}; loading replaces the whole list.
    void AddKeys(std::string key, std::vector<KeyRecord>* value);

    const std::string& GetName() const { return name; }

private:
    struct FloatArray {
        float* values;
        int count;
    };
    using Address = std::variant<bool*, int32_t*, float*, FloatArray, std::string*, std::vector<KeyRecord>*>;
    struct Field {
        std::string key;
        Address value;
    };

    std::string FilePath() const { return name + ".json"; }

    std::vector<Field> fields; // in registration order
    std::string name;
};
