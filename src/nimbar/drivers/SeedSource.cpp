/*
 * Reads one float of a seed's variable for the seed drivers. Register ties the fields to the
 * driver's keys, the first GetSeedValue calls Resolve, and later calls read the component found
 * then.
 */
#include "nimbar/drivers/SeedSource.h"

#include "nimbar/core/RunMode.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/effects/framework/rvpersist.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableItem.h"

namespace {
// Run mode 2 is the one whose drivers pick the component by its index.
bool IndexedRunMode() { return (runModeBit & (1 << 2)) != 0; }
} // namespace

void SeedSource::Register(rvpersist& driver) {
    driver.AddString("_sSeedName", &_sSeedName);
    if (IndexedRunMode()) driver.AddInt("_iIndex", &_iIndex);
    driver.AddFloat("_fRemap[0]", &_fRemap[0]);
    driver.AddFloat("_fRemap[1]", &_fRemap[1]);
}

void SeedSource::Resolve() {
    // Set before the outcome is known, so GetSeedValue does not repeat a failed search at each
    // evaluation.
    resolved = true;
    // A seed that is already set, as after a pick in the panel, skips the search by name.
    if (!seed) {
        if (IndexedRunMode() && !ContainsPathChars(_sSeedName))
            seed = SeedManager::FindSeed(_sSeedName);
        else
            seed = SeedManager::FindSeedComponent(_sSeedName, _iIndex);
    }
    VariableItem* variable = seed ? seed->variable : nullptr;
    // GetSeedValue relies on this check and does not test the index or the pointers again.
    valid = variable && _iIndex >= 0 && _iIndex < variable->GetFloatCount();
    // Use is marked per element: component 5 with 4 components per element marks element 1.
    if (valid) variable->MarkUsed(_iIndex / variable->componentsPerElement);
}

float SeedSource::GetSeedValue() {
    if (!resolved) Resolve();
    return valid ? seed->variable->GetFloat(_iIndex) : 0.0f;
}
