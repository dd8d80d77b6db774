#include "veltrions/tesmar/ProductionClasses.h"

#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/sequence/EffectClassTable.h"
#include "veltrions/tesmar/fxObjBoing/fxObjBoing.h"
#include "veltrions/tesmar/fxObjCubemap/fxObjCubemap.h"
#include "veltrions/tesmar/fxObjGlenz/fxObjGlenz.h"
#include "veltrions/tesmar/fxObjVumeter/fxObjVumeter.h"

#include <iterator>

namespace tesmar {
namespace {

using Placeholder = EffectClassPlaceholder;

constexpr bool kPerInstance = true;
constexpr uint32_t kProductionEditorColor = FxClassInfo::kDefaultEditorColor;

// One row per index; a class not written yet keeps a placeholder row so that
// no index moves (EffectClassTable.h).
const EffectClassRow kProductionClasses[] = {
    {40, Placeholder{"fxBackCircuit", "fxBase", ""}},
    {41, Placeholder{"fxTextTesmar", "fxBase", ""}},
    {42, Placeholder{"fxRevealTesmar", "fxGLTFLoader", "", kProductionEditorColor, kPerInstance}},
    {43, Placeholder{"fxRevealFog", "fxShader3d", "", kProductionEditorColor, kPerInstance}},
    {44, &fxObjBoing::DeclareAttributes},
    {45, &fxObjGlenz::DeclareAttributes},
    {46, &fxObjVumeter::DeclareAttributes},
    {47, Placeholder{"fxObjVectrex", "fxBase", ""}},
    {48, Placeholder{"fxObjVectrexCard", "fxBase", ""}},
    {49, Placeholder{"fxObjSprites", "fxBase", ""}},
    {50, &fxObjCubemap::DeclareAttributes},
};
static_assert(std::size(kProductionClasses) == kProductionClassCount);
static_assert(FxRegistry::kEngineClassCount == kFirstProductionClass);

} // namespace

void RegisterProductionClasses(FxRegistry& registry) {
    const auto& first = std::get<EffectClassPlaceholder>(kProductionClasses[0].record);
    if (registry.FindClass(first.className)) return;
    AddEffectClassRows(registry, kProductionClasses);
}

} // namespace tesmar
