#pragma once
// The record of one effect class: name, parent, factory, and the attribute
// trees that declare the class's parameters. Every class has one shared
// record; classes whose attributes grow per instance give each instance a
// private copy of the class chain (CloneChain), which the effect owns.
//
// Effect classes get their record, factory and DeclareAttributes from
// FxClass (FxClass.h); fxBase, the root, writes its own.
//
// Lookups search the ancestors first, so a name declared by a class and by
// its ancestor resolves to the ancestor's node.
#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/FxAttribute.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class fxBase;
class FxClassInfo;

// Creates an effect of the class with the given record (shared or private copy).
using FxFactory = std::unique_ptr<fxBase> (*)(FxClassInfo* info);

class FxClassInfo {
public:
    static constexpr uint32_t kDefaultEditorColor = 0xff57494a; // ARGB, what a new record starts with

    FxClassInfo(FxClassInfo* parent, const std::string& className, FxFactory factory);
    FxClassInfo(const FxClassInfo&) = delete;
    FxClassInfo& operator=(const FxClassInfo&) = delete;

    // Appends a tree named prefix + name for the value at `offset` in the effect.
    FxAttribute* AddAttribute(FxAttributeType type, const std::string& name, size_t offset);
    // The same, with the offset of `field` measured on a constructed sample of the class.
    template <class Effect, class Owner, class Field>
    FxAttribute* AddAttribute(FxAttributeType type, const std::string& name, const Effect& sample, Field Owner::*field) {
        static_assert(std::is_base_of_v<Owner, Effect>);
        assert((FxAttribute::ValueSize(type) == 0 || FxAttribute::ValueSize(type) == sizeof(Field)) &&
               "attribute type does not match the field it addresses");
        return AddAttribute(type, name, OffsetInEffect(sample, &(sample.*field)));
    }
    // The same for any field inside the sample, nested ones too (a field of a
    // parameter block the effect holds).
    template <class Field>
    FxAttribute* AddAttributeAt(FxAttributeType type, const std::string& name, const fxBase& sample,
                                const Field& field) {
        assert((FxAttribute::ValueSize(type) == 0 || FxAttribute::ValueSize(type) == sizeof(Field)) &&
               "attribute type does not match the field it addresses");
        return AddAttribute(type, name, FieldOffset(&sample, &field));
    }

    // An Array node at the first element: an Int child name + ".size" at the
    // count (range 0 to count), then name + "[i]" elements of elementType.
    FxAttribute* AddAttributeArray(const std::string& name, FxAttributeType elementType, size_t stride,
                                   size_t firstOffset, size_t countOffset, int32_t count);
    // The same for a C array member and its int count, measured on a sample.
    template <class Effect, class Owner, class Element, size_t N, class CountOwner>
    FxAttribute* AddAttributeArray(const std::string& name, FxAttributeType elementType, const Effect& sample,
                                   Element (Owner::*elements)[N], int32_t CountOwner::*count) {
        static_assert(std::is_base_of_v<Owner, Effect> && std::is_base_of_v<CountOwner, Effect>);
        assert((FxAttribute::ValueSize(elementType) == 0 || FxAttribute::ValueSize(elementType) == sizeof(Element)) &&
               "element type does not match the array it addresses");
        return AddAttributeArray(name, elementType, sizeof(Element), OffsetInEffect(sample, &(sample.*elements)),
                                 OffsetInEffect(sample, &(sample.*count)), static_cast<int32_t>(N));
    }

    // The node of that full name: ancestors first (root-most first), then this record.
    FxAttribute* FindAttribute(const std::string& fullName) const;
    // The Group node whose full name is name + one character ("/"): ancestors first.
    FxAttribute* FindGroup(const std::string& name) const;

    // True when the record or any ancestor gives instances private copies.
    static bool HasInstanceAttributesAbove(const FxClassInfo* record);
    // The first record of a private copy of the chain, from `record` up to its
    // last ancestor with the per-instance flag; `record` itself when nothing
    // needs copying. The caller owns the copies (DeleteCopiedChain frees them).
    static FxClassInfo* CloneChain(FxClassInfo* record);
    // Frees the copies of a chain made by CloneChain, stopping at the first shared record.
    static void DeleteCopiedChain(FxClassInfo* first);

    int32_t classIndex = -1; // position in the registry
    // Shared records point at their parent's shared record. A private copy
    // points at the next copy of its chain, which it then owns: the chain's
    // lookups walk one kind of link whatever the records are.
    FxClassInfo* parent = nullptr;
    std::string className;
    std::string group;  // menu label: "_HIDDEN_" for abstract bases
    std::string prefix; // prepended to names given to AddAttribute
    FxFactory factory = nullptr;
    std::vector<std::unique_ptr<FxAttribute>> attributes; // this class's own trees
    uint32_t editorColor = kDefaultEditorColor;            // ARGB
    bool copy = false;                                     // a per-instance copy
    bool perInstanceAttributes = false;

private:
    template <class Effect>
    static size_t OffsetInEffect(const Effect& sample, const void* field) {
        // Values are addressed from the fxBase part of the effect.
        return FieldOffset(static_cast<const fxBase*>(&sample), field);
    }
};

// Depth-first over the trees in order, each node's children before the node.
FxAttribute* FindAttributeInList(const std::string& name, const std::vector<std::unique_ptr<FxAttribute>>& list);
