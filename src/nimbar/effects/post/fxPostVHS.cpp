/*
 * Draws a chain of tape faults over the picture, each one guarded by a compile-time constant in
 * the shader. Before a pass, the amounts are compared with a threshold and the outcome is written
 * as constants, so the program holds just the treatments in use; then the copy, the noise picture
 * and the uniforms are set up for the draw. The switch enum, the table of constant names and the
 * list of amounts in WriteSwitches share one order. The noise picture is a single object used by
 * all the programs.
 */
#include "nimbar/effects/post/fxPostVHS.h"

#include "nimbar/effects/post/fxDemoGlobalParams.h"

#include <string>

namespace {

// The treatments in the order the tape wears the picture; each runs only
// when its switch is 1. y counts from the top inside the region.
constexpr const char* kUniforms = R"(SHADER_HEADER
in vec2 fragCoord;
out vec4 FragColor;
uniform sampler2D iChannel0;
uniform sampler2D iChannel1;
uniform vec4 iRegionUV;
uniform float SCREEN_DISTORTION;
uniform float VIGNETTE;
uniform float VIGNETTE_APERTURE;
uniform float VIGNETTE_OSCILLATION;
uniform float MONOCHROME;
uniform vec4 MONOCHROME_COLOR;
uniform float NOISE;
uniform float NOISE_SCALE;
uniform float HBL_LINES;
uniform float HBL_LINES_HEIGHT;
uniform float HBL_LINES_SPEED;
uniform float JUMP_VERTICAL;
uniform float JUMP_VERTICAL_FREQ;
uniform float JUMP_HORIZONTAL;
uniform float JUMP_HORIZONTAL_FREQ;
uniform float WHITE_LINES;
uniform float WHITE_LINES_START;
uniform float WHITE_LINES_END;
uniform float WHITE_LINES_HEIGHT;
uniform float NOISE_LINES;
uniform float NOISE_LINES_FREQ;
uniform float WOBBLE;
uniform float WOBBLE_BAND;
)";

// Distort and Jump move uv, so they run before the picture is sampled; Wobble samples afresh and
// replaces the colour, so it runs before the treatments that add to it. Distort grows towards the
// corners: at amount 0.2 a corner offset of 0.5 becomes about 0.516, while the middle axes stay
// put. NoiseLines at frequency 1 has period 45 and lights the rows whose remainder by 46 is 45.
// The clamp before Monochrome keeps the luminance from exceeding 1, so a white tint takes the
// scaling branch and does not divide by 1 - iF = 0.
constexpr const char* kTreatments = R"(
const float PI = 3.14159265;
const vec4 LUMINANCE = vec4(0.2126, 0.7152, 0.0722, 0.0);

float Rand(float a, float b) { return fract(sin(a * 12.9898 + b * 78.233) * 43758.5453); }

float OnOff(float a, float b, float f) { return sin(iTime + a * cos(iTime * b)) >= 1.0 - f * 0.99 ? 1.0 : 0.0; }

vec4 Sample(vec2 q) { return texture(iChannel0, vec2(q.x * iRegionUV.z + iRegionUV.x, 1.0 - (q.y * iRegionUV.w + iRegionUV.y))); }

float NoiseAt(vec2 p) { return texture(iChannel1, vec2(1.0, 2.0 * cos(iTime)) * iTime * 8.0 + p).r; }

float Ramp(float y, float s, float e) { return s <= y && y < e ? 1.0 - (y - s) / (e - s) : 0.0; }

vec2 Distort(vec2 uv) {
    vec2 d = uv - 0.5;
    d += d * SCREEN_DISTORTION * 10.0 * abs(d.x * d.x * d.x * d.y * d.y * d.y);
    return d + 0.5;
}

vec2 Jump(vec2 uv) {
    float band = uv.y - mod(iTime / 4.0, 1.0);
    float window = 1.0 / (1.0 + 20.0 * band * band);
    uv.x += JUMP_HORIZONTAL * sin(uv.y * 10.0 + iTime) / 50.0 * OnOff(4.0, 4.0, JUMP_HORIZONTAL_FREQ) *
            (1.0 + cos(iTime * 80.0)) * window;
    float shift = 0.4 * OnOff(2.0, 3.0, JUMP_VERTICAL_FREQ) *
                  (sin(iTime) * sin(iTime * 20.0) + 0.5 + 0.1 * sin(iTime * 200.0) * cos(iTime));
    uv.y = mod(uv.y + JUMP_VERTICAL * shift, 1.0);
    return uv;
}

vec4 Wobble(vec2 uv) {
    float w = 0.01 * WOBBLE * Rand(iTime, fragCoord.y);
    float tv = tan(0.15 * iTime + uv.y * PI * 0.67);
    float band = WOBBLE_BAND * w * min(0.0, tv);
    vec4 c1 = Sample(uv + vec2(w + band, 0.0));
    vec4 c2 = Sample((uv + vec2(1.5 * w + 1.3 * band, 0.0)) * (1.0 + WOBBLE * 0.005));
    vec4 colour = vec4(c2.r, c2.g, mix(c1.b, pow(c1.b, 0.67), WOBBLE), 1.0);
    colour.rgb = (colour.rgb + Sample(uv + vec2(band, 0.0)).rgb) * 0.5;
    return colour;
}

vec3 NoiseLines(vec3 rgb) {
    float period = 450.0 / (1.0 + NOISE_LINES_FREQ * 9.0);
    float r = Rand(iTime, fragCoord.y);
    float on = floor(float(int(fragCoord.y + iTime * r * 1000.0) % int(period + 1.0)) / period);
    float s = pow(texture(iChannel1, mod(fragCoord + iTime, 256.0) / iResolution).r, 7.0);
    return min(vec3(1.0), rgb + NOISE_LINES * s * on);
}

float WhiteLines(vec2 uv) {
    float y = mod(uv.y * 4.0 + iTime / 2.0 + sin(iTime + sin(iTime * 0.63)), WHITE_LINES_HEIGHT);
    float n = NoiseAt(uv * vec2(0.5, 1.0) + vec2(1.0, 3.0));
    return WHITE_LINES * Ramp(y, WHITE_LINES_START, WHITE_LINES_END) * n * n;
}

float Banding(vec2 uv) {
    float h = mix(1.0, 30.0, HBL_LINES_HEIGHT);
    return mix(1.0, (h + mod(uv.y * 30.0 + iTime * HBL_LINES_SPEED, 4.0)) / (h + 1.0), HBL_LINES);
}

float Vignette(vec2 uv) {
    float a = VIGNETTE_APERTURE + VIGNETTE_OSCILLATION * sin(iTime + 5.0 * cos(iTime * 5.0));
    vec2 d = uv - 0.5;
    return VIGNETTE * (1.0 - (1.0 - a * d.y * d.y) * (1.0 - a * d.x * d.x));
}

// Towards the monochrome colour at the pixel's luminance: darker pixels
// scale it, brighter ones mix it towards white. A black colour has no
// luminance to scale by: the target is black, its limit.
vec3 Monochrome(vec4 colour) {
    float ii = dot(colour, LUMINANCE);
    float iF = dot(MONOCHROME_COLOR, LUMINANCE);
    vec4 target = iF <= 0.0    ? vec4(0.0)
                  : ii <= iF ? MONOCHROME_COLOR * ii / iF
                             : mix(MONOCHROME_COLOR, vec4(1.0), (ii - iF) / (1.0 - iF));
    return colour.rgb + MONOCHROME * (target - colour).rgb;
}

void main() {
    vec2 uv0 = fragCoord / iResolution;
    vec2 uv;
    if (!RegionUV(uv0, uv)) {
        FragColor = texture(iChannel0, uv0);
        return;
    }
    if (ENABLE_SCREEN_DISTORTION == 1) uv = Distort(uv);
    if (ENABLE_JUMPS == 1) uv = Jump(uv);
    vec4 colour = Sample(uv);
    if (ENABLE_WOBBLE == 1) colour = Wobble(uv);
    if (ENABLE_NOISE_LINES == 1) colour.rgb = NoiseLines(colour.rgb);
    if (ENABLE_WHITE_LINES == 1) colour += WhiteLines(uv);
    if (ENABLE_HBL_LINES == 1) colour *= Banding(uv);
    if (ENABLE_NOISE == 1) colour.rgb += 0.5 * NOISE * (NoiseAt(uv * NOISE_SCALE) - 0.5);
    if (ENABLE_VIGNETTE == 1) colour.rgb -= Vignette(uv);
    colour = clamp(colour, 0.0, 1.0);
    if (ENABLE_MONOCHROME == 1) colour.rgb = Monochrome(colour);
    FragColor = colour;
}
)";

const char* FragmentText() {
    // One text serves all switch combinations, since the ENABLE_ constants are set separately
    // through SetConstInt. The region text stands before kTreatments, whose main calls RegionUV.
    static const std::string text = std::string(kUniforms) + kPostRegionGlsl + kTreatments;
    return text.c_str();
}

// The comparison is strict, so an amount equal to the threshold counts as off, as do negative
// amounts and NaN.
bool On(float amount) { return amount > shPostVHS::kSwitchOffAtOrBelow; }

} // namespace

// Indexed by PostVHSSwitch, and each name must be spelled as in kTreatments. A new switch needs
// its entry at the same position here, in the enum and in WriteSwitches, or an amount would turn a
// different treatment on and off.
const char* const shPostVHS::kSwitchNames[PostVHSSwitch_Count] = {
    "ENABLE_SCREEN_DISTORTION", "ENABLE_VIGNETTE",    "ENABLE_MONOCHROME",  "ENABLE_NOISE", "ENABLE_HBL_LINES",
    "ENABLE_JUMPS",             "ENABLE_WHITE_LINES", "ENABLE_NOISE_LINES", "ENABLE_WOBBLE"};

PostVHSNoise& PostVHSNoise::Get() {
    // Built on the first call and not deleted, so no destructor runs at process exit, when the GL
    // context may already be gone.
    static PostVHSNoise* noise = new PostVHSNoise;
    return *noise;
}

shPostVHS::shPostVHS()
    : shPostRegionProgram({"shPostVHS_vert_glsl", kPixelVertexText, "shPostVHS_frag_glsl", FragmentText()}) {}

void shPostVHS::Init() {
    PostVHSNoise::Get().LoadOnce();
    shPostRegionProgram::Init();
}

bool shPostVHS::WriteSwitches() {
    // Listed in enum order. The two jump amounts share a switch because Jump() handles both
    // directions, and an amount of 0 adds no shift in its own. With the default amounts everything
    // is on except Monochrome, whose amount is 0.
    const std::array<bool, PostVHSSwitch_Count> on = {
        On(screenDistortion.value), On(vignette.value),   On(monochrome.value),
        On(noiseAmount.value),      On(hblLines.value),   On(jumpHorizontal.value) || On(jumpVertical.value),
        On(whiteLines.value),       On(noiseLines.value), On(wobble.value)};
    bool changed = false;
    for (int i = 0; i < PostVHSSwitch_Count; ++i) {
        switches[static_cast<size_t>(i)] = on[static_cast<size_t>(i)] ? 1 : 0;
        // The |= evaluates its right side each time, so all the constants are written even after a
        // change was found. A short-circuiting || would stop writing at the first change.
        changed |= SetConstInt(kSwitchNames[i], switches[static_cast<size_t>(i)]);
    }
    return changed;
}

void shPostVHS::Begin() {
    // Comes first so that the steps below work on the program built for this frame's amounts.
    // Uniform values do not survive a relink, so a rebuild after the upload would draw with zeros.
    WriteSwitches();
    BeginWithCopy();
    // noise.value serves both as the texture unit bound here and as the number uploaded to
    // iChannel1, which keeps the sampler and the binding in step.
    BindExtraTexture(noise.value, PostVHSNoise::Get().texture.GetGLTexture(nullptr, true));
    region.Reset();
    const fxDemoGlobalParams* globals = fxDemoGlobalParams::GetCurrent();
    // Overwrites whatever the uniform held, which is why the colour has no row among the
    // attributes. Without global parameters the tint is white, and Monochrome then gives plain
    // grey: a luminance of 0.3 becomes grey 0.3. It has to be set before the upload below.
    monochromeColor.value = globals ? globals->MonochromeColor : glm::vec4(1.0f);
    UploadUniforms();
}

void fxPostVHS::DeclareRecord(FxClassInfo& info) { DeclarePostRecord(info); }

void fxPostVHS::DeclareOwnAttributes(FxClassInfo& info, const fxPostVHS& sample) {
    // Holds a reference to the uniform rather than a copy, because AddAttributeAt is to be given
    // the value inside the sample itself.
    struct Row {
        const char* name;
        const StoredUniform<float>& uniform;
        float min, max;
    };
    const shPostVHS& p = sample.program;
    // The ">>" rows are the amounts that WriteSwitches compares; the indented rows only shape a
    // treatment and do not cause a rebuild. The white stripe's position is taken modulo
    // WhiteLinesHeight, so a height of 0.15 with a start of 0.2 shows no stripe, and neither does
    // an end at or below the start.
    const Row rows[] = {{">>ScreenDistortion", p.screenDistortion, 0.0f, 1.0f},
                        {">>Vignette", p.vignette, 0.0f, 1.0f},
                        {"  VignetteAperture", p.vignetteAperture, 0.0f, 10.0f},
                        {"  VignetteOscillation", p.vignetteOscillation, 0.0f, 10.0f},
                        {">>Noise", p.noiseAmount, 0.0f, 1.0f},
                        {"  NoiseScale", p.noiseScale, 0.0f, 10.0f},
                        {">>HblLines", p.hblLines, 0.0f, 1.0f},
                        {"  HblLinesHeight", p.hblLinesHeight, 0.0f, 1.0f},
                        {"  HblLinesSpeed", p.hblLinesSpeed, -10.0f, 10.0f},
                        {">>JumpsV", p.jumpVertical, 0.0f, 1.0f},
                        {"  JumpsFreqV", p.jumpVerticalFreq, 0.0f, 1.0f},
                        {">>JumpsH", p.jumpHorizontal, 0.0f, 1.0f},
                        {"  JumpsFreqH", p.jumpHorizontalFreq, 0.0f, 1.0f},
                        {">>WhiteLines", p.whiteLines, 0.0f, 1.0f},
                        {"  WhiteLinesStart", p.whiteLinesStart, 0.0f, 2.0f},
                        {"  WhiteLinesEnd", p.whiteLinesEnd, 0.0f, 2.0f},
                        {"  WhiteLinesHeight", p.whiteLinesHeight, 0.0f, 2.0f},
                        {">>NoiseLines", p.noiseLines, 0.0f, 1.0f},
                        {"  NoiseLinesFreq", p.noiseLinesFreq, 0.0f, 1.0f},
                        {">>Wobble", p.wobble, 0.0f, 1.0f},
                        {"  WobbleBand", p.wobbleBand, 0.0f, 1.0f},
                        {">>Monochrome", p.monochrome, 0.0f, 1.0f}};
    for (const Row& row : rows)
        info.AddAttributeAt(FxAttributeType::Float, row.name, sample, row.uniform.value)->SetRange(row.min, row.max);
}

// The shader does change alpha on its way (Wobble sets it to 1, the white lines add to all four
// channels), so PostAlpha_Keep is needed to leave the buffer's own alpha as it was.
void fxPostVHS::OnUpdate() { DrawPostPass(program, PostAlpha_Keep); }
