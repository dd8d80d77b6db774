/*
 * Bends and tints the picture with a travelling ring computed per pixel in the fragment shader.
 * The shader is joined from three texts on first use and handed to the program's constructor. The
 * editable attributes are the program's stored uniform values themselves, so an edit or a driven
 * value goes out with the next upload. The effect builds the program at start and draws one pass
 * per update.
 */
#include "nimbar/effects/post/fxPostDistortion.h"

#include <string>

namespace {

constexpr const char* kUniforms = R"(SHADER_HEADER
in vec2 fragCoord;
out vec4 FragColor;
uniform sampler2D iChannel0;
uniform vec4 iRegionUV;
uniform vec2 POSITION;
uniform vec2 BUMP_HEIGHTS;
uniform float BUMP_RANGE_RADIUS;
uniform float BUMP_RANGE_RAMP;
uniform float BUMP_PERIOD;
uniform float BUMP_SPEED;
uniform float BUMP_ATTENUATION;
uniform float BUMP_START;
uniform float BUMP_COLOR;
uniform bool BUMP_DEBUG;
)";

// With the defaults (speed 20, period 3, start 0) a pixel at distance 1 has t = 20 * iTime - 3, so
// the ring reaches it after 0.15 s. The smoothstep fades the bump in over about the first quarter
// wave. Because sin(t) goes below 0, mix extrapolates: heights 0 and 0.4 swing from -0.4 to 0.4. A
// factor above 1 pulls the sample towards the middle of the region and magnifies. The last flip of
// y turns the region's top-down count back into the copy's.
constexpr const char* kMain = R"(
void main() {
    vec2 uv0 = fragCoord / iResolution;
    vec2 p;
    if (!RegionUV(uv0, p)) {
        FragColor = texture(iChannel0, uv0);
        return;
    }
    p = p * 2.0 - 1.0;
    float dist = length(p - POSITION);
    float t = (iTime - BUMP_START) * BUMP_SPEED - dist * BUMP_PERIOD;
    float factor = 1.0;
    float debugRed = 0.0;
    if (t > 0.0) {
        float k = pow(BUMP_RANGE_RADIUS <= 0.0 ? 1.0 : 1.0 - min(dist / BUMP_RANGE_RADIUS, 1.0), BUMP_RANGE_RAMP);
        float h = smoothstep(0.0, 1.57, t) * mix(BUMP_HEIGHTS.x, BUMP_HEIGHTS.y, sin(t));
        factor = 1.0 + h * k * exp(-0.02 * (t + dist) * BUMP_ATTENUATION);
        // Exactly 0 would send the sample to infinity.
        if (factor == 0.0) factor = 1e-6;
        p /= factor;
        if (BUMP_DEBUG) debugRed = dist <= BUMP_RANGE_RADIUS ? 1.0 : 0.0;
    }
    p = (p + 1.0) * 0.5 * iRegionUV.zw + iRegionUV.xy;
    p.y = 1.0 - p.y;
    vec4 colour = texture(iChannel0, p) + vec4(debugRed, 0.0, 0.0, 0.0);
    colour.rgb *= mix(1.0, factor, BUMP_COLOR);
    FragColor = clamp(colour, 0.0, 1.0);
}
)";

const char* FragmentText() {
    // The static string keeps the returned pointer valid after the call. The region text goes
    // before kMain because GLSL needs RegionUV declared before main calls it.
    static const std::string text = std::string(kUniforms) + kPostRegionGlsl + kMain;
    return text.c_str();
}

} // namespace

shPostDistortion::shPostDistortion()
    : shPostRegionProgram({"shPostDistortion_vert_glsl", kPixelVertexText, "shPostDistortion_frag_glsl", FragmentText()}) {}

void shPostDistortion::Begin() {
    BeginWithCopy();
    // region.uv is one of the Uniforms(), so the reset must come before the upload, or the pass
    // would start with an earlier rectangle.
    region.Reset();
    UploadUniforms();
}

void fxPostDistortion::DeclareRecord(FxClassInfo& info) { DeclarePostRecord(info); }

void fxPostDistortion::DeclareOwnAttributes(FxClassInfo& info, const fxPostDistortion& sample) {
    using Type = FxAttributeType;
    const shPostDistortion& p = sample.program;
    info.AddAttributeAt(Type::Vec2, "Position", sample, p.position.value)->SetRange(-1.0f, 1.0f);
    info.AddAttributeAt(Type::Vec2, ">.BumpHeights", sample, p.bumpHeights.value)->SetRange(0.0f, 2.0f);
    info.AddAttributeAt(Type::Float, "  BumpRangeRadius", sample, p.bumpRangeRadius.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "  BumpRangeRamp", sample, p.bumpRangeRamp.value)->SetRange(0.1f, 10.0f);
    info.AddAttributeAt(Type::Float, "  BumpPeriod", sample, p.bumpPeriod.value)->SetRange(0.0f, 10.0f);
    info.AddAttributeAt(Type::Float, "  BumpSpeed", sample, p.bumpSpeed.value)->SetRange(-10.0f, 10.0f);
    info.AddAttributeAt(Type::Float, "  BumpAttenuation", sample, p.bumpAttenuation.value)->SetRange(0.0f, 30.0f);
    // Setting this to the current clock time restarts the ring: t falls back to 0 or below
    // everywhere while the period is not negative.
    info.AddAttributeAt(Type::Float, "  BumpStart", sample, p.bumpStart.value);
    info.AddAttributeAt(Type::Float, "  BumpColor", sample, p.bumpColor.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Bool, "  BumpDebug", sample, p.bumpDebug.value);
}

void fxPostDistortion::OnStartDemo() { program.InitOnScreen(); }

void fxPostDistortion::OnUpdate() {
    SetDebugBit(*this, program.bumpDebug.value);
    // Alpha is sampled at the bent position together with the colour, so writing it keeps the two
    // aligned.
    DrawPostPass(program, PostAlpha_Write);
}
