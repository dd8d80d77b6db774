#pragma once
// A fixed table of effect classes, one row per class index, added to the
// registry in order: the engine's table (EngineEffectClasses.cpp) and the
// production's use it.
//
//   const EffectClassRow kRows[] = {
//       {0, &fxBase::DeclareAttributes},
//       {1, EffectClassPlaceholder{"fxLater", "fxBase", "Group"}},   // not written yet
//   };
//   AddEffectClassRows(registry, kRows);
//
// Each row gives the record at its class index: a written class's
// DeclareAttributes (or GetClassInfo) function, or a placeholder for a class
// not written yet, which makes its record (name, parent, group, editor colour,
// per-instance flag) with its parent's factory: its effects draw what the
// parent class draws, and every attribute the parent records declare
// addresses a field the effect has. When a class is written, its row's
// placeholder becomes &fxClass::DeclareAttributes at the same index. The last
// column is the table's own edit of a record. Sequence files name classes,
// and saved data relies on these indices: rows are never reordered.
#include "nimbar/effects/framework/FxClassInfo.h"

#include <cstdint>
#include <span>
#include <variant>

class FxRegistry;

struct EffectClassPlaceholder {
    const char* className;
    const char* parentName; // a class of a lower index
    const char* group;
    uint32_t editorColor = FxClassInfo::kDefaultEditorColor; // ARGB
    bool perInstanceAttributes = false;
};

struct EffectClassRow {
    using RecordFunction = FxClassInfo* (*)();
    using Edit = void (*)(FxClassInfo& info);

    int32_t index;
    std::variant<RecordFunction, EffectClassPlaceholder> record;
    Edit edit = nullptr;
};

// Adds every row's record, edited, at the registry's next index, which must
// be the row's own (a debug build stops otherwise).
void AddEffectClassRows(FxRegistry& registry, std::span<const EffectClassRow> rows);

// Whether the record was made for a placeholder row (the class is not written yet).
bool IsPlaceholderRecord(const FxClassInfo& info);
