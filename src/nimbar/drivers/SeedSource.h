#pragma once
// What the two seed drivers share: the seed they read, found once by name at
// their first evaluation, and the remap pair.
//
//   SeedSource seed;
//   seed.Register(driver);                 // "_sSeedName", "_iIndex" (run mode 2 only), "_fRemap[0]", "_fRemap[1]"
//   float s = seed.GetSeedValue();         // resolves on the first call; 0 without a valid seed
//
// The name is a seed's name or a component of its variable ("Mood.wild");
// in run mode 2 a plain seed name reads component "_iIndex". The seed list
// must outlive the driver.
#include <cstdint>
#include <string>

class rvpersist;
class Seed;

class SeedSource {
public:
    // Registers the persisted fields on the driver that holds this.
    void Register(rvpersist& driver);
    // Finds the seed (unless one is set), checks the component and marks its element used.
    void Resolve();
    // The seed component's value when valid, else 0; resolves first when needed.
    float GetSeedValue();
    // The panel rows: `seedLabel` with the seed component and its value, the
    // remap pair as `remapLabel`, and the "Seed Selection" picker.
    void DrawEditor(const char* seedLabel, const char* remapLabel);

    std::string _sSeedName;              // a seed's name or a component of its variable
    int32_t _iIndex = 0;                 // the component; found by the resolution unless run mode 2 gives it
    float _fRemap[2] = {0.0f, 1.0f};     // remap low and high

    Seed* seed = nullptr; // not owned
    bool resolved = false;
    bool valid = false;
};
