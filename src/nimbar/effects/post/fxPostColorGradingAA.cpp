/*
 * Grades the frame through a small 3D colour table that a compute program fills and a full-screen
 * pass samples. The effect owns the table's texture and a flag saying that its contents are out of
 * date; starting makes the texture, and killing or destroying the effect frees it and raises the
 * flag again. Each update first lets the compute program refill the table if needed, then binds
 * the table with the frame copy and the noise and draws. The bake must come before the draw, which
 * reads the table in the same frame. The luma profile lives in the effect and is handed to both
 * programs, so they weigh colours alike.
 */
#include "nimbar/effects/post/fxPostColorGradingAA.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/shShader2D.h"

#include <algorithm>
#include <cmath>

namespace {

// One invocation per texel. The settings are squared keeping their sign, so
// the middle of each range moves the grade gently. acos(±1) is 0, which would
// make lift or gain infinite at the ends of their ranges and the grade
// inf - inf: it is kept at 1e-4, so the ends give the limit. A negative lift
// takes dark texels below 0, whose power is undefined: the power is taken of
// 0 there.
constexpr const char* kComputeText = R"(SHADER_RAW
layout(local_size_x = 4, local_size_y = 4, local_size_z = 4) in;
layout(rgba32f, binding = 0) writeonly uniform image3D lut;
uniform float LIFT;
uniform float GAMMA;
uniform float GAIN;
uniform float BRIGHTNESS;
uniform float CONTRAST;
uniform float SATURATION;
uniform bool INV_SATURATION;
uniform int LUMA_COLOR_PROFILE;

const float PI = 3.14159265358979;

float SignedSquare(float x) { return x * abs(x); }
float Acos(float x) { return max(acos(clamp(x, -1.0, 1.0)), 1e-4); }

void main() {
    ivec3 id = ivec3(gl_GlobalInvocationID);
    vec3 c = vec3(id) / 31.0;
    float lift = 2.0 - PI / Acos(-SignedSquare(LIFT));
    float gamma = exp(2.0 * SignedSquare(GAMMA));
    float gain = PI / Acos(SignedSquare(GAIN)) - 1.0;
    float brightness = SignedSquare(BRIGHTNESS);
    float contrast = SignedSquare(CONTRAST);
    float saturation = (SATURATION + 1.0) * (SATURATION + 1.0) * (INV_SATURATION ? -1.0 : 1.0);
    float f = 259.0 * (255.0 * contrast + 255.0) / (255.0 * (259.0 - 255.0 * contrast));
    c = pow(max(c * (gain - lift) + lift, 0.0), vec3(1.0 / gamma));
    c = clamp(f * (c - 0.5) + 0.5, 0.0, 1.0) + brightness;
    vec3 weights = LUMA_COLOR_PROFILE == 0 ? vec3(0.2126, 0.7152, 0.0722) : vec3(0.299, 0.587, 0.114);
    c = saturation * c + (1.0 - saturation) * dot(c, weights);
    imageStore(lut, id, vec4(clamp(c, 0.0, 1.0), 1.0));
}
)";

// Texel i of the table holds the grade of i / 31, so lookups are squeezed to run from 0.5 / 32 to
// 31.5 / 32. A channel of 0.5 lands midway between texels 15 and 16, and an ungraded table gives
// 0.5 back. Grading limits colours to 0..1 ahead of the tone map, since the table is clamped on
// both sides. In the table view pixel (70, 5) shows texel (6, 5) of slice 2. With "Dither Pow" 3
// the output moves in steps of 8 / 255.
constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D sFramebuffer;
uniform sampler3D sColorGradingLUT;
uniform sampler2D sBlueNoise;
uniform bool SHOW_LUT;
uniform bool FXAA_SHOW_EDGES;
uniform int LUMA_COLOR_PROFILE;
uniform int TONEMAP_PROFILE;
uniform bool APPLY_DITHER;
uniform float DITHER_POW;
uniform bool APPLY_GAMMA;
uniform bool APPLY_VIGNETTING;
uniform float VIGNETTING_POW;
uniform bool APPLY_GRADING;
uniform bool APPLY_AA;
uniform float FXAA_LUMA_THRESHOLD;
uniform float FXAA_MUL_REDUCE;
uniform float FXAA_MIN_REDUCE;
uniform int FXAA_MAX_SPAN;

float Luma(vec3 c) {
    return dot(c, LUMA_COLOR_PROFILE == 0 ? vec3(0.2126, 0.7152, 0.0722) : vec3(0.299, 0.587, 0.114));
}

vec3 Frame(vec2 p) { return texture(sFramebuffer, p).rgb; }

// Blends along the edge through a pixel when its diagonal neighbours'
// lumas differ enough; flat areas come back unchanged.
vec3 Fxaa(vec2 p, vec3 middle) {
    vec2 texel = 1.0 / iResolution;
    float lUL = Luma(Frame(p + vec2(-1.0, 1.0) * texel));
    float lUR = Luma(Frame(p + vec2(1.0, 1.0) * texel));
    float lDL = Luma(Frame(p + vec2(-1.0, -1.0) * texel));
    float lDR = Luma(Frame(p + vec2(1.0, -1.0) * texel));
    float lM = Luma(middle);
    float lMin = min(lM, min(min(lUL, lUR), min(lDL, lDR)));
    float lMax = max(lM, max(max(lUL, lUR), max(lDL, lDR)));
    if (lMax - lMin <= lMax * FXAA_LUMA_THRESHOLD) return middle;
    // Along the edge, at right angles to the luma's slope: (bottom - top, right - left).
    vec2 dir = vec2(-((lUL + lUR) - (lDR + lDL)), (lUR + lDR) - (lUL + lDL));
    float reduce = max((lUL + lUR + lDL + lDR) * 0.25 * FXAA_MUL_REDUCE, FXAA_MIN_REDUCE);
    float span = float(FXAA_MAX_SPAN);
    dir = clamp(dir / (reduce + min(abs(dir.x), abs(dir.y))), -span, span) * texel;
    vec3 two = 0.5 * (Frame(p - dir / 6.0) + Frame(p + dir / 6.0));
    vec3 four = 0.5 * two + 0.25 * (Frame(p - dir * 0.5) + Frame(p + dir * 0.5));
    float lFour = Luma(four);
    vec3 result = lFour < lMin || lFour > lMax ? two : four;
    if (FXAA_SHOW_EDGES) result.g = 1.0;
    return result;
}

// A uniform value 0..1 made triangular around 0.5.
vec3 Triangular(vec3 n) {
    return mix(sqrt(n * 0.5), 1.0 - sqrt(max(n * 0.5 - 0.25, 0.0)), step(0.5, n));
}

void main() {
    vec2 uv = TexCoords;
    vec4 source = texture(sFramebuffer, uv);
    vec3 col = APPLY_AA ? Fxaa(uv, source.rgb) : source.rgb;
    // From the first texel's centre to the last one's.
    if (APPLY_GRADING) col = texture(sColorGradingLUT, mix(vec3(0.015625), vec3(0.984375), col)).rgb;
    if (TONEMAP_PROFILE == 1) col = 1.35 * col / (1.0 + col);
    else if (TONEMAP_PROFILE == 2) col = col * (2.51 * col + 0.03) / (col * (2.43 * col + 0.59) + 0.14);
    // A float buffer may hold negative colours, whose power is undefined.
    if (APPLY_GAMMA) col = pow(max(col, 0.0), vec3(LUMA_COLOR_PROFILE == 0 ? 0.416666 : 0.454545));
    if (APPLY_VIGNETTING) col *= 0.5 + 0.5 * pow(16.0 * uv.x * uv.y * (1.0 - uv.x) * (1.0 - uv.y), VIGNETTING_POW);
    if (APPLY_DITHER) {
        vec2 seed = uv * iResolution + 1337.0 * fract(iTime);
        float levels = exp2(DITHER_POW);
        vec3 n = Triangular(texture(sBlueNoise, seed / 1024.0).rgb);
        col = levels * floor((col / levels + (2.0 * n - 0.5) / 255.0) * 255.0) / 255.0;
    }
    // The 32 slices side by side, each texel one pixel, in the bottom-left 1024 x 32 pixels.
    ivec2 pixel = ivec2(uv * iResolution);
    if (SHOW_LUT && pixel.x < 1024 && pixel.y < 32)
        col = texelFetch(sColorGradingLUT, ivec3(pixel.x % 32, pixel.y % 32, pixel.x / 32), 0).rgb;
    FragColor = vec4(col, source.a);
}
)";

// 32 / 4 = 8 groups along each axis cover every texel once. The shader text repeats both sizes as
// its local size and as the divisor 31, so they have to change together.
constexpr int kGroups = shColorGradingLUTGen::kSide / shColorGradingLUTGen::kLocalSize;
constexpr int kLargestReducePower = 24;

} // namespace

// Made on the first call and never deleted, so all passes share one picture and no destructor
// touches it at exit.
PostBlueNoise& PostBlueNoise::Get() {
    static PostBlueNoise* noise = new PostBlueNoise;
    return *noise;
}

shColorGradingLUTGen::shColorGradingLUTGen() = default;

void shColorGradingLUTGen::Init() {
    // A text that is already set is kept, so calling this again only compiles again.
    if (!GetStage(SHADER_ID_Compute).source)
        SetStageSource(SHADER_ID_Compute, kComputeText, "shColorGradingLUTGen_comp_glsl");
    Compile();
}

// Uniform locations belong to one linked program, so those of an earlier build cannot be reused.
void shColorGradingLUTGen::OnCompiled() { LookUpUniforms(Uniforms(), program); }

bool shColorGradingLUTGen::TakeChanges() {
    bool changed = false;
    // |= evaluates its right side even when a change was already found. Stopping early would leave
    // the later settings with old "last" values and cause a second, needless bake on the next
    // call.
    for (TrackedUniform<float>* setting : {&lift, &gamma, &gain, &brightness, &contrast, &saturation})
        changed |= setting->TakeChange();
    changed |= inverseSaturation.TakeChange();
    return changed;
}

// The flag belongs to the caller and carries a pending bake from other causes, such as a new
// texture or another luma profile, which the setting comparison cannot see.
bool shColorGradingLUTGen::Compute(GLuint table, int profile, bool& recompute) {
    // Asked even when the flag is already set, so that the values baked now are recorded and the
    // next frame does not bake them again.
    if (TakeChanges()) recompute = true;
    if (!recompute) return false;
    Log::Get().Print("[shColorGradingLUTGen] recalculating LUT\n");
    shShader::Begin();
    // The generator's own profile is overwritten for each bake; the effect's setting is the one
    // that counts.
    lumaProfile.value = profile;
    // Either name is 0 when it could not be made; the dispatch is then skipped, yet the request
    // still counts as handled.
    if (program && table) {
        glBindTexture(GL_TEXTURE_3D, table);
        // GL_TRUE binds all 32 slices as one layered image; with GL_FALSE the shader could reach a
        // single slice only. The format has to match the rgba32f in the shader's layout.
        glBindImageTexture(0, table, 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_RGBA32F);
        UploadUniforms(Uniforms());
        glDispatchCompute(kGroups, kGroups, kGroups);
        // The table is written by image stores and read by texture fetches.
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT);
        // Frees image unit 0, so no later image store on it can reach the table.
        glBindImageTexture(0, 0, 0, GL_TRUE, 0, GL_WRITE_ONLY, GL_RGBA32F);
        glBindTexture(GL_TEXTURE_3D, 0);
    }
    recompute = false; // a program that does not build is logged by its build, not once a frame here
    return true;
}

shPostColorGradingAA::shPostColorGradingAA()
    : shPostProgram({"shPostColorGradingAA_vert_glsl", kTexCoordsVertexText, "shPostColorGradingAA_frag_glsl", kFragmentText}) {}

void shPostColorGradingAA::Init() {
    PostBlueNoise::Get().LoadOnce();
    shPostProgram::Init();
}

// Turns an exponent into a factor: 3 gives 1/8 and 7 gives 1/128. A stored -2 counts as 0 and
// gives 1, while 40 counts as 24 and still gives a value above 0.
float shPostColorGradingAA::ReduceFactor(int power) {
    return std::ldexp(1.0f, -std::clamp(power, 0, kLargestReducePower));
}

// The values set here, including both reduce factors, are replaced on every draw, so a change made
// directly to them is lost; change the effect's settings or the two power fields instead. They
// must all be in place before the upload at the end.
void shPostColorGradingAA::BindInputs(GLuint lut, bool show, int profile) {
    BeginWithCopy();
    BindExtraTexture(table.value, lut); // on the unit's 3D target
    BindExtraTexture(blueNoise.value, PostBlueNoise::Get().texture.GetGLTexture(nullptr, true));
    showTable.value = show;
    lumaProfile.value = profile;
    mulReduce.value = ReduceFactor(mulReducePower);
    minReduce.value = ReduceFactor(minReducePower);
    UploadUniforms();
}

// After a kill the table is already 0 and this does nothing; otherwise it deletes the texture,
// which needs the GL context to be current.
fxPostColorGradingAA::~fxPostColorGradingAA() { ReleaseTable(); }

void fxPostColorGradingAA::DeclareRecord(FxClassInfo& info) { DeclarePostRecord(info); }

void fxPostColorGradingAA::DeclareOwnAttributes(FxClassInfo& info, const fxPostColorGradingAA& sample) {
    using Type = FxAttributeType;
    // List positions are the stored values. The shaders treat any profile other than 0 as Rec.601,
    // and a tone map value other than 1 or 2 as off.
    static const char* const kProfiles[] = {"Rec.709 / Rec. 2020", "Rec.601"};
    static const char* const kTonemaps[] = {"Off", "Reinhardt", "ACES"};
    const shColorGradingLUTGen& g = sample.tableProgram;
    const shPostColorGradingAA& p = sample.program;
    info.AddAttributeAt(Type::Enum, "Luma Color Profile", sample, sample.lumaProfile)
        ->SetEnumTable(kProfiles, std::size(kProfiles));
    info.AddAttributeAt(Type::Bool, "ColorGrading/Show LUT", sample, sample.showTable);
    struct GradeRow {
        const char* name;
        const TrackedUniform<float>& setting;
    };
    // With all of these at 0 the grade changes nothing: lift is 2 - 2 = 0, gain 2 - 1 = 1, and
    // gamma, contrast factor and saturation are 1. Because settings are squared, a contrast of 0.5
    // acts as 0.25 and gives a factor of about 1.66. Only the current value is declared as an
    // attribute, not the last baked one.
    for (const GradeRow& row : {GradeRow{"ColorGrading/Lift", g.lift}, GradeRow{"ColorGrading/Gamma", g.gamma},
                                GradeRow{"ColorGrading/Gain", g.gain}, GradeRow{"ColorGrading/Brightness", g.brightness},
                                GradeRow{"ColorGrading/Contrast", g.contrast},
                                GradeRow{"ColorGrading/Saturation", g.saturation}})
        info.AddAttributeAt(Type::Float, row.name, sample, row.setting.uniform.value)->SetRange(-1.0f, 1.0f);
    info.AddAttributeAt(Type::Bool, "ColorGrading/Inverse Sat", sample, g.inverseSaturation.uniform.value);
    info.AddAttributeAt(Type::Bool, "Antialiasing/Show Edges", sample, p.showEdges.value);
    info.AddAttributeAt(Type::Float, "Antialiasing/Luma Treshold", sample, p.lumaThreshold.value)->SetRange(0.0f, 1.0f);
    // This and the next setting are exponents, so a larger number means a smaller reduction and a
    // longer blur along the edge.
    info.AddAttributeAt(Type::Int, "Antialiasing/Mult Reduce", sample, p.mulReducePower)->SetIntRange(0, 8);
    info.AddAttributeAt(Type::Int, "Antialiasing/Min Reduce", sample, p.minReducePower)->SetIntRange(0, 9);
    // Limits the blur direction in texels per axis; the farthest samples sit at half of it, so 8
    // reaches 4 texels to either side.
    info.AddAttributeAt(Type::Int, "Antialiasing/Max Span", sample, p.maxSpan.value)->SetIntRange(1, 16);
    info.AddAttributeAt(Type::Enum, "Tonemap Profile", sample, p.tonemapProfile.value)
        ->SetEnumTable(kTonemaps, std::size(kTonemaps));
    info.AddAttributeAt(Type::Bool, "Apply Color Grading", sample, p.applyGrading.value);
    info.AddAttributeAt(Type::Bool, "Apply Anti-aliasing", sample, p.applyAA.value);
    info.AddAttributeAt(Type::Bool, "Apply Vignetting", sample, p.applyVignette.value);
    // At the lower end the power is close to 1 nearly everywhere, so the picture is hardly
    // darkened.
    info.AddAttributeAt(Type::Float, "Vignetting Pow", sample, p.vignettePower.value)->SetRange(0.001f, 1.0f);
    info.AddAttributeAt(Type::Bool, "Apply Gamma", sample, p.applyGamma.value);
    info.AddAttributeAt(Type::Bool, "Apply Dither", sample, p.applyDither.value);
    info.AddAttributeAt(Type::Float, "Dither Pow", sample, p.ditherPower.value)->SetRange(1.0f, 6.0f);
}

void fxPostColorGradingAA::OnStartDemo() {
    // A table that already exists is kept with its contents, so a repeated start neither leaks a
    // texture nor forces a bake.
    if (!recompute || table || !RenderBuffer::Default.framebuffer.IsCreated()) return;
    glGenTextures(1, &table);
    glBindTexture(GL_TEXTURE_3D, table);
    // Clamping matters for float buffers with colours above 1: a channel of 1.2 looks up 1.178,
    // which would wrap round to a dark 0.178 under the default repeat mode.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // Linear filtering blends between the 32 steps per channel, which would otherwise show as
    // bands. It also avoids the default mipmapped filter, as the texture has one level only.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    const int side = shColorGradingLUTGen::kSide;
    // Only storage is allocated and its contents are undefined; the flag, known to be set at this
    // point, makes the next update fill it. At 16 bytes per texel it takes 512 KiB.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, side, side, side, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_3D, 0);
}

void fxPostColorGradingAA::OnKillDemo() { ReleaseTable(); }

void fxPostColorGradingAA::ReleaseTable() {
    // Makes repeated calls harmless, as when a kill is followed by the destructor.
    if (!table) return;
    Log::Get().Print("[fxPostColorGradingAA] unload LUT\n");
    glDeleteTextures(1, &table);
    table = 0;
    // The next texture starts without contents, so it needs a bake even if no setting changes in
    // between.
    recompute = true;
}

void fxPostColorGradingAA::OnUpdate() {
    SetDebugBit(*this, showTable);
    // The profile is compared here because TakeChanges does not look at it. The starting value -1
    // matches neither profile, so the first update always counts as a change.
    if (lumaProfile != tableProfile) {
        recompute = true;
        tableProfile = lumaProfile;
    }
    tableProgram.Compute(table, lumaProfile, recompute);
    // Runs on frames without a bake too, and before the pass binds its own program.
    tableProgram.shShader::End();
    // The pass's Begin is empty, so its program, textures and uniforms have to be set up by this
    // call before the quad is drawn.
    program.BindInputs(table, showTable, lumaProfile);
    // The shader outputs the source alpha, but this state keeps the buffer's own alpha from being
    // written.
    SetPostPassState(PostAlpha_Keep);
    program.DrawQuad(DrawRectFlags_None);
    program.End();
}
