/*
 * Assembles the GLSL text of the fluid passes, compiles the programs when the first display needs
 * them and frees them after the last. A fragment text is a fixed head, the declarations generated
 * from a table entry and that entry's math; one of two vertex texts goes with it. Retain and Drop
 * share the count in `users` and have to be called in pairs, while Release ends the count whatever
 * it is.
 */
#include "nimbar/vector/fluid/FluidPrograms.h"

#include "nimbar/render/shader/ShaderStage.h"

#include <glad/gl.h>

namespace {

// Positions from -1 to 1 become texture coordinates from 0 to 1: aPosition (-1, 1) gives vUv (0,
// 1). vT is the neighbour towards larger y.
constexpr const char* kBaseVertex = R"(SHADER_RAW
layout(location = 0) in vec2 aPosition;
uniform vec2 texelSize;
out vec2 vUv;
out vec2 vL;
out vec2 vR;
out vec2 vT;
out vec2 vB;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    vL = vUv - vec2(texelSize.x, 0.0);
    vR = vUv + vec2(texelSize.x, 0.0);
    vT = vUv + vec2(0.0, texelSize.y);
    vB = vUv - vec2(0.0, texelSize.y);
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// The blur reads two taps between texels on each side: one bilinear fetch
// 1.33 texels out weighs two texels.
constexpr const char* kBlurVertex = R"(SHADER_RAW
layout(location = 0) in vec2 aPosition;
uniform vec2 texelSize;
out vec2 vUv;
out vec2 vL;
out vec2 vR;
void main() {
    vUv = aPosition * 0.5 + 0.5;
    vL = vUv - texelSize * 1.33333333;
    vR = vUv + texelSize * 1.33333333;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

std::string Declaration(const FluidUniformInfo& u) {
    const std::string name(u.name);
    switch (u.type) {
    case FluidUniformType::Float: return "uniform float " + name + ";\n";
    case FluidUniformType::Vec2: return "uniform vec2 " + name + ";\n";
    case FluidUniformType::Vec3: return "uniform vec3 " + name + ";\n";
    case FluidUniformType::Sampler:
        // A negative unit means no fixed binding, so the sampler reads unit 0 until it is set.
        if (u.unit < 0) return "uniform sampler2D " + name + ";\n";
        return "layout(binding = " + std::to_string(u.unit) + ") uniform sampler2D " + name + ";\n";
    case FluidUniformType::None: break;
    }
    return {};
}

std::string FragmentSource(const FluidProgramInfo& info) {
    std::string text = "SHADER_RAW\nin vec2 vUv;\nin vec2 vL;\nin vec2 vR;\n";
    // The blur vertex stage has no vT and vB outputs, so they are declared only for programs on
    // the base stage.
    if (!info.blurVertex) text += "in vec2 vT;\nin vec2 vB;\n";
    text += "out vec4 fragColor;\n";
    for (const FluidUniformInfo& u : info.uniforms) text += Declaration(u);
    return text + info.math;
}

// The stage texts live as long as the programs point at them.
const std::array<std::string, FluidProgram_Count>& FragmentSources() {
    static const std::array<std::string, FluidProgram_Count> sources = [] {
        std::array<std::string, FluidProgram_Count> texts;
        for (int p = 0; p < FluidProgram_Count; ++p) texts[static_cast<size_t>(p)] = FragmentSource(kFluidPrograms[p]);
        return texts;
    }();
    return sources;
}

int users = 0; // displays between Retain and Drop

void Build(int program) {
    shShader2D& shader = FluidPrograms::Get(program);
    const FluidProgramInfo& info = kFluidPrograms[program];
    // A stage that already has its text keeps it.
    if (!shader.GetStage(SHADER_ID_Vertex).source)
        shader.SetStageSource(SHADER_ID_Vertex, FluidPrograms::GetVertexSource(info.blurVertex),
                              info.blurVertex ? FluidPrograms::kBlurVertexName : FluidPrograms::kBaseVertexName);
    if (!shader.GetStage(SHADER_ID_Fragment).source)
        shader.SetStageSource(SHADER_ID_Fragment, FluidPrograms::GetFragmentSource(program).c_str(), info.fragmentName);
    shader.Init();
}

} // namespace

std::array<shShader2D, FluidProgram_Count>& FluidPrograms::GetAll() {
    static std::array<shShader2D, FluidProgram_Count> programs;
    return programs;
}

// One program can answer for all sixteen because Retain builds them and Release frees them
// together.
bool FluidPrograms::IsBuilt() { return Get(FluidProgram_Blur).GetProgram() != 0; }

void FluidPrograms::Retain() {
    // Counted before the early return, so a display that finds the programs built still holds
    // them.
    ++users;
    if (IsBuilt()) return;
    // The copy and clear programs first, as the display has always built them.
    static constexpr int kOrder[FluidProgram_Count] = {1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int program : kOrder) Build(program);
}

void FluidPrograms::Drop() {
    // Without this the count would reach -1, the next Retain would bring it only to 0, and the
    // matching Drop would release nothing.
    if (users <= 0) return; // Release took them already
    if (--users == 0) Release();
}

int FluidPrograms::GetUserCount() { return users; }

void FluidPrograms::Release() {
    for (shShader2D& program : GetAll()) program.Release();
    users = 0;
}

const std::string& FluidPrograms::GetFragmentSource(int program) {
    return FragmentSources()[static_cast<size_t>(program)];
}

const char* FluidPrograms::GetVertexSource(bool blur) { return blur ? kBlurVertex : kBaseVertex; }
