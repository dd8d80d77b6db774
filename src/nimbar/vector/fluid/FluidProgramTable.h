/*
 * Keeps the shader math next to a description of its inputs and turns that description into slot
 * numbers. A program's enum value is its row in the table, and the uniform counts of the rows
 * before it give its first slot. A pass asks FluidSlot for a uniform by name and gets a constant;
 * at run time FluidSlotInfo goes the other way, from slot to table entry, to learn type and
 * texture unit. Since callers use names, adding or moving a uniform renumbers the slots without
 * any change to them.
 */
#pragma once
// The fluid display's sixteen programs in one table: per program its index,
// fragment source name, uniforms with the unit of each sampler, and the
// fragment math. FluidPrograms writes each fragment stage as the generated
// declarations followed by the math, builds the programs from the table, and
// a display keeps one uniform slot per uniform row (FluidSlot).
//
// The vertex stages hand the fragment stage vUv (0..1 over the target) and
// the neighbours vL, vR, vT, vB one texelSize away (the blur's stage: vL and
// vR 1.33333333 texelSize away, and no vT, vB).
#include <array>
#include <cstdint>
#include <string_view>

// The values index kFluidPrograms directly, so they run from 0 without gaps, and a new program
// needs its row at the same position.
enum FluidProgram : int {
    // The three weights, 0.294 and twice 0.353, add up to 1, so blurring keeps the brightness.
    FluidProgram_Blur = 0,
    FluidProgram_Copy,
    // Multiplies rather than erases: a value of 0 blanks the texture, 0.8 fades it.
    FluidProgram_Clear,
    FluidProgram_BloomInit,
    FluidProgram_BloomIter,
    FluidProgram_BloomPost,
    FluidProgram_SunrayMask,
    // Takes 16 steps toward the centre, together 0.3 of the way there, each sample counting 0.95
    // times the one before. A pixel in the centre samples the same spot every time.
    FluidProgram_Sunray,
    FluidProgram_Splat, // FluidDisplay::Splat
    // Looks backward: each pixel fetches what lay upstream. A velocity of 10 with a dt of 0.1
    // reads one texel back.
    FluidProgram_Advection,
    // Beyond an edge the shader uses the pixel's own velocity negated, so flow into a wall counts
    // as divergence and the pressure pushes it back.
    FluidProgram_Divergence,
    FluidProgram_Curl,
    FluidProgram_Vorticity,
    // One Jacobi pass: the four neighbours' sum less the divergence, divided by 4. Each pass
    // carries pressure one texel further, so more passes settle wider areas.
    FluidProgram_Pressure,
    FluidProgram_GradientSub,
    // Evenly bright dye has a normal of z = 1 and stays as it is; the steepest slopes darken to
    // 0.7.
    FluidProgram_Shading,
    // Stays last: it sizes the table and ends the loops over it.
    FluidProgram_Count
};

// None marks an unused entry. The others tell SetSlot how many components of its vec4 to upload; a
// sampler's unit travels in x.
enum class FluidUniformType : uint8_t { None, Float, Vec2, Vec3, Sampler };

struct FluidUniformInfo {
    // Has to match the name used in the math, as the GLSL declaration is generated from it.
    std::string_view name;
    // The default lets a row list only the uniforms it has; the rest of the array counts as
    // unused.
    FluidUniformType type = FluidUniformType::None;
    int unit = -1; // samplers: the fixed unit; -1: set by each pass (uSource)
};

struct FluidProgramInfo {
    // Repeats the row's position so that the static_assert below can check the order.
    int index;
    const char* fragmentName;
    // Picks the vertex stage with the wider vL and vR and no vT or vB, so such math cannot use
    // those two.
    bool blurVertex;
    // Splat, Advection and Vorticity fill all five; a program with a sixth uniform needs a larger
    // array here.
    std::array<FluidUniformInfo, 5> uniforms; // the first entries; the rest type None
    const char* math; // GLSL after the declarations: main() writing fragColor
};

namespace fluid_table {
using T = FluidUniformType;
// Entries that several programs share; the 0 in two of the names is their texture unit.
constexpr FluidUniformInfo TexelSize{"texelSize", T::Vec2};
constexpr FluidUniformInfo Texture0{"uTexture", T::Sampler, 0};
constexpr FluidUniformInfo Velocity0{"uVelocity", T::Sampler, 0};
constexpr FluidUniformInfo Dt{"dt", T::Float};
} // namespace fluid_table

// The math of each pass; the vorticity keeps the velocity it writes within
// +-1000 (which on llvmpipe also turns a NaN into -1000).
inline constexpr FluidProgramInfo kFluidPrograms[FluidProgram_Count] = {
    {FluidProgram_Blur, "shFluid2d_frag_blur_glsl", true,
     {fluid_table::TexelSize, fluid_table::Texture0}, R"(
void main() {
    vec4 sum = texture(uTexture, vUv) * 0.29411764;
    sum += texture(uTexture, vL) * 0.35294117;
    sum += texture(uTexture, vR) * 0.35294117;
    fragColor = sum;
}
)"},
    {FluidProgram_Copy, "shFluid2d_frag_copy_glsl", false, {fluid_table::Texture0}, R"(
void main() { fragColor = texture(uTexture, vUv); }
)"},
    {FluidProgram_Clear, "shFluid2d_frag_clear_glsl", false,
     {fluid_table::Texture0, FluidUniformInfo{"value", FluidUniformType::Float}}, R"(
void main() { fragColor = value * texture(uTexture, vUv); }
)"},
    {FluidProgram_BloomInit, "shFluid2d_frag_bloominit_glsl", false,
     {FluidUniformInfo{"curve", FluidUniformType::Vec3}, FluidUniformInfo{"threshold", FluidUniformType::Float},
      fluid_table::Texture0},
     R"(
void main() {
    vec3 c = texture(uTexture, vUv).rgb;
    float br = max(c.r, max(c.g, c.b));
    float rq = clamp(br - curve.x, 0.0, curve.y);
    rq = curve.z * rq * rq;
    c *= max(rq, br - threshold) / max(br, 0.0001);
    fragColor = vec4(c, 0.0);
}
)"},
    {FluidProgram_BloomIter, "shFluid2d_frag_bloomiter_glsl", false, {fluid_table::TexelSize, fluid_table::Texture0}, R"(
void main() {
    vec4 sum = texture(uTexture, vL) + texture(uTexture, vR) + texture(uTexture, vT) + texture(uTexture, vB);
    fragColor = sum * 0.25;
}
)"},
    {FluidProgram_BloomPost, "shFluid2d_frag_bloompost_glsl", false,
     {fluid_table::TexelSize, fluid_table::Texture0, FluidUniformInfo{"intensity", FluidUniformType::Float}}, R"(
void main() {
    vec4 sum = texture(uTexture, vL) + texture(uTexture, vR) + texture(uTexture, vT) + texture(uTexture, vB);
    fragColor = sum * 0.25 * intensity;
}
)"},
    {FluidProgram_SunrayMask, "shFluid2d_frag_sunraymask_glsl", false, {fluid_table::Texture0}, R"(
void main() {
    vec4 c = texture(uTexture, vUv);
    float br = max(c.r, max(c.g, c.b));
    c.a = 1.0 - min(max(br * 20.0, 0.0), 0.8);
    fragColor = c;
}
)"},
    {FluidProgram_Sunray, "shFluid2d_frag_sunray_glsl", false,
     {FluidUniformInfo{"weight", FluidUniformType::Float}, FluidUniformInfo{"uColor", FluidUniformType::Sampler, 0},
      FluidUniformInfo{"uMask", FluidUniformType::Sampler, 1}},
     R"(
const int ITERATIONS = 16;
const float DENSITY = 0.3;
const float DECAY = 0.95;
const float EXPOSURE = 0.7;
void main() {
    vec2 coord = vUv;
    vec2 stepUv = (vUv - 0.5) * (1.0 / float(ITERATIONS)) * DENSITY;
    float sum = texture(uMask, vUv).r;
    float illumination = 1.0;
    for (int i = 0; i < ITERATIONS; ++i) {
        coord -= stepUv;
        sum += texture(uMask, coord).r * illumination * weight;
        illumination *= DECAY;
    }
    fragColor = vec4(texture(uColor, vUv).rgb * sum * EXPOSURE, 1.0);
}
)"},
    {FluidProgram_Splat, "shFluid2d_frag_splat_glsl", false,
     {FluidUniformInfo{"uTarget", FluidUniformType::Sampler, 0}, FluidUniformInfo{"aspectRatio", FluidUniformType::Float},
      FluidUniformInfo{"point", FluidUniformType::Vec2}, FluidUniformInfo{"color", FluidUniformType::Vec3},
      FluidUniformInfo{"radius", FluidUniformType::Float}},
     R"(
void main() {
    vec2 p = vUv - point;
    p.x *= aspectRatio;
    vec3 splat = smoothstep(1.1, 1.0, dot(p, p) / (radius * radius)) * color;
    fragColor = vec4(texture(uTarget, vUv).xyz + splat, 1.0);
}
)"},
    {FluidProgram_Advection, "shFluid2d_frag_advection_glsl", false,
     {fluid_table::TexelSize, fluid_table::Velocity0, FluidUniformInfo{"uSource", FluidUniformType::Sampler, -1},
      FluidUniformInfo{"dissipation", FluidUniformType::Float}, fluid_table::Dt},
     R"(
void main() {
    vec2 coord = vUv - dt * texture(uVelocity, vUv).xy * texelSize;
    fragColor = texture(uSource, coord) / (1.0 + dissipation * dt);
}
)"},
    {FluidProgram_Divergence, "shFluid2d_frag_divergence_glsl", false, {fluid_table::TexelSize, fluid_table::Velocity0}, R"(
void main() {
    float L = texture(uVelocity, vL).x;
    float R = texture(uVelocity, vR).x;
    float T = texture(uVelocity, vT).y;
    float B = texture(uVelocity, vB).y;
    vec2 C = texture(uVelocity, vUv).xy;
    // The walls reflect the flow.
    if (vL.x < 0.0) L = -C.x;
    if (vR.x > 1.0) R = -C.x;
    if (vT.y > 1.0) T = -C.y;
    if (vB.y < 0.0) B = -C.y;
    fragColor = vec4(0.5 * (R - L + T - B), 0.0, 0.0, 1.0);
}
)"},
    {FluidProgram_Curl, "shFluid2d_frag_curl_glsl", false, {fluid_table::TexelSize, fluid_table::Velocity0}, R"(
void main() {
    float L = texture(uVelocity, vL).y;
    float R = texture(uVelocity, vR).y;
    float T = texture(uVelocity, vT).x;
    float B = texture(uVelocity, vB).x;
    fragColor = vec4(0.5 * (R - L - T + B), 0.0, 0.0, 1.0);
}
)"},
    {FluidProgram_Vorticity, "shFluid2d_frag_vorticity_glsl", false,
     {fluid_table::TexelSize, fluid_table::Velocity0, FluidUniformInfo{"uCurl", FluidUniformType::Sampler, 1},
      FluidUniformInfo{"curl", FluidUniformType::Float}, fluid_table::Dt},
     R"(
void main() {
    float L = texture(uCurl, vL).x;
    float R = texture(uCurl, vR).x;
    float T = texture(uCurl, vT).x;
    float B = texture(uCurl, vB).x;
    float C = texture(uCurl, vUv).x;
    vec2 force = 0.5 * vec2(abs(T) - abs(B), abs(R) - abs(L));
    force /= length(force) + 0.0001;
    force *= curl * C;
    force.y *= -1.0;
    vec2 velocity = texture(uVelocity, vUv).xy + force * dt;
    fragColor = vec4(clamp(velocity, -1000.0, 1000.0), 0.0, 1.0);
}
)"},
    {FluidProgram_Pressure, "shFluid2d_frag_pressure_glsl", false,
     {fluid_table::TexelSize, FluidUniformInfo{"uDivergence", FluidUniformType::Sampler, 0},
      FluidUniformInfo{"uPressure", FluidUniformType::Sampler, 1}},
     R"(
void main() {
    float L = texture(uPressure, vL).x;
    float R = texture(uPressure, vR).x;
    float T = texture(uPressure, vT).x;
    float B = texture(uPressure, vB).x;
    float divergence = texture(uDivergence, vUv).x;
    fragColor = vec4((L + R + B + T - divergence) * 0.25, 0.0, 0.0, 1.0);
}
)"},
    {FluidProgram_GradientSub, "shFluid2d_frag_gradientsub_glsl", false,
     {fluid_table::TexelSize, FluidUniformInfo{"uPressure", FluidUniformType::Sampler, 0},
      FluidUniformInfo{"uVelocity", FluidUniformType::Sampler, 1}},
     R"(
void main() {
    float L = texture(uPressure, vL).x;
    float R = texture(uPressure, vR).x;
    float T = texture(uPressure, vT).x;
    float B = texture(uPressure, vB).x;
    vec2 velocity = texture(uVelocity, vUv).xy - vec2(R - L, T - B);
    fragColor = vec4(velocity, 0.0, 1.0);
}
)"},
    {FluidProgram_Shading, "shFluid2d_frag_shading_glsl", false, {fluid_table::TexelSize, fluid_table::Texture0}, R"(
void main() {
    vec4 c = texture(uTexture, vUv);
    float dx = length(texture(uTexture, vR).rgb) - length(texture(uTexture, vL).rgb);
    float dy = length(texture(uTexture, vT).rgb) - length(texture(uTexture, vB).rgb);
    vec3 n = normalize(vec3(dx, dy, length(texelSize)));
    c.rgb *= clamp(n.z + 0.7, 0.7, 1.0);
    fragColor = c;
}
)"},
};

// Uniforms a program has (its leading entries whose type is not None).
constexpr int FluidUniformCount(int program) {
    int n = 0;
    // Counts entries without looking at their place, so an unused one in the middle would cut off
    // the last real one. Copy gives 1, Blur 2, Splat 5.
    for (const FluidUniformInfo& u : kFluidPrograms[program].uniforms) n += u.type != FluidUniformType::None ? 1 : 0;
    return n;
}

// A display's uniform slots are the table's uniforms, program after program.
inline constexpr int kFluidSlotCount = [] {
    // Adds up to 44 for the sixteen programs, so valid slots run from 0 to 43.
    int n = 0;
    for (int p = 0; p < FluidProgram_Count; ++p) n += FluidUniformCount(p);
    return n;
}();

// The sum of the counts before the program: Blur starts at 0, Copy at 2, Clear at 3, BloomInit at
// 5.
constexpr int FluidFirstSlot(int program) {
    int first = 0;
    for (int p = 0; p < program; ++p) first += FluidUniformCount(p);
    return first;
}

// The slot of `name` in `program`; a name the table lacks does not compile.
consteval int FluidSlot(int program, std::string_view name) {
    // "value" in Clear is 3 + 1 = 4. Names need to be unique only within a program. Being
    // consteval, it takes only constant arguments, which is why passes name their program
    // outright.
    const int first = FluidFirstSlot(program);
    for (int i = 0; i < FluidUniformCount(program); ++i)
        if (kFluidPrograms[program].uniforms[static_cast<size_t>(i)].name == name) return first + i;
    // Reaching a throw ends constant evaluation, which the compiler reports as an error.
    throw "no uniform of that name in this fluid program";
}

// The table entry of slot `slot`.
constexpr const FluidUniformInfo& FluidSlotInfo(int slot) {
    // Takes off each program's count until the rest falls inside one: slot 4 less Blur's 2 and
    // Copy's 1 leaves 1, Clear's "value". The slot must lie in 0..43, as nothing here stops the
    // walk at the table's end.
    int program = 0;
    while (slot >= FluidUniformCount(program)) slot -= FluidUniformCount(program++);
    // Refers into the constant table, so the result stays valid for the whole run.
    return kFluidPrograms[program].uniforms[static_cast<size_t>(slot)];
}

// Rows and enumerators moved apart would still compile otherwise, and a pass would then get
// another program's math and slots.
static_assert([] {
    for (int p = 0; p < FluidProgram_Count; ++p)
        if (kFluidPrograms[p].index != p) return false;
    return true;
}(), "the fluid program table lists every index in order");
