/*
 * Smears the masked parts of the picture along lines through a centre, in one pass over a copy of
 * the buffer. At start the effect links to a named centre effect; at each update it projects that
 * effect's position straight into the program's centre uniform, the same value the "CenterUV"
 * attribute edits, and then draws. The sample count takes a separate route from the other
 * uniforms, because it is limited on upload while the stored value stays as it was.
 */
#include "nimbar/effects/post/fxPostGodRay.h"

#include "nimbar/core/rvTransform.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/render/buffer/RenderBuffer.h"

#include <algorithm>
#include <cmath>

namespace {

// CENTERUV -1..1 maps to texture 0..1, so d points from the centre to the pixel. With 16
// iterations and density 0.3, a pixel 0.8 away steps 0.015 at a time and ends 0.24 closer. The
// weights are not normalised: weight 1 and decay 0.95 add up to about 11.2 over 16 samples, so
// more iterations also mean a brighter picture.
constexpr const char* kFragmentText = R"(SHADER_RAW
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D TEX0;
uniform int ITERATIONS;
uniform float WEIGHT;
uniform float LIGHTING;
uniform float DENSITY;
uniform float DECAY;
uniform float EXPOSURE;
uniform vec2 CENTERUV;
uniform vec4 MASKCOLMIN;
uniform vec4 MASKCOLMAX;
uniform bool MASKDEBUG;
uniform float TIMESYSTEM;

// A channel whose minimum is not below its maximum is not tested.
bool InRange(vec4 c) {
    for (int i = 0; i < 4; ++i)
        if (MASKCOLMIN[i] < MASKCOLMAX[i] && (c[i] < MASKCOLMIN[i] || c[i] > MASKCOLMAX[i])) return false;
    return true;
}

void main() {
    vec2 p = TexCoords;
    vec2 d = p - 0.5 - CENTERUV * 0.5;
    vec2 stepToCenter = d * DENSITY / float(ITERATIONS);
    vec4 col = texture(TEX0, p);
    if (MASKDEBUG) {
        FragColor = vec4(InRange(col) ? 1.0 : 0.0, smoothstep(0.1, 0.0, length(d)), 0.0, col.a);
        return;
    }
    col *= EXPOSURE;
    float w = WEIGHT;
    vec2 q = p;
    for (int i = 0; i < ITERATIONS; ++i) {
        q -= stepToCenter;
        vec4 c = texture(TEX0, q);
        if (InRange(c)) col += c * w;
        w *= DECAY;
    }
    // The spotlight turns negative far from a centre outside the picture: cut at 0.
    col *= max(1.0 - dot(d, d) * LIGHTING, 0.0);
    FragColor = col;
}
)";

constexpr float kSmallestClipW = 1e-6f;

} // namespace

shPostGodRay::shPostGodRay()
    : shPostProgram({"shPostGodRay_vert_glsl", kTexCoordsVertexText, "shPostGodRay_frag_glsl", kFragmentText}) {}

// The shader divides by this number, so the lower limit also prevents a division by zero. A stored
// 0 is uploaded as 1 and a stored 100 as 32, while iterations.value itself is not changed.
int shPostGodRay::GetUploadedIterations() const { return std::clamp(iterations.value, kMinIterations, kMaxIterations); }

void shPostGodRay::OnCompiled() {
    shPostProgram::OnCompiled();
    // ITERATIONS is left out of Uniforms(), so its location is looked up here after each compile.
    // It is -1 without a program or when the shader has no such active uniform, and the uploads
    // are then skipped. glUniform1i writes to the program in use, so this one has to be bound at
    // that point.
    iterations.location = program ? glGetUniformLocation(program, iterations.name) : -1;
    if (iterations.location >= 0) glUniform1i(iterations.location, GetUploadedIterations());
}

void shPostGodRay::Begin() {
    BeginWithCopy();
    // Set before UploadUniforms, which sends it along with the rest.
    timeSystem.value = static_cast<float>(RenderState::clock.totalTime);
    UploadUniforms();
    // UploadUniforms does not cover this one. It is sent again at each Begin because the stored
    // count may have changed since the last.
    if (iterations.location >= 0) glUniform1i(iterations.location, GetUploadedIterations());
    SetPostPassState(PostAlpha_Keep);
}

bool ProjectRayCenter(const glm::mat4& mvp, const glm::vec4& position, glm::vec2& center) {
    const glm::vec4 clip = mvp * position;
    // Written as a negated >= so that a NaN w is refused too. Negative w passes: x = 1 with w = -2
    // gives -0.5, the mirrored centre.
    if (!(std::abs(clip.w) >= kSmallestClipW)) return false;
    const glm::vec2 projected(clip.x / clip.w, clip.y / clip.w);
    if (!std::isfinite(projected.x) || !std::isfinite(projected.y)) return false;
    // Assigned only after both checks, so a caller can pass its live value and keep it when the
    // projection fails.
    center = projected;
    return true;
}

void fxPostGodRay::DeclareRecord(FxClassInfo& info) { DeclarePostRecord(info); }

void fxPostGodRay::DeclareOwnAttributes(FxClassInfo& info, const fxPostGodRay& sample) {
    using Type = FxAttributeType;
    const shPostGodRay& p = sample.program;
    info.AddAttributeAt(Type::Int, "Iterations", sample, p.iterations.value)->SetIntRange(1, 32);
    info.AddAttributeAt(Type::Float, "Weight", sample, p.weight.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "Exposure", sample, p.exposure.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "Density", sample, p.density.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "Decay", sample, p.decay.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "Lighting", sample, p.lighting.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Vec2, "CenterUV", sample, p.centerUV.value)->SetRange(-1.0f, 1.0f);
    // With red at 0.6 in the minimum and 1 in the maximum, only samples whose red lies between the
    // two add to the rays.
    info.AddAttributeAt(Type::Vec4, "MaskMinRGBA", sample, p.maskMin.value);
    info.AddAttributeAt(Type::Vec4, "MaskMaxRGBA", sample, p.maskMax.value);
    info.AddAttributeAt(Type::Bool, "MaskDebug", sample, p.maskDebug.value);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::String, "FxCenter", sample, &fxPostGodRay::FxCenter);
}

// Looked up at each start only: a new name takes effect at the next ReInit.
void fxPostGodRay::OnStartDemo() {
    const bool named = !FxCenter.empty() && sequence;
    // Setting null when there is no name or no timeline drops the link left by an earlier start.
    centerEffect.Set(named ? sequence->FindEffect(FxCenter.c_str(), nullptr, true) : nullptr);
}

void fxPostGodRay::OnUpdate() {
    SetDebugBit(*this, program.maskDebug.value);
    // Without a centre effect, its transform or a current buffer, "CenterUV" is used as stored.
    // matrix[3] is the translation column of the glm matrix, that is, the position. The result of
    // ProjectRayCenter can be ignored because a failure leaves the old centre in place.
    const fxBase* center = centerEffect.Get();
    // Replaces what a driver gave "CenterUV" in this frame.
    if (center && center->transform && RenderBuffer::Current)
        ProjectRayCenter(RenderBuffer::Current->camera.mvp, center->transform->matrix[3], program.centerUV.value);
    DrawPostPass(program, PostAlpha_Keep);
}
