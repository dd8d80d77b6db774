/*
 * Draws the ambient particles as one full-screen fragment program and feeds it the values stored
 * in the class. Init puts the stage texts in place, OnCompiled finds the uniforms of each newly
 * built program, and Begin pushes shape, clamped density, flags and the other values before a
 * draw. In the fragment stage, main places a grid per depth layer, Particle picks the colour and
 * centre of the cell's particle, Shape gives its coverage and Spot the light that falls on the
 * pixel.
 */
#include "nimbar/effects/particles/shAmbientParticles.h"

#include <algorithm>

namespace {

// Moving forward is seamless because layers hand over. As the fraction o of the camera's z goes
// from 0 to 1, layer d shrinks its grid scale and raises its fog to those of layer d - 1. When z
// passes a whole number the seed grows by one, so layer d - 1 takes over the same random offset.
// With SCALE 0.5 and DEPTH_SCALE 0.8 the layers rest at scales 2, 3.6 and 5.2. A pixel evaluates
// only its own cell: with SIZE 0.25 the centre circles at 0.5 - 0.25, so the disc just touches the
// cell's border.
constexpr const char* kFragmentText = R"(SHADER_HEADER
#ifdef VELTRIONS
uniform int SEED;
uniform float FADE;
uniform vec4 COLOR0;
uniform vec4 COLOR1;
uniform vec3 GLOBAL_MOTION;
uniform int ENABLED;
uniform float BLUR;
uniform float NOISE_MOTION;
uniform int DENSITY;
uniform float SCALE;
uniform float DEPTH_SCALE;
uniform float SIZE;
uniform float DEPTH_ALPHA;
uniform float SPOTLIGHT;
uniform vec2 LIGHT_POSXY;
uniform float LIGHT_ROTZ;
uniform float LIGHT_APERTURE;
uniform float LIGHT_FALLBACK;
uniform float LIGHT_DISTANCE;
uniform int DEBUG_GRID;
uniform int DEBUG_SPOTLIGHT;
uniform vec3 CAMERA_POSITION;
uniform vec3 CAMERA_ROTATION;
#endif
in vec2 fragCoord;
out vec4 FragColor;

vec2 Rotate(vec2 p, float a) {
    return vec2(p.x * sin(a) + p.y * cos(a), -p.x * cos(a) + p.y * sin(a));
}

// 0 below a, 1 above b, linear between; a step at a when the range is empty
// (a fallback of 0 would divide by it).
float LinearStep(float x, float a, float b) {
    return b > a ? (clamp(x, a, b) - a) / (b - a) : step(a, x);
}

// 1 inside `inner`, 0 outside `outer`, smooth between (smoothstep with its
// edges reversed, which GLSL leaves undefined); a hard edge when they meet.
float Edge(float outer, float inner, float x) {
    return inner < outer ? 1.0 - smoothstep(inner, outer, x) : float(x < outer);
}

float Hash12(vec2 p) {
    p = fract(p * vec2(451.45, 231.95));
    p += dot(p, p + 78.78);
    return fract(p.x * p.y);
}

vec2 Hash21(float x) {
    return fract(sin(x * vec2(24.0181, 52.1984)) * 5081.4972);
}

float Spot(vec2 uv) {
    vec2 v = uv - LIGHT_POSXY;
    float distance = length(v);
    vec2 direction = Rotate(vec2(0.0, -1.0), LIGHT_ROTZ);
    // At the light itself there is no direction: the angle counts as 0. A
    // cosine that rounding pushes past 1 is taken as 1.
    float angle = distance > 0.0 ? acos(clamp(dot(v / distance, direction), -1.0, 1.0)) : 0.0;
    float cone = 1.0 - LinearStep(angle, LIGHT_APERTURE, LIGHT_APERTURE + LIGHT_FALLBACK);
    float reach = LIGHT_DISTANCE > 0.0 ? 1.0 - min(1.0, distance / LIGHT_DISTANCE) : 0.0;
    return cone * reach;
}

float Shape(vec2 q) {
    float s = SIZE;
    float b = 0.999 - BLUR;
    float r = length(q);
    float ring = Edge(s, s * b, r) - Edge(0.98 * s, (0.98 * s - 0.02) * b, r);
    if (CONST_PARTICLE_SHAPE == 0) return Edge(s, s * b, r);
    if (CONST_PARTICLE_SHAPE == 1) {
        float m = max(abs(q.x), abs(q.y));
        return Edge(s, s * b, m) - Edge(0.9 * s, (0.9 * s - 0.01) * b, m);
    }
    if (CONST_PARTICLE_SHAPE == 2) return ring + Edge(0.637 * s, 0.0, length(q + LIGHT_POSXY * 0.196 * s));
    if (CONST_PARTICLE_SHAPE == 3) return Edge(s, s * b, abs(q.x) + abs(q.y));
    if (CONST_PARTICLE_SHAPE == 4) {
        float k = min(min(abs(q.x), abs(q.y)), abs(q.x) + abs(q.y)) < 0.1 * s ? r : s;
        return Edge(s, s * b, k);
    }
    if (CONST_PARTICLE_SHAPE == 5) return ring;
    return 0.0;
}

vec4 Particle(vec2 g) {
    vec2 cell = floor(g);
    float h = Hash12(cell);
    vec4 color = mix(COLOR0, COLOR1, h);
    vec2 centre = Rotate(vec2(0.0, 1.0), NOISE_MOTION * iTime * 3.0 * (h - 0.5)) * (0.5 - SIZE) + cell + 0.5;
    return Shape(centre - g) * color;
}

void main() {
    vec2 uv = (2.0 * fragCoord - iResolution.xy) / iResolution.x;
    vec3 cameraPos = CAMERA_POSITION + GLOBAL_MOTION * iTime;
    float spot = Spot(uv);
    vec4 layers = vec4(0.0);
    // SCALE 0 would make the grid infinitely fine: no particle is drawn then.
    if (ENABLED != 0 && SCALE > 0.0) {
        float lit = 1.0 - (1.0 - spot) * SPOTLIGHT;
        float s0 = 1.0 / SCALE;
        int n = DENSITY;
        float seed = floor(cameraPos.z) + float(SEED * n);
        float o = fract(cameraPos.z);
        float alpha = 1.0;
        float previousScale = 0.0;
        for (int d = 1; d <= n; ++d) {
            float target = s0 * (float(d - 1) * DEPTH_SCALE + 1.0);
            float scale = mix(target, previousScale, o);
            vec2 g = (uv + CAMERA_ROTATION.xy) * scale + cameraPos.xy + Hash21(seed + float(d)) * 10.0;
            float blend = 1.0;
            if (o != 0.0 && (d == 1 || d == n)) {
                float z = float(d) - o;
                blend = smoothstep(0.0, 1.0, z) * (1.0 - smoothstep(float(n - 1), float(n), z));
            }
            float fog = mix(alpha * DEPTH_ALPHA, alpha, o) * blend;
            layers += Particle(g) * lit * fog;
            if (DEBUG_GRID != 0 && min(fract(g).x, fract(g).y) < 0.01) layers.g += float(n + 1 - d) / float(n + 1);
            alpha *= DEPTH_ALPHA;
            previousScale = target;
        }
    }
    FragColor = layers * FADE;
    if (DEBUG_SPOTLIGHT != 0) FragColor.r = spot;
}
)";

} // namespace

// A stage that already has a source keeps it, so a text set before Init wins over the embedded
// one. Both stages are filled before the base Init runs, which works on them.
void shAmbientParticles::Init() {
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kPixelVertexText, kVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    shShader2D::Init();
}

void shAmbientParticles::OnCompiled() {
    shShader2D::OnCompiled();
    // Uniform locations belong to one linked program, so they are looked up again after each
    // build, including the one a changed shape causes.
    VisitUniforms([this](auto& uniform) { uniform.LookUp(program); });
}

void shAmbientParticles::Begin() {
    // The shape is a constant of the program text, not a uniform, so it has to be set before the
    // base Begin, which builds the program when needed.
    SetConstInt("CONST_PARTICLE_SHAPE", shape);
    shShader2D::Begin();
    // The clamped count goes into a separate record and `density` keeps what was asked: 35 is sent
    // as 20, and -3 as 0, with which the layer loop does not run.
    densitySent.value = std::clamp(density, 0, kMaxDensity);
    debugGridSent.value = debugGrid ? 1 : 0;
    debugSpotlightSent.value = debugSpotlight ? 1 : 0;
    // Uploaded last, when a rebuild inside the base Begin has already refreshed the locations, so
    // a new program gets its values too.
    VisitUniforms([](const auto& uniform) { uniform.Upload(); });
}
