#pragma once
// The annotation tests' shader effect: the engine's 2D shader effect
// (fxShader2d: a per-instance class, a value buffer of 4096 words inside the
// effect, an embedded 2D program with the effect as its owner) with a
// fragment text handed in directly instead of a file, and the texture unit
// tables written before each draw.
//
//   fxShaderOwned effect;
//   effect.SetFragment("SHADER_HEADER\nuniform float f; //ATTR=F,0.5\n...");
//   effect.program.AssembleStage(SHADER_ID_Fragment);   // no GL: registers the uniforms
//   effect.Draw();                                      // GL: tables, Begin, quad, End
#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/shader/fxShader2d.h"
#include "nimbar/render/shader/TextureSlotArrays.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

class fxShaderOwned : public fxShader2d {
public:
    // The registry's record of the 2D shader effect, which gives each instance its own copy.
    static FxClassInfo* SharedRecord() { return FxRegistry::GetInstance().FindClass("fxShader2d"); }
    static FxClassInfo* GetClassInfo() { return SharedRecord(); }

    explicit fxShaderOwned(FxClassInfo* info = SharedRecord()) : fxShader2d(info) {}
    ~fxShaderOwned() override { program.Release(); }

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
        return i < 0 ? nullptr : uniformValues + program.GetUniforms()[static_cast<size_t>(i)].valueSlot;
    }
    float Float(const std::string& uniform, int k = 0) const {
        float f = 0.0f;
        if (const uint32_t* w = Words(uniform)) std::memcpy(&f, w + k, sizeof f);
        return f;
    }

    std::span<uint32_t, kUniformWords> values{uniformValues}; // the effect's uniform value block
    std::string fragment;
};
