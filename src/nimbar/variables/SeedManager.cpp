/*
 * Keeps the seeds in one function-local list and applies the start-up configuration in two passes.
 * The first matches entries to seeds by variable name and stores default, value and lock; the
 * second settles each seed, whether the file names it or not. As the second starts after the whole
 * document is applied, a change callback finds the other seeds' entries loaded, whatever their
 * order.
 */
#include "nimbar/variables/SeedManager.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"
#include "nimbar/variables/ConfigFile.h"
#include "nimbar/variables/VariableItem.h"

bool driversDirty = false;

namespace {

std::vector<std::unique_ptr<Seed>>& Seeds() {
    static std::vector<std::unique_ptr<Seed>> seeds;
    return seeds;
}

// Seed arithmetic wraps in 32 bits, as the values of a file may be anything.
int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
uint32_t WrappingDifference(int32_t a, int32_t b) { return static_cast<uint32_t>(a) - static_cast<uint32_t>(b); }

void ApplySeedEntry(Seed& seed, const std::string& name, const Json::Value& entry) {
    Log::Get().Print("[SeedManager] Load %s\n", name.c_str());
    // Reset before reading, so an entry without "Default" gives 0 and not the default of an
    // earlier load.
    seed.defaultValue = 0;
    JsonRead::Read(entry, "Default", seed.defaultValue);
    seed.value = WrappingAdd(seed.base, seed.defaultValue);
    seed.locked = false;
    JsonRead::Read(entry, "Lock", seed.locked);
    if (seed.variable) seed.variable->LoadJson(entry);
}

void SettleSeed(Seed& seed) {
    driversDirty = true;
    seed.pending = false;
    int32_t value = seed.value;
    // With base 5, default 10 and reference 5, value 15 matches (15 - 10 = 5), and an offset of 3
    // makes it 18. If a later load does not name this seed, 18 - 10 = 8 no longer matches, so the
    // offset is not added twice.
    if (seed.offsetVariable && seed.offsetReference == WrappingDifference(seed.value, seed.defaultValue))
        value = WrappingAdd(value, seed.offsetVariable->GetInt(seed.offsetElement));
    seed.SetValue(value);
    if (seed.changeCallback && seed.variable) seed.changeCallback(seed.variable, value);
}

} // namespace

namespace SeedManager {

Seed* Add(std::unique_ptr<Seed> seed) {
    std::vector<std::unique_ptr<Seed>>& seeds = Seeds();
    seeds.push_back(std::move(seed));
    // The pointer outlasts later additions, as the list moves only the owning pointers; Clear ends
    // it.
    return seeds.back().get();
}

void Clear() { Seeds().clear(); }

const std::vector<std::unique_ptr<Seed>>& GetSeeds() { return Seeds(); }

Seed* FindSeed(const std::string& name) {
    for (const std::unique_ptr<Seed>& seed : Seeds())
        if (seed->variable && seed->variable->name == name) return seed.get();
    return nullptr;
}

Seed* FindSeedComponent(const std::string& name, int32_t& component) {
    for (const std::unique_ptr<Seed>& seed : Seeds()) {
        if (!seed->variable) continue;
        component = seed->variable->FindComponent(name);
        if (component >= 0) return seed.get();
    }
    component = -1;
    return nullptr;
}

bool LoadConfig() {
    Json::Value document;
    if (!ReadConfigFile("SeedConfig.json", document)) return false;
    ApplyConfig(document);
    for (const std::unique_ptr<Seed>& seed : Seeds()) SettleSeed(*seed);
    return true;
}

void ApplyConfig(const Json::Value& document) {
    ForEachConfigEntry(document, [](const std::string& name, const Json::Value& entry) {
        if (Seed* seed = FindSeed(name)) ApplySeedEntry(*seed, name, entry);
    });
}

} // namespace SeedManager
