// GltfModel's drawing with the physically based program: the lights moved
// into world space, the blocks filled, the image-based light bound and the
// primitives drawn in an opaque and a blended pass, culled against the
// camera's frustum. The shadow cubes are GltfShadows.cpp's.
#include "nimbar/scene3d/GltfModel.h"

#include "nimbar/render/target/FaceCulling.h"
#include "nimbar/render/target/MeshFrontFace.h"
#include "nimbar/render/target/RenderState.h"

#include <glad/gl.h>

#include <algorithm>

namespace {

constexpr int kAlphaBlend = 2;

// The unit each texture role is bound on, in role order.
constexpr int kRoleUnits[GltfTextureRole_Count] = {PbrUnit_Albedo,   PbrUnit_Normal, PbrUnit_Metallic, PbrUnit_Roughness,
                                                   PbrUnit_Emissive, PbrUnit_AO,     PbrUnit_ORM};

// The IBL texture's GL name: a cube map (or BRDF map) built in code, nothing to resolve.
GLuint BuiltTexture(Texture& texture) { return texture.GetGLTexture(nullptr, false); }

} // namespace

void GltfModel::SetEnvironmentMap(const std::string& hdrPath, shPBRShader& shader) {
    if (hdrPath == environmentPath) return;
    environmentPath = hdrPath;
    shader.environment.Clear();
    shader.irradiance.Clear();
    shader.prefiltered.Clear();
    shader.environment.SetFile(hdrPath.c_str());
    // Built whether or not the file loaded: from no cube map they come out black.
    Texture::BuildIrradianceMap(shader.environment, shader.irradiance);
    Texture::BuildSpecularMaps(shader.environment, shader.prefiltered, shader.brdfIntegration);
}

void GltfModel::Draw(const TextureTimeline* sequence, const glm::mat4& placement, shPBRShader& shader) {
    lastDraw = DrawCounts();
    RenderCamera& camera = *RenderState::GetTarget().camera;
    GetInverseView(camera);
    const Frustum frustum(camera.projection * camera.view);
    MoveLightsToWorld(placement);
    if (shader.shadows.value) DrawShadows(frustum, placement, shader);
    FillLightBlock(shader);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    ResolveReferencedAlbedos(sequence);
    FillMaterialWindow(shader, 0);
    shader.BeginScene(true);
    BindImageBasedLight(shader);
    DrawPass(frustum, placement, shader, false);
    DrawPass(frustum, placement, shader, true);
    glDisable(GL_DEPTH_TEST);
    // Culling left on would drop the triangles that later effects wind the
    // other way (screen text, sprites drawn with y down).
    glDisable(GL_CULL_FACE);
    shader.End();
    RestoreLights();
}

void GltfModel::MoveLightsToWorld(const glm::mat4& placement) {
    for (SceneLight& light : tree.lights) {
        light._mMatrixSave = light._mMatrix;
        light._mMatrix = placement * light._mMatrix;
        light.UpdateFromMatrix();
        // bDirty keeps the light's own switch while the shadow pass may turn it off for this draw.
        light.bDirty = light.bEnabled;
    }
}

void GltfModel::RestoreLights() {
    for (SceneLight& light : tree.lights) {
        light._mMatrix = light._mMatrixSave;
        light.bEnabled = light.bDirty;
    }
}

// Lights past the block's 24 get no entry (and no shadow); entries past the
// model's lights keep what they held.
void GltfModel::FillLightBlock(shPBRShader& shader) const {
    const size_t count = std::min(tree.lights.size(), shader.lights.size());
    std::copy_n(tree.lights.begin(), count, shader.lights.begin());
    glBindTextureUnit(PbrUnit_ShadowMaps, shader.GetShadowArray());
}

void GltfModel::ResolveReferencedAlbedos(const TextureTimeline* sequence) {
    for (const auto& material : materials) {
        Texture* albedo = material->textures[GltfTextureRole_Albedo];
        if (albedo && albedo->params.fileName.empty() && !albedo->params.referenceName.empty())
            albedo->Resolve(sequence);
    }
}

// The table holds materials first .. first + 31; `index` of each stays its
// place in the model's list, the shader reads "iMat" relative to `first`.
void GltfModel::FillMaterialWindow(shPBRShader& shader, int first) {
    materialWindow = first;
    ++lastDraw.materialWindows;
    for (size_t j = 0; j < shader.materials.size(); ++j) {
        const size_t source = static_cast<size_t>(first) + j;
        if (source >= materials.size()) break;
        materials[source]->index = static_cast<int>(source);
        shader.materials[j] = PbrMaterialData::From(*materials[source]);
    }
}

void GltfModel::BindImageBasedLight(shPBRShader& shader) const {
    const GLuint irradiance = BuiltTexture(shader.irradiance);
    glBindTextureUnit(PbrUnit_Irradiance, irradiance);
    shader.hasIrradianceTex.value = irradiance != 0;
    shader.hasIrradianceTex.Upload();
    const GLuint prefiltered = BuiltTexture(shader.prefiltered);
    if (prefiltered) {
        glBindTextureUnit(PbrUnit_BrdfIntegration, BuiltTexture(shader.brdfIntegration));
        glBindTextureUnit(PbrUnit_SpecularPrefilter, prefiltered);
    }
    shader.hasSpecularPrefilterTex.value = prefiltered != 0;
    shader.hasSpecularPrefilterTex.Upload();
}

void GltfModel::DrawPass(const Frustum& frustum, const glm::mat4& placement, shPBRShader& shader, bool blended) {
    // Back faces of single-sided materials are culled: a mirrored mesh must
    // keep its outside. Double-sided ones show both sides, the back lit
    // from behind (the program turns a back face's normal towards the eye).
    MeshFrontFace frontFace;
    FaceCulling culling;
    for (const auto& mesh : tree.meshes) {
        if (!mesh->visible) continue;
        const glm::mat4 model = placement * mesh->modelMatrix;
        shader.SetModelMatrix(model);
        frontFace.Follow(model);
        for (const auto& primitive : mesh->primitives) {
            const bool isBlended = primitive->material && primitive->material->alphaMode == kAlphaBlend;
            if (isBlended != blended) continue;
            // The whole matrix moves the box: a mesh its node turns or scales
            // is culled where it is drawn.
            if (!frustum.IsTransformedBoxVisible(primitive->bounds.min, primitive->bounds.max, model)) continue;
            // A primitive without a material has the default one: single-sided.
            culling.CullBackFaces(!(primitive->material && primitive->material->doubleSided));
            DrawPrimitive(*primitive, shader);
        }
    }
}

void GltfModel::DrawPrimitive(const GltfPrimitive& primitive, shPBRShader& shader) {
    const GltfMaterial* material = primitive.material;
    const int index = material ? material->index : 0;
    if (index < materialWindow || index >= materialWindow + shPBRShader::kMaxMaterials) {
        FillMaterialWindow(shader, index);
        shader.UploadMaterials();
    }
    shader.materialIndex.value = index - materialWindow;
    shader.hasTangents.value = primitive.hasTangents;
    shader.hasNormals.value = primitive.hasNormals;
    shader.hasColors.value = primitive.hasColors;
    shader.useVertexColors.value = primitive.useVertexColors;
    shader.uvOffset.value = primitive.uvOffset;
    for (auto* uniform : {&shader.hasTangents, &shader.hasNormals, &shader.hasColors, &shader.useVertexColors})
        uniform->Upload();
    shader.materialIndex.Upload();
    shader.uvOffset.Upload();
    // Units of textures a material lacks keep what they held: its flags tell
    // the program not to read them.
    if (material)
        for (int role = 0; role < GltfTextureRole_Count; ++role) {
            Texture* texture = material->textures[role];
            const GLuint name = texture ? texture->GetGLTexture() : 0;
            if (!name) continue;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(kRoleUnits[role]));
            glBindTexture(GL_TEXTURE_2D, name);
        }
    glBindVertexArray(primitive.vertexArray);
    primitive.Draw();
    glBindVertexArray(0);
    ++lastDraw.primitivesDrawn;
}
