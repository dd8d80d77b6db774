/*
 * Adds a lens flare to the default buffer's picture. Each frame OnUpdate halves the screen's
 * picture down a chain of targets, makes the flare from the smallest one, blurs it back up through
 * the same chain and lets Composite add the result to the screen. DrawPass does one such step from
 * a source into a target. The targets are made in OnStartDemo and re-made by OnUpdate when its
 * checks see a change; TargetsReady has to hold before anything is drawn. The chain's pictures are
 * used twice per frame, first for the way down and then overwritten on the way up, so the order of
 * the passes matters.
 */
#include "nimbar/effects/post/fxLensflare.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/builtin/BuiltinShaders.h"

#include <algorithm>
#include <string>

namespace {

// A 2 x 2 box filter, texels fetched unfiltered.
constexpr const char* kDownscalerText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D sFramebuffer;
uniform vec2 vResolution;
void main() {
    ivec2 p = ivec2(TexCoords * vResolution) * 2;
    vec3 sum = texelFetch(sFramebuffer, p, 0).rgb + texelFetch(sFramebuffer, p + ivec2(1, 0), 0).rgb +
               texelFetch(sFramebuffer, p + ivec2(0, 1), 0).rgb + texelFetch(sFramebuffer, p + ivec2(1, 1), 0).rgb;
    FragColor = vec4(0.25 * sum, 1.0);
}
)";

// Tap i of a pixel reads the point mirrored through the centre, moved
// towards the centre by i tap steps and then by the halo radius, weighted by
// a ring around the centre; each colour channel is read a little apart along
// the tap direction (the fringe). At the centre itself a direction has no
// length: it stays zero, so the tap neither moves nor fringes.
constexpr const char* kLensflareText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D sFramebuffer;
uniform float fTreshold;
uniform float fScale;
uniform int iTaps;
uniform float fTapsDist;
uniform float fHaloAspect;
uniform float fHaloRadius;
uniform float fHaloThickness;
uniform float fChromaDist;

const int kMaxTaps = 64;

vec2 Direction(vec2 v) {
    float l = length(v);
    return l > 0.0 ? v / l : vec2(0.0);
}

void main() {
    vec2 uv = vec2(1.0) - TexCoords;
    vec2 tapStep = (vec2(0.5) - uv) * fTapsDist;
    vec2 texel = 1.0 / vec2(textureSize(sFramebuffer, 0));
    vec2 fringe = Direction(tapStep);
    vec3 offsets = vec3(-texel.x * fChromaDist, 0.0, texel.x * fChromaDist);
    float aspect = max(fHaloAspect, 1e-6);
    vec3 sum = vec3(0.0);
    int taps = min(iTaps, kMaxTaps);
    for (int i = 0; i < taps; ++i) {
        vec2 q = fract(uv + tapStep * float(i));
        vec2 h = vec2(0.5) - q;
        h.x /= aspect;
        h = Direction(h);
        h.x *= aspect;
        vec2 ring = (q - vec2(0.5, 0.0)) / vec2(aspect, 1.0) + vec2(0.5, 0.0);
        float t = min(abs(distance(ring, vec2(0.5)) - fHaloRadius) / max(fHaloThickness, 1e-6), 1.0);
        float weight = 1.0 - t * t * (3.0 - 2.0 * t);
        q += h * fHaloRadius;
        vec3 s = vec3(texture(sFramebuffer, fract(q + fringe * offsets.r)).r,
                      texture(sFramebuffer, fract(q + fringe * offsets.g)).g,
                      texture(sFramebuffer, fract(q + fringe * offsets.b)).b);
        sum += weight * max(vec3(0.0), s * fScale - fTreshold);
    }
    FragColor = vec4(sum, 1.0);
}
)";

// Nine filtered taps across and nine down, weights summing to 0.98.
constexpr const char* kUpscalerText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D sFramebuffer;
uniform vec2 vResolution;
const float kWeights[9] = float[](0.05, 0.09, 0.12, 0.15, 0.16, 0.15, 0.12, 0.09, 0.05);
void main() {
    vec2 texel = 1.0 / vec2(textureSize(sFramebuffer, 0));
    vec3 across = vec3(0.0), down = vec3(0.0);
    for (int k = 0; k < 9; ++k) {
        float d = float(k - 4);
        across += kWeights[k] * texture(sFramebuffer, TexCoords + vec2(d * texel.x, 0.0)).rgb;
        down += kWeights[k] * texture(sFramebuffer, TexCoords + vec2(0.0, d * texel.y)).rgb;
    }
    FragColor = vec4(0.5 * (across + down), 1.0);
}
)";

const glm::vec2 kWholeScale{1.0f, 1.0f};

glm::vec2 SizeOf(const Framebuffer& target) {
    return {static_cast<float>(target.GetWidth()), static_cast<float>(target.GetHeight())};
}

// Each shift halves and rounds down: a height of 1080 gives 540, 270, 135 and 67. A small side can
// reach 0, as 8 does after four shifts, and Resize then leaves no target.
glm::ivec2 Halved(int width, int height, int times) { return {width >> times, height >> times}; }

// A side of 0 leaves no target, also none of an earlier, larger size.
void Resize(Framebuffer& target, const std::string& name, glm::ivec2 size) {
    if (size.x > 0 && size.y > 0)
        target.Create(name, size.x, size.y, fxLensflare::kTargetFlags);
    else
        target.Destroy();
}

} // namespace

// Pixel x of the target averages source texels 2x and 2x + 1 in each direction: pixel 10 reads 20
// and 21. That relies on `resolution` being the size of the target, not of the source.
shDownscaler::shDownscaler()
    : shPostProgram({"shDownscaler_vert_glsl", kTexCoordsVertexText, "shDownscaler_frag_glsl", kDownscalerText}) {}

// For TexCoords (0.75, 0.5) and a tap distance of 0.5, the taps start at the mirrored (0.25, 0.5)
// and go on to x 0.375 and 0.5. A tap on the halo radius weighs 1, falling to 0 one thickness
// away; half a thickness off it weighs 0.5. The threshold is subtracted after scaling, so with
// scale 1 and threshold 0.5 a channel of 0.8 adds 0.3 and one of 0.4 adds nothing. The lower
// bounds of 1e-6 keep an aspect or thickness of 0 from dividing by zero.
shLensflare::shLensflare()
    : shPostProgram({"shLensflare_vert_glsl", kTexCoordsVertexText, "shLensflare_frag_glsl", kLensflareText}) {}

// The taps are spaced in texels of the source, so the blur is wider on screen the smaller the
// source: one texel of a 480 wide picture spans four pixels of a 1920 wide screen. An even picture
// keeps 0.98 of its brightness per pass, about 0.96 after two.
shUpscalerBlur::shUpscalerBlur()
    : shPostProgram({"shUpscalerBlur_vert_glsl", kTexCoordsVertexText, "shUpscalerBlur_frag_glsl", kUpscalerText}) {}

int LensflareSizes::ClampDownscale(int downscale) { return std::clamp(downscale, 0, kLevels); }

// Level 0 is already half the buffer, hence the extra shift: 1920 x 1080 gives 960 x 540 at level
// 0 and 480 x 270 at level 1.
glm::ivec2 LensflareSizes::Chain(int width, int height, int level) {
    return Halved(width, height, std::clamp(level, 0, kLevels - 1) + 1);
}

// Downscale n gives the size of chain level n - 1, so the flare pass reads a picture of its own
// size; 0 keeps the full size.
glm::ivec2 LensflareSizes::Flare(int width, int height, int downscale) {
    return Halved(width, height, ClampDownscale(downscale));
}

fxLensflare::~fxLensflare() { DestroyTargets(); }

void fxLensflare::DeclareRecord(FxClassInfo& info) { DeclarePostRecord(info); }

void fxLensflare::DeclareOwnAttributes(FxClassInfo& info, const fxLensflare& sample) {
    using Type = FxAttributeType;
    const shLensflare& p = sample.flareProgram;
    info.AddAttribute(Type::Bool, "Debug", sample, &fxLensflare::Debug);
    info.AddAttribute(Type::Int, "Downscale", sample, &fxLensflare::Downscale)->SetIntRange(0, 4);
    struct Row {
        const char* name;
        // A reference, not a copy: the attribute is declared on the field inside `sample`, and a
        // copied record would lie outside it.
        const StoredUniform<float>& uniform;
        float min, max;
    };
    const Row before[] = {{"Color Treshold", p.threshold, 0.0f, 1.0f}, {"Color Scale", p.scale, 0.01f, 2.0f}};
    const Row after[] = {{"Taps Distance", p.tapsDistance, 0.01f, 0.5f},
                         {"Halo Aspect (y.x)", p.haloAspect, 0.01f, 1.0f},
                         {"Halo Radius", p.haloRadius, 0.0f, 1.0f},
                         {"Halo Thickness", p.haloThickness, 0.0f, 1.0f},
                         {"Chroma Disto", p.chromaDistortion, 0.0f, 3.0f}};
    auto add = [&](const Row& row) {
        info.AddAttributeAt(Type::Float, row.name, sample, row.uniform.value)->SetRange(row.min, row.max);
    };
    // The floats are split in two lists so that the integer "Taps" is declared between them. It
    // gets no range here; the shader stops at 64 taps, and 0 or less gives black.
    std::for_each(std::begin(before), std::end(before), add);
    info.AddAttributeAt(Type::Int, "Taps", sample, p.taps.value);
    std::for_each(std::begin(after), std::end(after), add);
}

void fxLensflare::CreateChain(int width, int height) {
    for (int level = 0; level < LensflareSizes::kLevels; ++level) {
        Resize(chain[static_cast<size_t>(level)], Name, LensflareSizes::Chain(width, height, level));
    }
}

void fxLensflare::OnStartDemo() {
    RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    // Without a default framebuffer no target is made, and TargetsReady then keeps OnUpdate from
    // drawing.
    if (!RenderBuffer::Default.framebuffer.IsCreated()) return;
    const int width = buffer.GetWidth(), height = buffer.GetHeight();
    lastSizeSum = width + height;
    Log::Get().Print("fxLensflare::OnStartDemo() --> %d %d\n", width, height);
    CreateChain(width, height);
    Resize(flare, Name, LensflareSizes::Flare(width, height, kStartDownscale));
    // What the flare target was made for, so that another Downscale re-sizes it.
    lastDownscale = kStartDownscale;
}

void fxLensflare::OnKillDemo() { DestroyTargets(); }

// Reached from both OnKillDemo and the destructor, so it can run on targets that are already
// destroyed.
void fxLensflare::DestroyTargets() {
    for (Framebuffer& target : chain) target.Destroy();
    flare.Destroy();
}

bool fxLensflare::TargetsReady(int levels) {
    // Only the levels in use are asked for: a buffer too small for the deepest level still gets
    // its flare at a lower Downscale.
    for (int level = 0; level < levels; ++level)
        if (!chain[static_cast<size_t>(level)].IsCreated()) return false;
    return flare.IsCreated() && RenderBuffer::Default.framebuffer.IsCreated();
}

template <class Program>
void fxLensflare::DrawPass(Framebuffer& target, Framebuffer& source, Program& program) {
    Framebuffer::SavedBinding& saved = target.GetSavedBinding();
    target.Bind(saved, 0, kWholeScale);
    source.EnsureTargets();
    const GLuint picture = source.GetColorTexture();
    program.texLod = kWholeScale;
    program.Begin();
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    // Bound after Begin, so that unit 0 holds the source when the quad is drawn, whatever Begin
    // left there.
    glBindTexture(GL_TEXTURE_2D, picture);
    // Blending is off because the target still holds an earlier picture, which has to be replaced
    // and not added to.
    SetPostPassState(PostAlpha_Keep);
    program.DrawQuad(DrawRectFlags_None);
    program.End();
    target.Unbind(saved);
}

// With Downscale 2 on a 1920 x 1080 buffer the picture goes from the screen to chain 0 (960 x
// 540), chain 1 (480 x 270) and the flare target (480 x 270), then back through chain 1 and chain
// 0 to the screen. With 0 both loops are skipped and the flare is made from the screen and
// composited directly.
void fxLensflare::OnUpdate() {
    SetDebugBit(*this, Debug);
    RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    const int width = buffer.GetWidth(), height = buffer.GetHeight();
    if (width + height != lastSizeSum) {
        lastSizeSum = width + height;
        Log::Get().Print("fxLensflare::OnUpdate() --> %d %d\n", width, height);
        CreateChain(width, height);
    }
    // Clamped before it is compared and used as an index: an out-of-range value stays within the
    // chain, and does not differ from lastDownscale again every frame.
    const int levels = LensflareSizes::ClampDownscale(Downscale);
    if (levels != lastDownscale) {
        lastDownscale = levels;
        Resize(flare, Name, LensflareSizes::Flare(width, height, levels));
    }
    if (!TargetsReady(levels)) return;

    Framebuffer& screen = RenderBuffer::Default.framebuffer;
    for (int i = 0; i < levels; ++i) {
        Framebuffer& target = chain[static_cast<size_t>(i)];
        // Set before DrawPass, whose Begin uploads it.
        downscaler.resolution.value = SizeOf(target);
        DrawPass(target, i == 0 ? screen : chain[static_cast<size_t>(i - 1)], downscaler);
    }
    DrawPass(flare, levels == 0 ? screen : chain[static_cast<size_t>(levels - 1)], flareProgram);
    for (int n = levels - 1; n >= 0; --n) {
        Framebuffer& target = chain[static_cast<size_t>(n)];
        upscaler.resolution.value = SizeOf(target);
        // The first step up reads the flare, each later one the level just blurred. Going from the
        // smallest level to the largest means a level is read only after it has been overwritten
        // with flare.
        DrawPass(target, n == levels - 1 ? flare : chain[static_cast<size_t>(n + 1)], upscaler);
    }
    Composite(levels == 0 ? flare : chain[0]);
}

void fxLensflare::Composite(Framebuffer& source) {
    Framebuffer& screen = RenderBuffer::Default.framebuffer;
    Framebuffer::SavedBinding saved;
    screen.Bind(saved, 0, kWholeScale);
    source.EnsureTargets();
    shCopyColor2D& copy = GetCopyColor2D();
    copy.texLod = kWholeScale;
    // The qualified call runs shShader2D's Begin itself, past any override in shCopyColor2D, since
    // the picture to draw is bound by hand below.
    copy.shShader2D::Begin();
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.GetColorTexture());
    // The screen's alpha stays as it was, in the debug view too.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Debug replaces the screen with the bare flare. Otherwise the two are summed: 0.3 on screen
    // and 0.2 of flare give 0.5, and black flare pixels change nothing.
    if (Debug) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    copy.DrawQuad(DrawRectFlags_None);
    copy.End();
    screen.Unbind(saved);
}
