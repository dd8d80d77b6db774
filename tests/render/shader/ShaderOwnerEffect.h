#pragma once
// A shader effect as the annotation tests need one: a per-instance class
// (uniform attributes go into the instance's own record), a value buffer of
// 4096 words inside the effect, an embedded 2D program with the effect as its
// owner, and the texture unit tables written before Begin.
//
//   fxShaderOwned effect;
//   effect.SetFragment("SHADER_HEADER\nuniform float f; //ATTR=F,0.5\n...");
//   effect.program.AssembleStage(SHADER_ID_Fragment);   // no GL: registers the uniforms
//   effect.Draw();                                      // GL: tables, Begin, quad, End
#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxShaderOwner.h"
#include "nimbar/render/shader/TextureSlotArrays.h"
#include "nimbar/render/shader/shShader2D.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class fxShaderOwned : public FxClass<fxShaderOwned, fxBase> {
public:
    static constexpr const char* kClassName = "fxShaderOwned";
    static constexpr int kValueWords = 4096;

    explicit fxShaderOwned(FxClassInfo* info = DeclareAttributes()) : FxClass(info) {
        program.SetValueBuffer(values.data(), static_cast<int>(FieldOffset(static_cast<fxBase*>(this), values.data())),
                               kValueWords);
        program.SetOwner(&owner);
    }
    ~fxShaderOwned() override { program.Release(); }

    static void DeclareRecord(FxClassInfo& info) { info.perInstanceAttributes = true; }

    // The fragment stage's text; kept by the effect for the program's life.
    void SetFragment(const std::string& text) {
        fragment = text;
        program.SetStageSource(SHADER_ID_Fragment, fragment.c_str(), "owned.fs");
    }

    // A texture unit's table entries, written before each Draw.
    struct Slot {
        int unit;
        glm::vec2 lod;
        glm::vec4 uv;
        glm::vec4 mat;
    };
    std::vector<Slot> slots;

    // One full-screen pass, as a shader effect draws: tables, Begin, quad,
    // End, the used level-of-detail entries back to (1, 1).
    void Draw() {
        for (const Slot& s : slots) TextureSlotArrays::Set(s.unit, s.lod, s.uv, s.mat);
        program.Begin();
        program.DrawQuad();
        program.End();
        for (const Slot& s : slots) TextureSlotArrays::ResetLod(s.unit);
    }

    FxAttribute* Attribute(const std::string& name) const { return classInfo->FindAttribute(name); }
    // The uniform's words in the buffer.
    const uint32_t* Words(const std::string& uniform) const {
        const int i = program.FindUniform(uniform);
        return i < 0 ? nullptr : values.data() + program.GetUniforms()[static_cast<size_t>(i)].valueSlot;
    }
    float Float(const std::string& uniform, int k = 0) const {
        float f = 0.0f;
        if (const uint32_t* w = Words(uniform)) std::memcpy(&f, w + k, sizeof f);
        return f;
    }

    std::array<uint32_t, kValueWords> values{};
    shShader2D program;
    FxShaderOwner owner{*this};
    std::string fragment;
};
