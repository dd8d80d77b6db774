/*
 * Recolours the current frame in one full-screen draw steered by stored settings. The attributes
 * are declared on fields of the effect's nested program, so the draw reads edited values without a
 * copying step. Colour settings travel as uniforms, while the two alpha choices are constants of
 * the program and have to be written before it is built or bound.
 */
#include "nimbar/effects/post/fxPostColorBasic.h"

#include <iterator>

namespace {

// The vignette term is 1 at the centre (16 x 0.5^4) and falls to 0 at the borders, so the factor
// runs from 1 down to 0.5. At u = v = 0.25 the product is 0.5625, which with the default power
// 0.25 gives about 0.87 and a factor of about 0.93.
constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D sFramebuffer;
uniform vec3 COLOR_MUL;
uniform vec3 COLOR_ADD;
uniform float GAMMA;
uniform float VIGNETTE;
void main() {
    vec4 s = texture(sFramebuffer, TexCoords);
    float alpha = s.a;
    if (ALPHA_CLEAR == 1) alpha = 0.0;
    if (ALPHA_CLEAR == 2) alpha = 1.0;
    if (ALPHA_CLEAR == 3) alpha = 1.0 - s.a;
    if ((ALPHA_PROCESS == 1 && s.a >= 1.0) || (ALPHA_PROCESS == 2 && s.a <= 0.0)) {
        FragColor = vec4(s.rgb, alpha);
        return;
    }
    // A negative base has no power: it is cut at 0 first.
    vec3 c = pow(max(s.rgb * COLOR_MUL + COLOR_ADD, vec3(0.0)), vec3(GAMMA));
    vec2 uv = TexCoords;
    c *= 0.5 + 0.5 * pow(16.0 * uv.x * uv.y * (1.0 - uv.x) * (1.0 - uv.y), VIGNETTE);
    if (ALPHA_PROCESS == 1) c = c * (1.0 - s.a) + s.rgb * s.a;
    if (ALPHA_PROCESS == 2) c = s.rgb * (1.0 - s.a) + c * s.a;
    FragColor = vec4(c, alpha);
}
)";

// The position of a name is the stored value the shader compares with, so both lists must keep the
// order of their enums.
const char* const kAlphaProcessNames[] = {"Process All Pixels", "Process Alpha 0", "Process Alpha 1"};
const char* const kAlphaClearNames[] = {"Keep Alpha", "Set Alpha 0", "Set Alpha 1", "Inv Alpha"};

} // namespace

shPostColorBasic::shPostColorBasic()
    : shPostProgram({"shPostColorBasic_vert_glsl", kTexCoordsVertexText, "shPostColorBasic_frag_glsl", kFragmentText}) {}

bool shPostColorBasic::WriteConstants() {
    // Both results are taken before they are combined: a direct || would skip writing ALPHA_CLEAR
    // whenever ALPHA_PROCESS had changed.
    const bool processChanged = SetConstInt("ALPHA_PROCESS", alphaProcess);
    const bool clearChanged = SetConstInt("ALPHA_CLEAR", alphaClear);
    return processChanged || clearChanged;
}

void shPostColorBasic::Init() {
    // Written first so that the first build already has the stored alpha choices.
    WriteConstants();
    shPostProgram::Init();
}

void shPostColorBasic::Begin() {
    // This precedes the bind because a changed constant means a different program; the uniforms
    // follow last so they reach the one in use.
    WriteConstants();
    BeginWithCopy();
    UploadUniforms();
}

void fxPostColorBasic::DeclareRecord(FxClassInfo& info) { DeclarePostRecord(info); }

void fxPostColorBasic::DeclareOwnAttributes(FxClassInfo& info, const fxPostColorBasic& sample) {
    using Type = FxAttributeType;
    const shPostColorBasic& p = sample.program;
    info.AddAttributeAt(Type::Vec3, "Color_Mul", sample, p.colorMul.value)->SetRange(0.0f, 2.0f);
    info.AddAttributeAt(Type::Vec3, "Color_Add", sample, p.colorAdd.value)->SetRange(-1.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "Gamma", sample, p.gamma.value)->SetRange(0.0f, 2.0f);
    info.AddAttributeAt(Type::Float, "Vignette", sample, p.vignette.value)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttributeAt(Type::Enum, "Alpha_Process", sample, p.alphaProcess)
        ->SetEnumTable(kAlphaProcessNames, std::size(kAlphaProcessNames));
    info.AddAttributeAt(Type::Enum, "Alpha_Clear", sample, p.alphaClear)
        ->SetEnumTable(kAlphaClearNames, std::size(kAlphaClearNames));
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Bool, "Debug Colori", sample, &fxPostColorBasic::debugColorInt);
    info.AddAttribute(Type::Bool, "Debug Alphai", sample, &fxPostColorBasic::debugAlphaInt);
    info.AddAttribute(Type::Bool, "Debug Colorf", sample, &fxPostColorBasic::debugColorFloat);
    info.AddAttribute(Type::Bool, "Debug Alphaf", sample, &fxPostColorBasic::debugAlphaFloat);
}

// Built once: later starts (a ReInit, a loop of the timeline) reuse the program.
void fxPostColorBasic::OnStartDemo() {
    if (!program.GetProgram()) program.InitOnScreen();
}

// Alpha has to be writable here, otherwise the "Alpha_Clear" result of the shader would be lost.
void fxPostColorBasic::OnUpdate() { DrawPostPass(program, PostAlpha_Write); }
