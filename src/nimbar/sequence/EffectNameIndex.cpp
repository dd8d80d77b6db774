#include "nimbar/sequence/EffectNameIndex.h"

#include "nimbar/sequence/SequenceTrack.h"
#include "nimbar/effects/framework/fxBase.h"

void EffectNameIndex::Build(const std::vector<std::unique_ptr<SequenceTrack>>& tracks) {
    entries.clear();
    for (const auto& track : tracks)
        for (const SequenceItem& item : track->items)
            if (item.effect) entries[item.effect->Name].effects.push_back(item.effect.get());
}

fxBase* EffectNameIndex::Find(std::string_view name, const char* className) {
    const auto found = entries.find(name);
    if (found == entries.end()) return nullptr;
    Entry& entry = found->second;
    if (!className) return entry.effects.front();
    // Many effects of one Name asked for a class none of them has would
    // otherwise be walked once for each question.
    for (const auto& [kind, effect] : entry.kinds)
        if (kind == className) return effect;
    fxBase* answer = nullptr;
    for (fxBase* effect : entry.effects)
        if (effect->IsKindOf(className)) {
            answer = effect;
            break;
        }
    entry.kinds.emplace_back(className, answer);
    return answer;
}
