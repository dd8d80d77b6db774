/*
 * Fills an effect registry from a table, in table order. A row supplies its class record either
 * through a function or as placeholder data, from which a record is built on an already registered
 * parent. Order matters twice: a placeholder finds its parent by name in the registry, and each
 * row states the index it expects to receive. Records built here are owned by one process-wide
 * list, which also answers later whether a record is a placeholder.
 */
#include "nimbar/sequence/EffectClassTable.h"

#include "nimbar/effects/framework/FxRegistry.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

namespace {

// Placeholder records live, like every shared record, until the process ends.
std::vector<std::unique_ptr<FxClassInfo>>& PlaceholderRecords() {
    // The list owns its records through pointers, so when it grows only the pointers move and the
    // record addresses given to the registry stay valid.
    static std::vector<std::unique_ptr<FxClassInfo>> records;
    return records;
}

// The new record takes over the parent's factory, so creating through the placeholder runs the
// same factory as creating through the parent. Group, colour and attributes come from the row
// instead.
FxClassInfo* MakePlaceholderRecord(const EffectClassPlaceholder& p, const FxRegistry& registry) {
    FxClassInfo* parent = registry.FindClass(p.parentName);
    assert(parent && "a placeholder's parent must be registered before it");
    auto record = std::make_unique<FxClassInfo>(parent, p.className, parent->factory);
    record->group = p.group;
    record->editorColor = p.editorColor;
    record->perInstanceAttributes = p.perInstanceAttributes;
    // Ownership passes to the list before the raw pointer is returned; callers must not delete it.
    PlaceholderRecords().push_back(std::move(record));
    return PlaceholderRecords().back().get();
}

// A row that holds no function is taken to be a placeholder; std::get would throw if the variant
// held some third kind.
FxClassInfo* RecordOf(const EffectClassRow& row, const FxRegistry& registry) {
    if (const auto* function = std::get_if<EffectClassRow::RecordFunction>(&row.record)) return (*function)();
    return MakePlaceholderRecord(std::get<EffectClassPlaceholder>(row.record), registry);
}

} // namespace

void AddEffectClassRows(FxRegistry& registry, std::span<const EffectClassRow> rows) {
    for (const EffectClassRow& row : rows) {
        FxClassInfo* info = RecordOf(row, registry);
        // The edit comes before Add, so the registry receives the record in its final state. It
        // changes the record in place, which for a record from a function means the very object
        // that function returned.
        if (row.edit) row.edit(*info);
        // Add must stay outside the assert: with NDEBUG the check disappears, but the registration
        // still has to happen. The index is then unused, hence the attribute.
        [[maybe_unused]] const int index = registry.Add(info);
        // If Add returns 7 for a row marked 8, a row before it is missing or out of place.
        assert(index == row.index && "a class table must list every index in order");
    }
}

// Compares addresses, not names, so a copy of a placeholder record is not recognised. The search
// is linear in the number of placeholders.
bool IsPlaceholderRecord(const FxClassInfo& info) {
    const auto& records = PlaceholderRecords();
    return std::any_of(records.begin(), records.end(), [&](const auto& record) { return record.get() == &info; });
}
