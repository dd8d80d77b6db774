#pragma once
// A named array of values that effects, shader programs and drivers share: a
// colour palette, a set of tuning floats, a texture one effect renders into
// and others sample. A variable has named elements; an element has one or
// more float components, stored element-major in `values`.
//
//   auto palette = std::make_unique<VariableColor>("Palette", "fog|sky");  // the classes size their storage
//   VariableItem* v = VariableManager::Add(std::move(palette));            // found by name from now on
//   int32_t c = v->FindComponent("Palette.sky.g");                         // 4: element 1, component 1
//   float g = v->GetFloat(c);
//
// Names: an element's full name is the variable's name, "." and the
// element's name; component k of an element is its full name followed by
// "[k]" when the element has several components (colours: ".r", ".g", ".b").
// An element without a name shows as the variable's name followed by "[e]".
//
// The used mask: bit (e & 31) marks element e as used: found by a lookup,
// assigned by the configuration, written back by a shader, bound by a driver.
// Savers write only used elements; nothing clears a bit; elements 32 apart
// share one.
//
// Every read checks its index: an index below 0 or past the values reads 0
// (a triple: zeros), and a copy starting outside copies nothing. Main thread only.
#include "nimbar/render/texture/TextureSources.h"
#include "nimbar/render/shader/ShaderVariable.h"

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VariableItem : public TextureVariable, public ShaderVariable {
public:
    // Shown by the variable picker; indexed by the type code. The classes use 2, 3, 6 and 9.
    static constexpr int32_t kTypeCount = 10;
    static const char* const kTypeNames[kTypeCount];

    // One component per element, no elements, no storage; the name "?" for null.
    VariableItem(int32_t typeCode, const char* name);
    ~VariableItem() override = default;
    VariableItem(const VariableItem&) = delete;
    VariableItem& operator=(const VariableItem&) = delete;

    // Called before a value is read; nothing here.
    virtual void Prepare(int32_t element);
    // Called after an element's values were written from outside; nothing here.
    virtual void OnElementChanged(int32_t element);
    // With prefix the element's full name, else its name; an element outside
    // the count or without a name: the variable's name followed by "[e]".
    virtual std::string GetElementName(int32_t element, bool withPrefix) const;
    // The element's texture, as GetTexture gives it.
    virtual Texture* TextureSlot(int32_t element);
    // The element's name followed by "[k]" when elements have several components.
    virtual std::string GetComponentName(int32_t component, bool withPrefix) const;
    virtual std::string GetTooltip() const; // empty here
    // The variable's editing panel (Dear ImGui).
    virtual void DrawEditor() = 0;
    // A selectable line per element; true when one was picked, which then
    // becomes the selection.
    virtual bool DrawElementList(VariableItem*& selectedVariable, int32_t& selectedElement);
    // The variable's keys of a configuration entry, and the same keys saved.
    virtual void LoadJson(const Json::Value& v) = 0;
    virtual void SaveJson(Json::Value& v) const = 0;

    // Builds the element names from a name list ("=3": #0, #1, #2; "a||c":
    // a, #1, c; an empty list: #0) and returns the element count. The
    // classes' constructors call it and size their storage from the result.
    int32_t SetElementNames(const std::string& nameList);

    // Float `index` of the values (after Prepare); 0 outside them.
    float GetFloat(int32_t index);
    // The same over the integer values, which no class of the engine has.
    int32_t GetInt(int32_t index);
    // Floats 3 e .. 3 e + 2 (after Prepare); zeros unless all three lie inside.
    std::array<float, 3> GetTriple(int32_t element);
    // Up to `count` floats from float `first` on, as many as the values hold;
    // nothing when `first` lies outside them.
    void CopyFloats(float* destination, int32_t count, int32_t first);

    // An element index, or -1. With the prefixed form the name is the
    // variable's name (element 0), or it followed by ".element" or "[n]";
    // without, the whole name is the element part. "[n]" gives n as written
    // (not compared with the count); no number, or one beyond int, gives -1.
    // A named element part ends at its first ".".
    int32_t FindElement(const std::string& name, bool allowPrefixed) const;
    // A component index, or -1: the variable's name gives 0; else its element
    // (prefixed form) and, with several components, the component whose
    // prefixed name equals the name (the element's own name gives its first).
    int32_t FindComponent(const std::string& name) const;

    void MarkUsed(int32_t element) { usedMask |= 1u << (static_cast<uint32_t>(element) & 31u); }
    bool IsUsed(int32_t element) const { return (usedMask >> (static_cast<uint32_t>(element) & 31u)) & 1u; }
    // Floats the values hold (value size / 4).
    int64_t GetFloatCount() const { return values ? valueSize / 4 : 0; }

    // TextureVariable.
    const std::string& GetVariableName() const override { return name; }
    int32_t GetElementCount() const override { return elementCount; }
    bool HasTextures() const override { return textures != nullptr; }
    // A negative element names its complement's texture (TextureSlot). An
    // element the variable does not have, or a variable without a texture,
    // gives the shared empty texture.
    Texture* GetTexture(int32_t element) override;

    // ShaderVariable: what uniform annotations bound to the variable read and
    // write. Ints come from the integer values, or the floats truncated
    // (saturated, NaN 0) when the variable has none, as in every engine class.
    int32_t GetShaderComponentsPerElement() const override { return componentsPerElement; }
    float GetShaderFloat(int32_t index) override { return GetFloat(index); }
    int32_t GetShaderInt(int32_t index) override;
    void CopyShaderFloats(float* destination, int32_t count, int32_t first) override;
    void CopyShaderInts(int32_t* destination, int32_t count, int32_t first) override;
    bool WriteShaderValues(int32_t first, const float* source, int32_t count) override;

    uint32_t lockFlags = 0;          // 2: shader programs write no uniform values back
    uint32_t usedMask = 0;           // bit (e & 31): element e is used
    int32_t typeCode = 0;            // index into kTypeNames
    int32_t elementCount = 0;
    int32_t componentsPerElement = 1;
    float* values = nullptr;         // element count x components floats, owned by the class; null for textures
    int32_t* intValues = nullptr;    // null in every class of the engine
    Texture* textures = nullptr;     // the texture classes' own texture; null for the float classes
    int64_t valueSize = 0;           // bytes of `values`
    std::string name;                // "?" when made without one
    std::vector<std::string> elementNames;

protected:
    // Points `values` at the class's storage and records its size.
    void SetValueStorage(std::vector<float>& storage);

private:
    // True when floats first .. first + count - 1 lie inside the values.
    bool HoldsFloats(int64_t first, int64_t count) const;
};
