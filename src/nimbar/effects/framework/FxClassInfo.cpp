/*
 * Builds, searches and copies the attribute trees held by a chain of class records. AddAttribute
 * and AddAttributeArray append trees whose nodes carry offsets into an effect, and the lookups
 * follow parent from record to record. CloneChain and DeleteCopiedChain make and free private
 * chains, using the copy flag to tell owned records from shared ones.
 */
#include "nimbar/effects/framework/FxClassInfo.h"

FxClassInfo::FxClassInfo(FxClassInfo* parent_, const std::string& className_, FxFactory factory_)
    : parent(parent_), className(className_), factory(factory_) {}

// The record owns the node through a unique_ptr, so the returned pointer stays good when the
// vector grows.
FxAttribute* FxClassInfo::AddAttribute(FxAttributeType type, const std::string& name, size_t offset) {
    attributes.push_back(FxAttribute::Create(type, prefix + name, offset));
    return attributes.back().get();
}

FxAttribute* FxClassInfo::AddAttributeArray(const std::string& name, FxAttributeType elementType, size_t stride,
                                            size_t firstOffset, size_t countOffset, int32_t count) {
    FxAttribute* array = AddAttribute(FxAttributeType::Array, name, firstOffset);
    FxAttribute* size = array->AddChild(array->fullName + ".size", FxAttributeType::Int, countOffset);
    size->SetIntRange(0, count);
    size->isArrayCount = true;
    // Element i sits at firstOffset + i * stride: with a first offset of 64 and a stride of 12,
    // element 2 is at 88.
    for (int32_t i = 0; i < count; ++i)
        array->AddChild(array->fullName + "[" + std::to_string(i) + "]", elementType, firstOffset + i * stride);
    return array;
}

FxAttribute* FxClassInfo::FindAttribute(const std::string& fullName) const {
    if (parent)
        if (FxAttribute* found = parent->FindAttribute(fullName)) return found;
    return FindAttributeInList(fullName, attributes);
}

FxAttribute* FxClassInfo::FindGroup(const std::string& name) const {
    if (parent)
        if (FxAttribute* found = parent->FindGroup(name)) return found;
    // Only top-level nodes are tested. The length check makes "Shaders" match "Shaders/" but not
    // "Shaders/Vertex/".
    for (const auto& node : attributes)
        if (node->type == FxAttributeType::Group && node->fullName.size() == name.size() + 1 &&
            node->fullName.compare(0, name.size(), name) == 0)
            return node.get();
    return nullptr;
}

bool FxClassInfo::HasInstanceAttributesAbove(const FxClassInfo* record) {
    for (; record; record = record->parent)
        if (record->perInstanceAttributes) return true;
    return false;
}

FxClassInfo* FxClassInfo::CloneChain(FxClassInfo* record) {
    FxClassInfo* result = record;
    FxClassInfo* previousCopy = nullptr;
    // A record without the flag is still copied when an ancestor has it, since a shared record
    // cannot point at a private parent. For C -> B (flagged) -> A, C and B are copied and A stays
    // shared.
    for (FxClassInfo* r = record; r && (r->perInstanceAttributes || HasInstanceAttributesAbove(r->parent));
         r = r->parent) {
        auto* copy = new FxClassInfo(r->parent, r->className, r->factory);
        copy->classIndex = r->classIndex;
        copy->group = r->group;
        copy->editorColor = r->editorColor;
        copy->perInstanceAttributes = r->perInstanceAttributes;
        copy->copy = true;
        for (const auto& tree : r->attributes) copy->attributes.push_back(tree->Clone());
        // Each copy starts with the original's parent and is relinked once the next copy exists.
        // The last one keeps its shared parent, where DeleteCopiedChain stops.
        if (previousCopy)
            previousCopy->parent = copy;
        else
            result = copy;
        previousCopy = copy;
    }
    return result;
}

void FxClassInfo::DeleteCopiedChain(FxClassInfo* first) {
    while (first && first->copy) {
        // The link is read first because it lives in the record about to be freed.
        FxClassInfo* next = first->parent;
        delete first;
        first = next;
    }
}

FxAttribute* FindAttributeInList(const std::string& name, const std::vector<std::unique_ptr<FxAttribute>>& list) {
    for (const auto& node : list) {
        if (FxAttribute* found = FindAttributeInList(name, node->children)) return found;
        if (node->fullName == name) return node.get();
    }
    return nullptr;
}
