#pragma once
// The physically based program that draws glTF models: metallic-roughness
// shading of up to 24 lights of six kinds (a uniform block of SceneLight
// records, binding 4), a table of 32 materials (binding 5), image-based light
// from an HDR environment, cube shadow maps with filtered lookups, optional
// ACES tone mapping and debug views.
//
//   shPBRShader shader;              // state at its defaults, no GL yet
//   shader.Init();                   // program, locations, buffers; again after a rebuild
//   ... fill shader.lights and shader.materials ...
//   shader.BeginScene(true);         // program in use, blocks and switches uploaded
//   shader.SetModelMatrix(model);  ... draw ...
//   shader.End();
//
// Shadows: every program shares one depth cube-map array of 24 cubes of 512
// texels (layer = 6 x light + face), made at the first shadow pass of any
// program (PrepareShadowTargets) and freed with the last program that used it.
// The fragment stage samples it as one samplerCubeArray on unit 20 with the
// light's index; each program's shadowMaps[i] holds a cube view of cube i and
// shadow framebuffer i renders into it. (24 separate cube samplers would not
// fit the 32 units of a fragment stage beside the material and lighting ones.)
// Two compile-time constants keep the program to the lights it draws:
// "PBR_AREA_LIGHTS" (the sphere and tube lights' arithmetic, while an entry of
// the block is one) and "PBR_SHADOWS" (the shadow lookup, while "bShadows" is
// on). Init and BeginScene set them; a change rebuilds the program once.
// Main thread only; GL objects are made while a context exists and freed by
// Release or the destructor.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader3D.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/scene3d/PbrMaterialData.h"
#include "nimbar/scene3d/SceneLight.h"

#include <glm/mat3x3.hpp>

#include <array>
#include <memory>

class ShadowCubeArray;

// Texture units of the draw.
enum PbrUnit : int {
    PbrUnit_Normal = 1,
    PbrUnit_Metallic = 2,
    PbrUnit_Roughness = 3,
    PbrUnit_AO = 4,
    PbrUnit_ORM = 5,
    PbrUnit_Emissive = 6,
    PbrUnit_Irradiance = 7,
    PbrUnit_BrdfIntegration = 8,
    PbrUnit_SpecularPrefilter = 9,
    PbrUnit_Albedo = 18,
    PbrUnit_ShadowMaps = 20,
};

class shPBRShader : public shShader3D {
public:
    static constexpr const char* kVertexName = "shPBRShader_vert_glsl";
    static constexpr const char* kFragmentName = "shPBRShader_frag_glsl";
    static constexpr const char* kBrdfReferenceFile = "img/Textures/lut_ggx.png";
    static constexpr int kMaxLights = 24;
    static constexpr int kMaxMaterials = 32;
    static constexpr int kLightBinding = 4;
    static constexpr int kMaterialBinding = 5;
    static constexpr int kShadowMapSize = 512;
    static constexpr int kShadowOffsets = 20; // filter taps of the shadow lookup

    shPBRShader();
    ~shPBRShader() override;

    // Builds the program for the lights the block holds, looks up and sends
    // every uniform, makes the two block buffers (once) and loads the
    // reference BRDF image.
    void Init() override;
    // The program, the buffers, the shadow views and framebuffers.
    void Release() override;
    void SetModelMatrix(const glm::mat4& model) override;
    // Program in use, depth test on, camera, light block (and how many of its
    // entries the fragments visit), the material table when asked, and the
    // scene switches uploaded.
    virtual void BeginScene(bool uploadMaterials);
    // The material table uploaded again (a draw moving its window over a
    // model of more than 32 materials).
    void UploadMaterials();
    // Before a shadow pass: the shared cube array, this program's 24 cube
    // views and framebuffers. False without them (no GL).
    bool PrepareShadowTargets();
    // Framebuffer i draws into cube i; 0 before PrepareShadowTargets.
    GLuint GetShadowFramebuffer(int light) const;
    // The shared array's GL name; 0 while this program has none.
    GLuint GetShadowArray() const;

    GLint positionAttribute = -1; // "vPos", "vNormal", "vTexCoords", "vTangent", "vColor"
    GLint normalAttribute = -1;
    GLint texCoordAttribute = -1;
    GLint tangentAttribute = -1;
    GLint colorAttribute = -1;

    StoredUniform<glm::mat4> view{"view", glm::mat4(1.0f)};
    StoredUniform<glm::mat4> projection{"projection", glm::mat4(1.0f)};
    StoredUniform<float> exposure{"exposure", 1.0f};
    StoredUniform<glm::vec3> camPos{"camPos", glm::vec3(0.0f)};
    StoredUniform<glm::mat4> model{"model", glm::mat4(1.0f)};
    StoredUniform<float> occlusionStrength{"occlusionStrength", 1.0f};
    StoredUniform<bool> hasIrradianceTex{"bHasIrradianceTex", false};
    StoredUniform<bool> hasSpecularPrefilterTex{"bHasSpecularPrefilterTex", false};
    StoredUniform<float> envIntensity{"envIntensity", 1.0f};
    StoredUniform<int> mipCount{"u_MipCount", 1};
    StoredUniform<int> attFunction{"att_function", 2};
    StoredUniform<glm::mat3> envRotation{"envRotation", glm::mat3(1.0f)};
    StoredUniform<int> materialIndex{"iMat", 0};
    StoredUniform<bool> hasTangents{"bHasTangents", false};
    StoredUniform<bool> hasNormals{"bHasNormals", false};
    StoredUniform<bool> hasColors{"bHasColors", false};
    StoredUniform<bool> useVertexColors{"bUseVertexColors", false};
    StoredUniform<bool> softenRoughness{"bSoftenRoughness", true};
    StoredUniform<bool> toggleTangents{"bToggleTangents", false};
    StoredUniform<bool> toneMapping{"bToneMapping", false};
    StoredUniform<float> gammaPower{"fGammaPower", 1.0f};
    StoredUniform<bool> shadows{"bShadows", false};
    StoredUniform<float> shadowBias{"shadowBias", 0.15f};
    StoredUniform<int> shadowSamples{"shadowSamples", kShadowOffsets};
    StoredUniform<bool> specular{"bSpecular", true};
    StoredUniform<float> envSpecularWeight{"envSpecularWeight", 1.0f};
    StoredUniform<glm::vec2> uvOffset{"UvDec", glm::vec2(0.0f)};
    StoredUniform<int> debugMode{"u_DebugMode", 0};
    StoredUniform<int> lightCount{"u_LightCount", kMaxLights}; // BeginScene: the last enabled entry + 1

    std::array<SceneLight, kMaxLights> lights;             // the light block, at binding 4
    std::array<PbrMaterialData, kMaxMaterials> materials{}; // the material table, at binding 5
    std::array<Texture, kMaxLights> shadowMaps;            // "ShadowMap_High_<i>": cube views
    Texture environment;  // image-based light, built by GltfModel::SetEnvironmentMap
    Texture irradiance;
    Texture prefiltered;
    Texture brdfIntegration;
    Texture brdfReference; // kBrdfReferenceFile: loaded, never bound

protected:
    void OnCompiled() override;

private:
    // Every uniform above, for look-ups after a build.
    template <class F>
    void ForEachUniform(F&& f) {
        f(view), f(projection), f(exposure), f(camPos), f(model), f(occlusionStrength), f(hasIrradianceTex);
        f(hasSpecularPrefilterTex), f(envIntensity), f(mipCount), f(attFunction), f(envRotation), f(materialIndex);
        f(hasTangents), f(hasNormals), f(hasColors), f(useVertexColors), f(uvOffset), f(lightCount);
        ForEachSceneSwitch(f);
    }
    // What BeginScene sends each draw: the owner's switches.
    template <class F>
    void ForEachSceneSwitch(F&& f) {
        f(exposure), f(envIntensity), f(toneMapping), f(gammaPower), f(shadows), f(specular), f(shadowBias);
        f(shadowSamples), f(debugMode), f(attFunction), f(softenRoughness), f(envSpecularWeight), f(toggleTangents);
    }
    void ReleaseShadowTargets();
    // The two constants from the block and the shadow switch (a rebuild at the next Begin when one changed).
    void SpecializeForLights();

    GLuint lightBuffer = 0;
    GLuint materialBuffer = 0;
    std::array<GLuint, kMaxLights> shadowFramebuffers{};
    std::shared_ptr<ShadowCubeArray> shadowArray;
};
