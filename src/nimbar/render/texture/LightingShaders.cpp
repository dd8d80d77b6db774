/*
 * Holds the GLSL text of the lighting precomputation passes and hands it to the shader stages when
 * a program's Init runs. The cube passes share one vertex stage and the capture uniforms through
 * shCaptureShader; each brings its own fragment text, and the specular one adds a roughness
 * uniform. The specular and BRDF passes both sample GGX half vectors, so the sampling functions
 * are joined to their bodies at run time. Sources have to be set before the compile, and uniform
 * locations looked up after it, before a matrix or a roughness is uploaded.
 */
#include "nimbar/render/texture/LightingShaders.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kCubeMapVertexName = "shCubeMap_vert_glsl";
// The untransformed vertex position goes on as localPos, so each fragment gets the direction from
// the cube's centre through it, whichever face the view matrix looks at.
constexpr const char* kCubeMapVertex = R"(SHADER_HEADER
layout(location = 0) in vec3 aPos;
out vec3 localPos;
uniform mat4 projection;
uniform mat4 view;
void main() {
    localPos = aPos;
    gl_Position = projection * view * vec4(aPos, 1.0);
}
)";

constexpr const char* kHdrToCubeName = "shHdrToCube_frag_glsl";
// The scale is 1/(2*pi) for the longitude and 1/pi for the latitude, which brings both angles into
// -0.5..0.5 before 0.5 is added. Direction (1, 0, 0) gives angles 0 and 0, so uv (0.5, 0.5), the
// middle of the picture; straight up has asin = pi/2 and lands on v = 1.
constexpr const char* kHdrToCube = R"(SHADER_HEADER
in vec3 localPos;
out vec4 FragColor;
uniform sampler2D equirectangularMap;
const vec2 invAtan = vec2(0.1591, 0.3183);
void main() {
    vec3 v = normalize(localPos);
    vec2 uv = vec2(atan(v.z, v.x), asin(v.y)) * invAtan + 0.5;
    FragColor = vec4(texture(equirectangularMap, uv).rgb, 1.0);
}
)";

constexpr const char* kIrradianceName = "shIrradianceSampler_frag_glsl";
// Averages the hemisphere around N on a regular grid of 252 phi by 63 theta steps, 15876 fetches
// per fragment. The cosine is Lambert's weight; the sine makes up for the grid crowding near the
// pole. For a constant environment of 1 the mean of cos * sin is about 1/pi, and the factor PI
// brings the result back to about 1.
constexpr const char* kIrradiance = R"(SHADER_HEADER
in vec3 localPos;
out vec4 FragColor;
uniform samplerCube environmentMap;
const float PI = 3.14159265359;
void main() {
    vec3 N = normalize(localPos);
    vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), N));
    vec3 up = normalize(cross(N, right));
    vec3 irradiance = vec3(0.0);
    float samples = 0.0;
    const float delta = 0.025;
    for (float phi = 0.0; phi < 2.0 * PI; phi += delta) {
        for (float theta = 0.0; theta < 0.5 * PI; theta += delta) {
            vec3 tangent = vec3(sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta));
            vec3 direction = tangent.x * right + tangent.y * up + tangent.z * N;
            irradiance += texture(environmentMap, direction).rgb * cos(theta) * sin(theta);
            samples += 1.0;
        }
    }
    FragColor = vec4(PI * irradiance / samples, 1.0);
}
)";

// GGX importance sampling around N with Hammersley points, shared by the
// prefilter and the BRDF integration.
constexpr const char* kGgxSampling = R"(
const float PI = 3.14159265359;
float RadicalInverse(uint bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return float(bits) * 2.3283064365386963e-10;
}
vec2 Hammersley(uint i, uint count) { return vec2(float(i) / float(count), RadicalInverse(i)); }
vec3 ImportanceSampleGGX(vec2 Xi, vec3 N, float roughness) {
    float a = roughness * roughness;
    float phi = 2.0 * PI * Xi.x;
    float cosTheta = sqrt((1.0 - Xi.y) / (1.0 + (a * a - 1.0) * Xi.y));
    float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
    vec3 H = vec3(cos(phi) * sinTheta, sin(phi) * sinTheta, cosTheta);
    vec3 up = abs(N.z) < 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 tangent = normalize(cross(up, N));
    vec3 bitangent = cross(N, tangent);
    return normalize(tangent * H.x + bitangent * H.y + N * H.z);
}
)";

// A stage text made of the header marker, the sampling functions and `body`;
// built once, kept for the process (stages keep the pointer).
const char* WithGgxSampling(const std::string& body) {
    // Each string sits behind its own pointer, so growing the vector moves the pointers but not
    // the characters that stages already refer to.
    static std::vector<std::unique_ptr<std::string>> texts;
    // GLSL needs declarations before use, so the sampling functions and PI precede the body. Each
    // call appends another text, which is why callers keep the result in a static.
    texts.push_back(std::make_unique<std::string>(std::string("SHADER_HEADER\n") + kGgxSampling + body));
    return texts.back()->c_str();
}

constexpr const char* kSpecularName = "shSpecularSampler_frag_glsl";
// Takes the view along N, so the result depends on direction and roughness alone. Rarely hit
// directions read a coarser mip: at roughness 1 with H = N, pdf is about 0.08, a sample covers
// about 1534 texels, and the mip is 0.5 * log2(1534), about 5.3. Roughness 0 skips this, as its
// pdf would be 0/0. Sample 0 has H = N, so the weight never ends at zero. sourceFace must match
// the real face size: doubling it shifts the mip by one level.
constexpr const char* kSpecularBody = R"(
in vec3 localPos;
out vec4 FragColor;
uniform samplerCube environmentMap;
uniform float roughness;
float DistributionGGX(float NdotH, float r) {
    float a = r * r;
    float a2 = a * a;
    float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}
void main() {
    vec3 N = normalize(localPos);
    vec3 V = N;
    const uint count = 1024u;
    const float sourceFace = 512.0; // the environment's face size
    float saTexel = 4.0 * PI / (6.0 * sourceFace * sourceFace);
    vec3 color = vec3(0.0);
    float weight = 0.0;
    for (uint i = 0u; i < count; ++i) {
        vec3 H = ImportanceSampleGGX(Hammersley(i, count), N, roughness);
        vec3 L = normalize(2.0 * dot(V, H) * H - V);
        float NdotL = max(dot(N, L), 0.0);
        if (NdotL > 0.0) {
            float NdotH = max(dot(N, H), 0.0);
            float HdotV = max(dot(H, V), 0.0);
            float pdf = DistributionGGX(NdotH, roughness) * NdotH / (4.0 * HdotV) + 0.0001;
            float saSample = 1.0 / (float(count) * pdf + 0.0001);
            float mip = roughness == 0.0 ? 0.0 : 0.5 * log2(saSample / saTexel);
            color += textureLod(environmentMap, L, mip).rgb * NdotL;
            weight += NdotL;
        }
    }
    FragColor = vec4(color / weight, 1.0);
}
)";

constexpr const char* kBrdfVertexName = "shBRDFIntegration_vert_glsl";
constexpr const char* kBrdfVertex = R"(SHADER_HEADER
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aTexCoords;
out vec2 TexCoords;
void main() {
    TexCoords = aTexCoords;
    gl_Position = vec4(aPos, 1.0);
}
)";

constexpr const char* kBrdfName = "shBRDFIntegration_frag_glsl";
// A scales the base reflectance and B is added to it, so the output needs two channels. At
// roughness 0 every H equals N and G_Vis is 1; with NdotV 0.5, Fc is 0.5^5 = 0.03125, giving A =
// 0.96875 and B = 0.03125. NdotV is a divisor, so x must stay above 0.
constexpr const char* kBrdfBody = R"(
in vec2 TexCoords;
out vec2 FragColor;
float GeometrySchlickGGX(float NdotX, float roughness) {
    float k = roughness * roughness / 2.0;
    return NdotX / (NdotX * (1.0 - k) + k);
}
void main() {
    float NdotV = TexCoords.x;
    float roughness = TexCoords.y;
    vec3 V = vec3(sqrt(1.0 - NdotV * NdotV), 0.0, NdotV);
    vec3 N = vec3(0.0, 0.0, 1.0);
    const uint count = 1024u;
    float A = 0.0;
    float B = 0.0;
    for (uint i = 0u; i < count; ++i) {
        vec3 H = ImportanceSampleGGX(Hammersley(i, count), N, roughness);
        vec3 L = normalize(2.0 * dot(V, H) * H - V);
        float NdotL = max(L.z, 0.0);
        float NdotH = max(H.z, 0.0);
        float VdotH = max(dot(V, H), 0.0);
        if (NdotL > 0.0) {
            float G = GeometrySchlickGGX(NdotV, roughness) * GeometrySchlickGGX(NdotL, roughness);
            float G_Vis = G * VdotH / (NdotH * NdotV);
            float Fc = pow(1.0 - VdotH, 5.0);
            A += (1.0 - Fc) * G_Vis;
            B += Fc * G_Vis;
        }
    }
    FragColor = vec2(A, B) / float(count);
}
)";

} // namespace

void shCaptureShader::SetCapture(const glm::mat4& projection_, const glm::mat4& view_) {
    projection.value = projection_;
    projection.Upload();
    view.value = view_;
    view.Upload();
}

void shCaptureShader::InitStages(const char* fragmentText, const char* fragmentName) {
    // A stage that already has a source keeps it; the embedded text is only the fallback.
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kCubeMapVertex, kCubeMapVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, fragmentText, fragmentName);
    Compile();
}

void shCaptureShader::OnCompiled() {
    // Locations belong to one linked program, so they are looked up again after a compile.
    projection.LookUp(program);
    view.LookUp(program);
    environmentUnit.LookUp(program);
}

void shHDR2CubeMapShader::Init() { InitStages(kHdrToCube, kHdrToCubeName); }
void shIrradianceSamplerShader::Init() { InitStages(kIrradiance, kIrradianceName); }
void shSpecularSamplerShader::Init() {
    // Built on the first Init and shared by later ones, also those of other instances.
    static const char* text = WithGgxSampling(kSpecularBody);
    InitStages(text, kSpecularName);
}

void shSpecularSamplerShader::SetRoughness(float value) {
    roughness.value = value;
    roughness.Upload();
}

void shSpecularSamplerShader::OnCompiled() {
    // The base call is needed: without it the matrices and the sampler would have no locations in
    // this program.
    shCaptureShader::OnCompiled();
    roughness.LookUp(program);
}

void shBRDFIntegrationShader::Init() {
    // This pass draws plain clip-space geometry with texture coordinates and its sources declare
    // no uniforms, so it has its own vertex stage and no look-ups.
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kBrdfVertex, kBrdfVertexName);
    static const char* text = WithGgxSampling(kBrdfBody);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, text, kBrdfName);
    Compile();
}
