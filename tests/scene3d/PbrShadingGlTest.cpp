// The physically based program's shading of a sphere (gltf/sphere.glb,
// radius 20 at the origin) against an evaluation on the CPU of the same
// formulas at the point and normal the sphere's equation gives for each
// pixel's ray: a directional light on three materials, point lights with and
// without a range, a spot's cone, the block's last enabled entry; lights that would divide by zero stay
// finite; the sky's image-based light switches its terms.
#include "scene3d/PbrDrawTestSupport.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace pbr_shading_gl {

namespace {

using pbr_draw::PixelAt;

const glm::vec3 kEye(0.0f, 0.0f, 100.0f);
// Pixels well inside the sphere's disc (about 11 pixels across from the centre).
constexpr int kPixels[5][2] = {{32, 32}, {36, 34}, {28, 30}, {34, 27}, {29, 37}};

float Sat(float x) { return std::clamp(x, 0.0f, 1.0f); }

struct Surface {
    glm::vec3 position;
    glm::vec3 normal;
};

// Where the ray through the pixel's centre meets the sphere.
Surface SphereAt(int px, int py) {
    const float t30 = 0.57735027f;
    const glm::vec3 d = glm::normalize(glm::vec3(((px + 0.5f) / 32.0f - 1.0f) * t30, ((py + 0.5f) / 32.0f - 1.0f) * t30, -1.0f));
    const float b = glm::dot(kEye, d), c = glm::dot(kEye, kEye) - 400.0f;
    const glm::vec3 p = kEye + (-b - std::sqrt(b * b - c)) * d;
    return {p, p / 20.0f};
}

struct Material {
    float metallic;
    float roughness;
};
const glm::vec3 kAlbedo(0.9f, 0.6f, 0.3f);

// The range attenuation of the default function (2) times the spot's cone.
float Attenuation(const SceneLight& light, const glm::vec3& p) {
    if (light.type == SceneLightType_Directional) return 1.0f;
    const float pp = glm::dot(p, p);
    float a = 1.0f / pp;
    if (light.range > 0.0f) {
        const float s = Sat(1.0f - (pp / (light.range * light.range)) * (pp / (light.range * light.range)));
        a = s * s / std::max(pp, 0.0001f);
    }
    if (light.type == SceneLightType_Spot) {
        const float c = glm::dot(-glm::normalize(glm::vec3(light._mMatrix[2])), glm::normalize(-p));
        const float in = light.innerConeCos, out = light.outerConeCos;
        a *= c <= out ? 0.0f : c < in ? ((c - out) / (in - out)) * ((c - out) / (in - out)) : 1.0f;
    }
    return a;
}

// One light's direct light at a surface point, gamma 1, no image-based light.
glm::vec3 Shade(const Surface& s, const Material& m, const SceneLight& light) {
    const glm::vec3 V = glm::normalize(kEye - s.position), N = s.normal;
    const glm::vec3 p = light.type == SceneLightType_Directional ? glm::vec3(light._mMatrix[2])
                                                                 : light._vPos - s.position;
    if (light.type != SceneLightType_Directional && glm::length(p) > light.range) return glm::vec3(0.0f);
    const glm::vec3 L = glm::normalize(p), H = glm::normalize(L + V);
    const float NdotL = Sat(glm::dot(N, L)), NdotV = Sat(glm::dot(N, V)), NdotH = Sat(glm::dot(N, H)),
                VdotH = Sat(glm::dot(V, H));
    const glm::vec3 F0 = glm::mix(glm::vec3(0.04f), kAlbedo, m.metallic), c = kAlbedo * (1.0f - m.metallic);
    const glm::vec3 E = Attenuation(light, p) * light.intensity * light.color * NdotL;
    const glm::vec3 F = F0 + (glm::vec3(1.0f) - F0) * std::pow(Sat(1.0f - VdotH), 5.0f);
    const float a = std::max(m.roughness, 1e-3f), a2 = a * a;
    const float visSum = NdotL * std::sqrt(NdotV * NdotV * (1 - a2) + a2) + NdotV * std::sqrt(NdotL * NdotL * (1 - a2) + a2);
    const float Vis = visSum > 0.0f ? 0.5f / visSum : 0.0f;
    const float dd = NdotH * NdotH * (a2 - 1.0f) + 1.0f;
    const float D = a2 / (std::numbers::pi_v<float> * dd * dd);
    const glm::vec3 colour = E * (glm::vec3(1.0f) - F) * c / std::numbers::pi_v<float> + E * F * Vis * D;
    return glm::clamp(colour, 0.0f, 1.0f);
}

SceneLight MakeLight(SceneLightType type, const glm::mat4& matrix, float intensity, float range) {
    SceneLight light;
    light.type = type;
    light._mMatrix = matrix;
    light.UpdateFromMatrix();
    light.intensity = intensity;
    light.range = range;
    light.bEnabled = 1;
    light.bGenerateShadows = 0;
    return light;
}

// A directional light shining along -(1, 1, 2): its matrix's third column is (1, 1, 2) normalised.
glm::mat4 FacingMatrix(const glm::vec3& towardsLight) {
    const glm::vec3 z = glm::normalize(towardsLight);
    const glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0, 1, 0.01f), z)), y = glm::cross(z, x);
    return glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(0, 0, 0, 1));
}

class PbrShadingGl : public pbr_draw::PbrDrawGl {
protected:
    void Prepare(const Material& m, const SceneLight& light) {
        if (model.tree.meshes.empty()) Load("gltf/sphere.glb");
        GltfMaterial& material = *model.materials.at(0);
        material.colorFactor = glm::vec4(kAlbedo, 1.0f);
        material.metallic = m.metallic;
        material.roughness = m.roughness;
        model.tree.lights = {light};
    }
    // `lights`: the model's lights (null: `light` alone), of which `light` is the one enabled.
    void ExpectShading(const Material& m, const SceneLight& light, const std::vector<SceneLight>* lights = nullptr) {
        Prepare(m, light);
        if (lights) model.tree.lights = *lights;
        Draw();
        for (const auto& px : kPixels) {
            SCOPED_TRACE(testing::Message() << "pixel " << px[0] << "," << px[1]);
            const glm::vec3 want = 255.0f * Shade(SphereAt(px[0], px[1]), m, light);
            const std::array<uint8_t, 4> got = PixelAt(px[0], px[1]);
            for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[static_cast<size_t>(ch)], want[ch], 3.0f) << "channel " << ch;
        }
    }
};

} // namespace

TEST_F(PbrShadingGl, ADirectionalLightShadesThreeMaterialsAsTheFormulasSay) {
    const SceneLight sun = MakeLight(SceneLightType_Directional, FacingMatrix({1, 1, 2}), 2.5f, -1.0f);
    for (const Material& m : {Material{0.0f, 0.5f}, Material{1.0f, 0.3f}, Material{0.5f, 0.8f}}) {
        SCOPED_TRACE(testing::Message() << "metallic " << m.metallic << " roughness " << m.roughness);
        ExpectShading(m, sun);
    }
}

TEST_F(PbrShadingGl, PointLightsReachTheirRangeAndOneWithoutARangeLightsNothing) {
    const glm::mat4 near = glm::translate(glm::mat4(1.0f), {2, 3, 29});
    ExpectShading({0.0f, 0.5f}, MakeLight(SceneLightType_Point, near, 300.0f, 12.0f));
    // The nearest point is 9.2 away: the middle is lit, the side beyond 12 is not.
    EXPECT_GT(PixelAt(33, 34)[0], 20);
    EXPECT_EQ(PixelAt(40, 32)[0], 0);
    ExpectShading({0.0f, 0.5f}, MakeLight(SceneLightType_Point, near, 300.0f, -1.0f));
    EXPECT_EQ(PixelAt(33, 34)[0], 0);
}

// The fragments visit the block up to its last enabled entry: one at its end
// lights, and so does one a model with fewer lights left there from before.
TEST_F(PbrShadingGl, TheBlocksLastEnabledEntryLightsWhereverItIs) {
    const SceneLight sun = MakeLight(SceneLightType_Directional, FacingMatrix({1, 1, 2}), 2.5f, -1.0f);
    SceneLight off = sun;
    off.bEnabled = 0;
    std::vector<SceneLight> lights(shPBRShader::kMaxLights, off);
    lights.back() = sun;
    {
        SCOPED_TRACE("the last of 24");
        ExpectShading({0.0f, 0.5f}, sun, &lights);
    }
    for (SceneLight& entry : shader.lights) entry.bEnabled = 0;
    lights.assign(3, off);
    lights.back() = sun;
    Prepare({0.0f, 0.5f}, sun);
    model.tree.lights = lights;
    Draw();
    lights.assign(1, off); // entries 1 and 2 of the block keep what they held
    SCOPED_TRACE("left in the block by a model of three lights");
    ExpectShading({0.0f, 0.5f}, sun, &lights);
}

TEST_F(PbrShadingGl, ASpotLightsOnlyWithinItsCone) {
    SceneLight spot = MakeLight(SceneLightType_Spot, glm::translate(glm::mat4(1.0f), {0, 0, 60}), 2000.0f, 100.0f);
    spot.innerConeCos = 0.9995f;
    spot.outerConeCos = 0.997f;
    ExpectShading({0.0f, 0.5f}, spot);
    EXPECT_GT(PixelAt(32, 32)[0], 20);
    EXPECT_EQ(PixelAt(36, 36)[0], 0) << "outside the cone";
}

TEST_F(PbrShadingGl, LightsThatWouldDivideByZeroGiveFinitePixels) {
    const glm::mat4 front = glm::translate(glm::mat4(1.0f), {0, 0, 40});
    struct Case {
        const char* what;
        SceneLight light;
        Material material;
        int samples;
        bool lit;
    };
    // Bright enough to show whatever the kind's own falloff (a tube of height 0 is dim).
    SceneLight tube = MakeLight(SceneLightType_Tube, front, 1e6f, 50.0f); // height 0, width 0
    SceneLight sphere = MakeLight(SceneLightType_Sphere, front, 1e6f, 50.0f);
    SceneLight rectangle = MakeLight(SceneLightType_Rectangular, front, 1e6f, 50.0f);
    SceneLight unknown = MakeLight(static_cast<SceneLightType>(7), front, 1e6f, 50.0f);
    const Case cases[] = {{"tube of height 0", tube, {0.0f, 0.5f}, 20, true},
                          {"sphere of width 0", sphere, {0.0f, 0.5f}, 20, true},
                          {"rectangle", rectangle, {0.0f, 0.5f}, 20, true},
                          {"a type past the six", unknown, {0.0f, 0.5f}, 20, false},
                          {"forty shadow samples", sphere, {0.0f, 0.5f}, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.material, c.light);
        model.tree.lights[0].bGenerateShadows = 1;
        shader.shadows.value = true;
        shader.shadowSamples.value = c.samples;
        // A pixel that turns NaN reads back black, as does an unlit one: the lit ones must show light.
        Draw();
        const std::array<uint8_t, 4> centre = PixelAt(32, 32);
        if (c.lit) {
            EXPECT_GT(centre[0], 20);
        } else {
            EXPECT_EQ(centre[0], 0);
        }
    }
}

TEST_F(PbrShadingGl, ASmoothMetalShowsTheLightsMirrorImage) {
    // A flat metal plane of roughness 0 facing the eye, lit along the view: the
    // pixels whose half vector is within a degree of the normal show the
    // light. (At roughness 0 itself the distribution is 0 everywhere and
    // 0 / 0 exactly there: a black plane.)
    Load("gltf/shadow-box.glb");
    model.tree.meshes.at(1)->visible = false; // the box
    GltfMaterial& grey = *model.materials.at(0);
    grey.metallic = 1.0f;
    grey.roughness = 0.0f;
    model.tree.lights = {MakeLight(SceneLightType_Directional, glm::mat4(1.0f), 1.0f, -1.0f)};
    Draw();
    EXPECT_GT(PixelAt(32, 32)[0], 100);
    EXPECT_LT(PixelAt(32, 52)[0], 10) << "away from the mirror direction";
}

TEST_F(PbrShadingGl, TheSkysImageBasedLightSwitchesItsTerms) {
    Prepare({0.0f, 0.5f}, MakeLight(SceneLightType_Directional, glm::mat4(1.0f), 0.0f, -1.0f));
    Draw();
    EXPECT_EQ(PixelAt(32, 32)[0], 0) << "no light, no sky";
    model.SetEnvironmentMap("img/sky/Dusk-envmap.hdr", shader);
    Draw();
    EXPECT_TRUE(shader.hasIrradianceTex.value);
    EXPECT_TRUE(shader.hasSpecularPrefilterTex.value);
    const std::array<uint8_t, 4> lit = PixelAt(32, 32);
    EXPECT_GT(lit[0] + lit[1] + lit[2], 30) << "the sky lights the sphere";
    shader.envIntensity.value = 0.0f;
    shader.envSpecularWeight.value = 0.0f;
    Draw();
    const std::array<uint8_t, 4> dark = PixelAt(32, 32);
    EXPECT_LT(dark[0] + dark[1] + dark[2], lit[0] + lit[1] + lit[2]);
}

} // namespace pbr_shading_gl
