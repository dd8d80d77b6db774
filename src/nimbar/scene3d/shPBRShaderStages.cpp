/*
 * Holds the GLSL of both stages. The fragment stage builds a tangent basis, reads the material,
 * adds image-based light, sums the direct lights, then applies emission, tone mapping and gamma; a
 * debug mode can replace the result at the end. PBR_AREA_LIGHTS and PBR_SHADOWS are used but not
 * declared here, so they must be set before compiling, as shPBRShader::SpecializeForLights does.
 * The Light and matData structs must match the C++ records byte for byte under std140, because
 * those arrays are copied in raw. The sizes 24, 32 and 20 repeat constants of shPBRShader and must
 * change with them.
 */
#include "nimbar/scene3d/shPBRShaderStages.h"

namespace PbrStages {

// Normals go through the inverse transpose, which keeps them perpendicular under uneven scaling,
// so the model matrix must be invertible. Tangents lie in the surface and take the model matrix
// itself, with w = 0 to leave out its translation. For a mirror in x, normal (0,0,1) and tangent
// (1,0,0), the tangent becomes (-1,0,0) and the cross product (0,-1,0); the determinant's sign
// turns it back to (0,1,0), where the bitangent belongs. Without tangents TBN stays the identity,
// and the fragment stage derives its basis from screen-space slopes. Renaming an input also means
// changing its look-up in OnCompiled.
const char* const kVertex = R"(SHADER_HEADER
layout(location = 0) in vec3 vPos;
layout(location = 1) in vec3 vNormal;
layout(location = 2) in vec2 vTexCoords;
layout(location = 3) in vec4 vTangent;
layout(location = 4) in vec4 vColor;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 model;
uniform bool bHasTangents;
out vec3 WorldPos;
out vec3 Normal;
out vec2 TexCoords;
out vec4 VertexColor;
out mat3 TBN;
void main() {
    TexCoords = vTexCoords;
    VertexColor = vColor;
    vec4 P = model * vec4(vPos, 1.0);
    WorldPos = P.xyz / P.w;
    Normal = normalize(mat3(transpose(inverse(model))) * normalize(vNormal));
    TBN = mat3(1.0);
    if (bHasTangents) {
        vec3 T = normalize((model * vec4(normalize(vTangent.xyz), 0.0)).xyz);
        // A mirroring model turns the frame's handedness: the bitangent must keep following v.
        float handedness = determinant(mat3(model)) < 0.0 ? -1.0 : 1.0;
        vec3 B = cross(Normal, T) * vTangent.w * handedness;
        TBN = mat3(T, B, Normal);
    }
    gl_Position = projection * view * model * vec4(vPos, 1.0);
}
)";

// Guards where the shading formulas divide by zero: a tube of height 0, a
// reflection ray through a light's centre, a perfectly smooth material seen
// along its half vector. Each would turn a pixel NaN.
const char* const kFragment = R"(SHADER_HEADER
#define MAX_LIGHTS 24
#define MAT_COUNT 32
#define SHADOW_OFFSETS 20
struct Light {
    mat4 _mMatrix;
    mat4 _mMatrixSave;
    mat4 _mName;
    vec3 _vPos;
    float range;
    vec3 _vRot;
    float intensity;
    vec3 color;
    float innerConeCos;
    float outerConeCos;
    int type;
    bool bEnabled;
    bool bDirty;
    bool bGenerateShadows;
    float width;
    float height;
};
layout(std140, binding = 4) uniform LightBlock {
    Light u_Lights[MAX_LIGHTS];
};
struct matData {
    vec4 baseColorFactor;
    vec3 emissiveFactor;
    float metallicFactor;
    float roughnessFactor;
    float emissiveStrength;
    float alpha_cutoff;
    int alpha_mode;
    bool bHasAlbedoTex;
    bool bHasNormalTex;
    bool bHasMetallicTex;
    bool bHasRoughnessTex;
    bool bHasAoTex;
    bool bHasORMTex;
    bool bHasEmissiveTex;
};
layout(std140, binding = 5) uniform MaterialBlock {
    matData u_MatData[MAT_COUNT];
};

in vec3 WorldPos;
in vec3 Normal;
in vec2 TexCoords;
in vec4 VertexColor;
in mat3 TBN;
out vec4 FragColor;

uniform sampler2D albedo_tex;
uniform sampler2D normal_tex;
uniform sampler2D metallic_tex;
uniform sampler2D roughness_tex;
uniform sampler2D ao_tex;
uniform sampler2D orm_tex;
uniform sampler2D emissive_tex;
uniform samplerCube irradiance_tex;
uniform sampler2D BRDFIntegration_tex;
uniform samplerCube specular_prefilter_tex;
uniform samplerCubeArray shadowMaps;

uniform vec3 camPos;
uniform float exposure;
uniform float occlusionStrength;
uniform bool bHasIrradianceTex;
uniform bool bHasSpecularPrefilterTex;
uniform float envIntensity;
uniform int u_MipCount;
uniform int att_function;
uniform mat3 envRotation;
uniform int iMat;
uniform bool bHasTangents;
uniform bool bHasNormals;
uniform bool bHasColors;
uniform bool bUseVertexColors;
uniform bool bSoftenRoughness;
uniform bool bToggleTangents;
uniform bool bToneMapping;
uniform float fGammaPower;
uniform bool bShadows;
uniform float shadowBias;
uniform int shadowSamples;
uniform bool bSpecular;
uniform float envSpecularWeight;
uniform vec2 UvDec;
uniform int u_DebugMode;
uniform int u_LightCount; // the block's entries up to its last enabled one

const float PI = 3.14159265359;
const float FAR_PLANE = 100.0;
const float EPSILON = 1e-4;
const float MIN_ROUGHNESS = 1e-3;
const vec3 kShadowOffsets[SHADOW_OFFSETS] = vec3[](
    vec3(1, 1, 1), vec3(1, -1, 1), vec3(-1, -1, 1), vec3(-1, 1, 1),
    vec3(1, 1, -1), vec3(1, -1, -1), vec3(-1, -1, -1), vec3(-1, 1, -1),
    vec3(1, 1, 0), vec3(1, -1, 0), vec3(-1, -1, 0), vec3(-1, 1, 0),
    vec3(1, 0, 1), vec3(-1, 0, 1), vec3(1, 0, -1), vec3(-1, 0, -1),
    vec3(0, 1, 1), vec3(0, -1, 1), vec3(0, -1, -1), vec3(0, 1, -1));

float sat(float x) { return clamp(x, 0.0, 1.0); }
vec3 sat(vec3 x) { return clamp(x, 0.0, 1.0); }
vec4 sat(vec4 x) { return clamp(x, 0.0, 1.0); }
vec2 sat(vec2 x) { return clamp(x, 0.0, 1.0); }

float RangeAttenuation(float range, vec3 p) {
    float d = length(p);
    if (range <= 0.0) return 1.0 / (d * d);
    float q = d / range;
    if (att_function == 0) { float s = sat(1.0 - q * q * q * q); return s * s / (d * d + 1.0); }
    if (att_function == 1) return sat(1.0 - q * q * q * q) / (d * d + 1.0);
    if (att_function == 2) {
        float pp = dot(p, p);
        float s = sat(1.0 - (pp / (range * range)) * (pp / (range * range)));
        return (1.0 / max(pp, 0.0001)) * s * s;
    }
    if (att_function == 3) return max(((1.0 / ((q + 1.0) * (q + 1.0))) - 0.001) / (1.0 - 0.001), 0.0);
    if (att_function == 4) return max(((1.0 / ((q + 1.0) * (q + 1.0))) - 0.005) / (1.0 - 0.005), 0.0);
    float s = sat(1.0 - q);
    return s * s;
}

float SpotAttenuation(int i, vec3 p) {
    vec3 s = -u_Lights[i]._mMatrix[2].xyz;
    float c = dot(normalize(s), normalize(-p));
    float outer = u_Lights[i].outerConeCos, inner = u_Lights[i].innerConeCos;
    if (c <= outer) return 0.0;
    if (c < inner) { float k = (c - outer) / (inner - outer); return k * k; }
    return 1.0;
}

// The share of filter taps around f (light to fragment) that an occluder
// nearer the light hides, 0..1. The taps are limited to the table's length.
float ShadowTerm(int i, vec3 f) {
    float v = length(camPos - WorldPos);
    float bias = mix(shadowBias, 0.25, v / 30.0);
    float current = length(f);
    float disk = (1.0 + v / 100.0) / 100.0;
    int samples = clamp(shadowSamples, 1, SHADOW_OFFSETS);
    float count = 0.0;
    for (int k = 0; k < samples; ++k) {
        float depth = texture(shadowMaps, vec4(f + kShadowOffsets[k] * disk, float(i))).r * FAR_PLANE;
        if (current - bias > depth) count += 1.0;
    }
    return count / float(samples);
}

// The point of a sphere or tube light whose width widens its highlight: p is
// the vector from the fragment to the nearest point (or centre), the result
// the vector to the representative point.
vec3 WidenTowards(vec3 p, vec3 R, float width) {
    vec3 ctr = dot(p, R) * R - p;
    return p + ctr * sat(width / max(length(ctr), EPSILON));
}

void main() {
    matData m = u_MatData[clamp(iMat, 0, MAT_COUNT - 1)];
    vec2 uv = TexCoords;
    vec3 V = normalize(camPos - WorldPos);

    vec3 T, B, N;
    if (bHasTangents) {
        T = normalize(TBN[0]);
        B = normalize(TBN[1]);
        N = normalize(TBN[2]);
    } else {
        vec3 Q1 = dFdx(WorldPos), Q2 = dFdy(WorldPos);
        vec2 s1 = dFdx(uv), s2 = dFdy(uv);
        float det = s1.s * s2.t - s2.s * s1.t;
        float d = abs(det) > 1e-12 ? det : 1e-12;
        vec3 t = (s2.t * Q1 - s1.t * Q2) / d; // along u
        vec3 b = (s1.s * Q2 - s2.s * Q1) / d; // along v
        // The slopes' cross product faces the eye on either side of the
        // surface; the basis is the front side's (a back face turns it below).
        N = bHasNormals ? normalize(Normal) : normalize(cross(Q1, Q2)) * (gl_FrontFacing ? 1.0 : -1.0);
        vec3 tn = t - N * dot(N, t);
        T = length(tn) > 1e-12 ? normalize(tn) : normalize(cross(N, abs(N.x) < 0.9 ? vec3(1, 0, 0) : vec3(0, 1, 0)));
        B = cross(N, T);
        // B points up the picture, against v. A picture laid mirrored on the
        // surface (by a mirroring model, or a mirrored island of coordinates)
        // has cross(N, T) along v: turn it round.
        if (dot(B, b) > 0.0) B = -B;
    }
    // A back face (drawn for double-sided materials) is the other side of
    // the surface: the whole basis turns, and a normal map's bumps with it.
    if (!gl_FrontFacing) {
        N = -N;
        T = -T;
        B = -B;
    }
    vec3 mapped = vec3(0.0);
    if (m.bHasNormalTex) {
        vec3 n = texture(normal_tex, uv).xyz;
        if (bToggleTangents) n.y = 1.0 - n.y;
        mapped = normalize(2.0 * n - 1.0);
        N = normalize(mat3(T, B, N) * mapped);
    }

    float metallic = sat(m.metallicFactor);
    float pr = m.roughnessFactor;
    float ao = 1.0;
    vec3 F0 = vec3(0.04);
    vec3 F90 = vec3(1.0);
    if (m.bHasORMTex) {
        vec4 o = texture(orm_tex, uv);
        ao = m.bHasAoTex ? texture(ao_tex, uv).r : o.r;
        pr *= o.g;
        metallic *= o.b;
    } else {
        if (m.bHasMetallicTex) metallic *= texture(metallic_tex, uv).r;
        if (m.bHasRoughnessTex) pr *= texture(roughness_tex, uv).r;
    }
    vec4 albedo = m.baseColorFactor;
    if (m.bHasAlbedoTex) albedo *= texture(albedo_tex, uv + UvDec);
    if (bHasColors && bUseVertexColors) albedo *= VertexColor;
    if (m.alpha_mode == 0) albedo.a = 1.0;

    F0 = mix(F0, albedo.rgb, metallic);
    vec3 c = mix(albedo.rgb, vec3(0.0), metallic);
    pr = sat(pr);
    float r = bSoftenRoughness ? pr : pr * pr;
    float NdotV = sat(dot(N, V));

    vec3 iblSpecular = vec3(0.0), iblDiffuse = vec3(0.0);
    vec3 Fr = max(vec3(1.0 - r), F0) - F0;
    vec3 kS = F0 + Fr * sat(pow(1.0 - NdotV, 5.0));
    if (bHasSpecularPrefilterTex) {
        float lod = r * float(u_MipCount - 1);
        vec3 R = normalize(reflect(-V, N));
        vec2 ab = texture(BRDFIntegration_tex, sat(vec2(NdotV, r))).rg;
        vec3 S = sat(textureLod(specular_prefilter_tex, R, lod) * envIntensity).rgb;
        iblSpecular = envSpecularWeight * S * (kS * ab.x + ab.y);
    }
    if (bHasIrradianceTex) {
        vec2 ab = texture(BRDFIntegration_tex, sat(vec2(NdotV, r))).rg;
        vec3 I = texture(irradiance_tex, N).rgb * envIntensity;
        vec3 FssEss = envSpecularWeight * kS * ab.x + ab.y;
        float Ems = 1.0 - (ab.x + ab.y);
        vec3 Favg = envSpecularWeight * (F0 + (1.0 - F0) / 21.0);
        vec3 FmsEms = Ems * FssEss * Favg / (1.0 - Favg * Ems);
        vec3 kD = c * (1.0 - FssEss + FmsEms);
        iblDiffuse = (FmsEms + kD) * I;
    }

    vec3 diffuse = vec3(0.0), specular = vec3(0.0);
    // Bounded by the entries in use: a CPU rasteriser runs every iteration for
    // all pixels, disabled lights included, so each one past them would cost
    // as much as a lit one. It also runs both sides of every branch, hence the
    // two constants (shPBRShader.h) that leave out the sphere and tube lights'
    // arithmetic and the shadow lookup where no light needs them.
    for (int i = 0; i < min(u_LightCount, MAX_LIGHTS); ++i) {
        if (!u_Lights[i].bEnabled) continue;
        int type = u_Lights[i].type;
        // Kinds outside the six (a driver's or a file's value) light nothing.
        if (type < 0 || type > 5) continue;
        vec3 toLight = u_Lights[i]._vPos - WorldPos;
        // Each light widens the roughness on its own: the next light starts from the material's.
        float rl = r;
        float NdotL = 0.0;
        vec3 p;
        if (PBR_AREA_LIGHTS && type == 5) {
            vec3 R = reflect(V, N);
            p = normalize(WidenTowards(toLight, R, u_Lights[i].width));
            rl = r * (sat(u_Lights[i].width / (2.0 * length(p))) + r);
        } else if (PBR_AREA_LIGHTS && type == 3) {
            vec3 R = reflect(V, N);
            float h = u_Lights[i].height;
            vec3 P0 = u_Lights[i]._vPos + vec3(0.0, h / 2.0, 0.0);
            vec3 P1 = u_Lights[i]._vPos - vec3(0.0, h / 2.0, 0.0);
            vec3 L0 = P0 - WorldPos, L1 = P1 - WorldPos;
            float d0 = length(L0), d1 = length(L1);
            NdotL = 2.0 * sat(sat(dot(L0, N)) / (2.0 * d0) + sat(dot(L1, N)) / (2.0 * d1)) /
                    (d0 * d1 + dot(L0, L1) + 2.0);
            vec3 Ld = P1 - P0;
            float k = dot(R, Ld);
            float t = (dot(R, L0) * k - dot(L0, Ld)) / max(h * h - k * k, EPSILON);
            vec3 Cp = L0 + Ld * sat(t);
            p = WidenTowards(Cp, R, u_Lights[i].width);
            rl = r * (sat(u_Lights[i].width / max(2.0 * length(p), EPSILON)) + r);
        } else if (type == 0) {
            p = u_Lights[i]._mMatrix[2].xyz;
        } else {
            p = toLight;
            if (length(p) > u_Lights[i].range) continue;
        }
        // A sphere light fades with the distance to its centre, not to the point its width moved p to.
        float intensity = (type == 0 ? 1.0 : RangeAttenuation(u_Lights[i].range, type == 5 ? toLight : p)) *
                          (type == 2 ? SpotAttenuation(i, p) : 1.0) * max(0.0, u_Lights[i].intensity);
        vec3 L = normalize(p);
        vec3 H = normalize(L + V);
        if (type != 3) NdotL = sat(dot(N, L));
        float NdotH = sat(dot(N, H));
        float VdotH = sat(dot(V, H));
        float s = 0.0;
        // A directional light has no position to render a cube around.
        if (PBR_SHADOWS && bShadows && intensity > 0.0 && u_Lights[i].bGenerateShadows && type != 0) s = ShadowTerm(i, -toLight);
        if (NdotL > 0.0 || NdotV > 0.0) {
            vec3 E = intensity * u_Lights[i].color * NdotL * (1.0 - s);
            vec3 F = F0 + (F90 - F0) * pow(sat(1.0 - VdotH), 5.0);
            diffuse += E * (1.0 - F) * c / PI;
            float a = max(rl, MIN_ROUGHNESS);
            float a2 = a * a;
            float visSum = NdotL * sqrt(NdotV * NdotV * (1.0 - a2) + a2) + NdotV * sqrt(NdotL * NdotL * (1.0 - a2) + a2);
            float Vis = visSum > 0.0 ? 0.5 / visSum : 0.0;
            float dd = NdotH * NdotH * (a2 - 1.0) + 1.0;
            float D = a2 / (PI * dd * dd);
            specular += E * F * Vis * D;
        }
    }

    vec3 E = m.emissiveFactor * m.emissiveStrength;
    if (m.bHasEmissiveTex) E *= texture(emissive_tex, uv + UvDec).rgb;
    diffuse += mix(iblDiffuse, iblDiffuse * ao, occlusionStrength);
    specular += mix(iblSpecular, iblSpecular * ao, occlusionStrength);

    vec3 colour = E * albedo.rgb + diffuse + specular;
    if (m.bHasEmissiveTex && max(E.r, max(E.g, E.b)) > 0.01) colour = E;
    if (m.alpha_mode == 1) {
        if (albedo.a < m.alpha_cutoff) discard;
        albedo.a = 1.0;
    }
    if (bToneMapping) {
        vec3 x = colour * exposure;
        colour = sat(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14));
    }
    colour = sat(pow(max(colour, vec3(0.0)), vec3(fGammaPower)));
    FragColor = vec4(colour, albedo.a);

    if (u_DebugMode == 1) FragColor = VertexColor;
    else if (u_DebugMode == 2) FragColor.rgb = (Normal + 1.0) / 2.0;
    else if (u_DebugMode == 3) FragColor.rgb = (N + 1.0) / 2.0;
    else if (u_DebugMode == 4) FragColor.rgb = (T + 1.0) / 2.0;
    else if (u_DebugMode == 5) FragColor.rgb = (B + 1.0) / 2.0;
    else if (u_DebugMode == 6) FragColor.rgb = vec3(uv, 0.0);
    else if (u_DebugMode == 7) FragColor.rgb = (mapped + 1.0) / 2.0;
    else if (u_DebugMode == 8) FragColor.rgb = vec3(ao);
    else if (u_DebugMode == 9) FragColor.rgb = E;
    else if (u_DebugMode == 10) FragColor.rgb = albedo.rgb;
    else if (u_DebugMode == 11) FragColor.rgb = sat(pow(max(diffuse + specular, vec3(0.0)), vec3(fGammaPower)));
    else if (u_DebugMode == 12) FragColor.rgb = vec3(metallic);
    else if (u_DebugMode == 13) FragColor.rgb = vec3(pr);
    else if (u_DebugMode == 14) FragColor.rgb = texture(irradiance_tex, N).rgb * envIntensity;
    else if (u_DebugMode == 15) FragColor.rgb = sat(textureLod(specular_prefilter_tex, N, 0.0).rgb * envIntensity);
}
)";

} // namespace PbrStages
