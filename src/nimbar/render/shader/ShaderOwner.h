#pragma once
// What a program's uniform annotations need of the effect that owns it: its
// attribute tree (ATTR=, and the name clash check of every new uniform) and
// its drivers (EXTERN). Effects are a higher layer, so the owner implements
// this interface (FxShaderOwner does it for any fxBase) and hands it to the
// program together with the value buffer:
//
//   program.SetValueBuffer(values, byteOffsetFromFxBase, 4096);  // in the effect's constructor
//   program.SetOwner(&owner);                                    // owner outlives the program's use
//
// Without an owner no attribute is ever declared and no uniform name clashes.
#include <cstddef>
#include <cstdint>
#include <string>

// One uniform's attribute, as the annotations ask for it. Offsets are bytes
// from the owner's fxBase part (the value buffer's offset + 4 x slot).
struct ShaderAttributeDeclaration {
    std::string name;           // full name in the owner's tree
    int attributeType = -1;     // FxAttributeType code asked for (ATTR type, "attrtype"); -1: none given
    int defaultType = -1;       // the code that follows from the uniform's value type; -1: none (samplers)
    int valueType = 0;          // UniformType of the record (array types for arrays)
    int arrayCount = 1;         // elements of an array uniform; 1 otherwise
    size_t valueOffset = 0;     // first value word
    size_t countOffset = 0;     // an array's count word (its ".size" child)
    size_t reservedBytes = 0;   // words the uniform owns x 4: nothing may address past them
    float rangeMin = -1e10f;    // a range is applied when min > -1e9 and max < 1e9
    float rangeMax = 1e10f;
};

class ShaderOwner {
public:
    virtual ~ShaderOwner() = default;

    // True when the owner's tree (its class chain) holds a node of that full name.
    virtual bool HasAttribute(const std::string& fullName) const = 0;
    // Declares the uniform's attribute unless a node of that name exists,
    // then applies the range to the node; true when a node of that name
    // exists afterwards. Types that do not fit the reserved bytes are not
    // declared (the owner picks a fitting type or none).
    virtual bool DeclareAttribute(const ShaderAttributeDeclaration& declaration) = 0;
    // EXTERN: every Float node of that subtree that no driver of the owner
    // drives yet gets a sequence driver, exposing it to the enclosing nested
    // sequence. Nothing when the node does not exist.
    virtual void AddSequenceDrivers(const std::string& fullName) = 0;
};
