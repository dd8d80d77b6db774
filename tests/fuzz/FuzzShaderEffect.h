#pragma once
// An effect that owns a shader program as the shader effects do: a value
// buffer of 4096 words inside the effect, the effect as the program's owner
// (uniform annotations declare attributes in its private record and add
// sequence drivers to it). Nothing is drawn: the fuzz programs have no GL.
#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxShaderOwner.h"
#include "nimbar/render/shader/shShader.h"

#include <array>
#include <cstdint>

namespace fuzz {

class fxFuzzShader : public FxClass<fxFuzzShader, fxBase> {
public:
    static constexpr const char* kClassName = "fxFuzzShader";
    explicit fxFuzzShader(FxClassInfo* info) : FxClass(info) {
        program.SetValueBuffer(values.data(), static_cast<int>(FieldOffset(static_cast<fxBase*>(this), values.data())),
                               static_cast<int>(values.size()));
        program.SetOwner(&owner);
    }
    static void DeclareRecord(FxClassInfo& info) { info.perInstanceAttributes = true; }

    std::array<uint32_t, 4096> values{};
    shShader program;
    FxShaderOwner owner{*this};
};

} // namespace fuzz
