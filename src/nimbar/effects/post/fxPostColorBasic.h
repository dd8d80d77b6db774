#pragma once
// The simplest post pass: every pixel of the current render buffer
// multiplied and offset, raised to a power, darkened towards the corners by
// a vignette, and its alpha kept, cleared, set or inverted.
//
//   fx->SetState(1);        // OnStartDemo: the program built once, kept for the effect's life
//   fx->ExternalUpdate();   // OnUpdate: the buffer's colour copied, the pass drawn over the whole viewport
//
// Per pixel with source s at (u, v): alpha by "Alpha_Clear"; with "Process
// Alpha 0" fully opaque pixels (with "Process Alpha 1" fully transparent
// ones) come out unchanged; c = max(s.rgb x "Color_Mul" + "Color_Add", 0) to
// the power "Gamma", times 0.5 + 0.5 x (16 u v (1 - u)(1 - v))^"Vignette";
// "Process Alpha 0" then mixes back towards the source by its alpha
// ("Process Alpha 1" the other way). The negative part is cut before the
// power, which a negative base leaves undefined (NaN in float buffers).
// The two alpha settings are constants of the program: a change rebuilds it.
// All four channels are written, and the colour mask stays so.
#include "nimbar/effects/post/PostPass.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <tuple>

enum PostAlphaProcess : int32_t {
    PostAlphaProcess_All = 0,    // "Process All Pixels"
    PostAlphaProcess_Alpha0 = 1, // "Process Alpha 0": opaque pixels keep their colour
    PostAlphaProcess_Alpha1 = 2, // "Process Alpha 1": transparent pixels keep theirs
};

enum PostAlphaClear : int32_t {
    PostAlphaClear_Keep = 0,   // "Keep Alpha"
    PostAlphaClear_Zero = 1,   // "Set Alpha 0"
    PostAlphaClear_One = 2,    // "Set Alpha 1"
    PostAlphaClear_Invert = 3, // "Inv Alpha": 1 - alpha
};

class shPostColorBasic : public shPostProgram<shPostColorBasic> {
public:
    shPostColorBasic();

    // ALPHA_PROCESS and ALPHA_CLEAR, then the shared Init.
    void Init() override;
    // The constants (a change rebuilds the program here), the copy, every uniform.
    void Begin() override;

    auto Uniforms() { return std::tie(framebuffer, colorMul, colorAdd, gamma, vignette); }
    // Writes the two constants; true when either changed.
    bool WriteConstants();

    StoredUniform<int> framebuffer{"sFramebuffer", 0}; // the copy's unit
    StoredUniform<glm::vec3> colorMul{"COLOR_MUL", glm::vec3(1.0f)};
    StoredUniform<glm::vec3> colorAdd{"COLOR_ADD", glm::vec3(0.0f)};
    StoredUniform<float> gamma{"GAMMA", 0.4545f};
    StoredUniform<float> vignette{"VIGNETTE", 0.25f};
    int32_t alphaProcess = PostAlphaProcess_All; // "Alpha_Process", the constant ALPHA_PROCESS
    int32_t alphaClear = PostAlphaClear_Keep;    // "Alpha_Clear", the constant ALPHA_CLEAR
};

class fxPostColorBasic : public FxClass<fxPostColorBasic, fxBase> {
public:
    static constexpr const char* kClassName = "fxPostColorBasic";
    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxPostColorBasic& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    shPostColorBasic program;
    // Declared, loaded and saved; nothing reads them.
    bool debugColorInt = false;
    bool debugAlphaInt = false;
    bool debugColorFloat = false;
    bool debugAlphaFloat = false;
};
