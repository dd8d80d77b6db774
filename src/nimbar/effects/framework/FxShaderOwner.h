#pragma once
// The ShaderOwner of an effect: the uniform annotations of the effect's
// program declare attributes in the effect's class record (its private copy
// for per-instance classes, which shader effects are) and add sequence
// drivers to the effect.
//
//   class fxMyShader : public FxClass<fxMyShader, fxBase> {   // record marked perInstanceAttributes
//       fxMyShader(FxClassInfo* info) : FxClass(info) {
//           program.SetValueBuffer(values.data(), FieldOffset(static_cast<fxBase*>(this), values.data()), 4096);
//           program.SetOwner(&owner);
//       }
//       std::array<uint32_t, 4096> values{};
//       shShader2D program;
//       FxShaderOwner owner{*this};
//   };
//
// Attribute types: only plain numbers (bool, ints, floats, colours, vectors,
// scales) are declared, and only when their value fits the words the uniform
// reserved; a type asked for that does not fit gives way to the one of the
// uniform's value type, and when that does not fit either (a mat4's
// Transform3D is larger than the matrix) nothing is declared.
#include "nimbar/render/shader/ShaderOwner.h"

#include <cstddef>
#include <string>

class fxBase;

class FxShaderOwner : public ShaderOwner {
public:
    explicit FxShaderOwner(fxBase& owner) : effect(owner) {}

    bool HasAttribute(const std::string& fullName) const override;
    bool DeclareAttribute(const ShaderAttributeDeclaration& declaration) override;
    void AddSequenceDrivers(const std::string& fullName) override;

    // The FxAttributeType code declared for a value of `reservedBytes`:
    // `asked` when it is a plain-number type that fits, else `fallback` when
    // that is, else -1 (no attribute).
    static int ChooseAttributeType(int asked, int fallback, size_t reservedBytes);

private:
    fxBase& effect;
};
