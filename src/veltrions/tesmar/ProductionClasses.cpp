#include "veltrions/tesmar/ProductionClasses.h"

#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/sequence/EffectClassTable.h"
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"
#include "veltrions/tesmar/fxObjBoing/fxObjBoing.h"
#include "veltrions/tesmar/fxObjCubemap/fxObjCubemap.h"
#include "veltrions/tesmar/fxObjGlenz/fxObjGlenz.h"
#include "veltrions/tesmar/fxObjSprites/fxObjSprites.h"
#include "veltrions/tesmar/fxObjVectrex/fxObjVectrex.h"
#include "veltrions/tesmar/fxObjVectrexCard/fxObjVectrexCard.h"
#include "veltrions/tesmar/fxObjVumeter/fxObjVumeter.h"
#include "veltrions/tesmar/fxRevealFog/fxRevealFog.h"
#include "veltrions/tesmar/fxRevealTesmar/fxRevealTesmar.h"
#include "veltrions/tesmar/fxTextTesmar/fxTextTesmar.h"

#include <iterator>

namespace tesmar {
namespace {

// One row per index; a class not written yet keeps a placeholder row so that
// no index moves (EffectClassTable.h).
const EffectClassRow kProductionClasses[] = {
    {40, &fxBackCircuit::DeclareAttributes},
    {41, &fxTextTesmar::DeclareAttributes},
    {42, &fxRevealTesmar::DeclareAttributes},
    // The fog declares nothing itself: its record gets the two link attributes here, once.
    {43, &fxRevealFog::GetClassInfo, &fxRevealFog::AddLinkAttributes},
    {44, &fxObjBoing::DeclareAttributes},
    {45, &fxObjGlenz::DeclareAttributes},
    {46, &fxObjVumeter::DeclareAttributes},
    {47, &fxObjVectrex::DeclareAttributes},
    {48, &fxObjVectrexCard::DeclareAttributes},
    {49, &fxObjSprites::DeclareAttributes},
    {50, &fxObjCubemap::DeclareAttributes},
};
static_assert(std::size(kProductionClasses) == kProductionClassCount);
static_assert(FxRegistry::kEngineClassCount == kFirstProductionClass);

} // namespace

void RegisterProductionClasses(FxRegistry& registry) {
    if (registry.FindClass(fxBackCircuit::kClassName)) return; // the first row: added before
    AddEffectClassRows(registry, kProductionClasses);
}

} // namespace tesmar
