// GltfModel's shadow pass: one depth cube per shadow-casting light, rendered
// in one draw per caster through the depth shader's six face matrices into
// the light's layers of the shared cube array.
#include "nimbar/scene3d/GltfModel.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/builtin/shSimpleDepthShader.h"
#include "nimbar/render/target/FaceCulling.h"
#include "nimbar/render/target/RenderState.h"

#include <glad/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <array>
#include <string>

namespace {

constexpr float kShadowFar = 100.0f;
constexpr float kShadowNear = 0.01f;

struct CubeFace {
    glm::vec3 direction;
    glm::vec3 up;
};
// GL's cube-map face order.
constexpr CubeFace kFaces[6] = {
    {{1, 0, 0}, {0, -1, 0}}, {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}}, {{0, 0, -1}, {0, -1, 0}},
};

void UploadFaceMatrices(GLuint program, const glm::vec3& position) {
    const glm::mat4 projection = glm::perspective(0.7853982f * 2.0f, 1.0f, kShadowNear, kShadowFar);
    for (int k = 0; k < 6; ++k) {
        const glm::mat4 face =
            projection * glm::lookAt(position, position + kFaces[k].direction, kFaces[k].up);
        const std::string name = "shadowMatrices[" + std::to_string(k) + "]";
        glUniformMatrix4fv(glGetUniformLocation(program, name.c_str()), 1, GL_FALSE, glm::value_ptr(face));
    }
}

// The depth shader's geometry stage takes triangles only.
bool IsTriangleMode(GLenum mode) {
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
}

} // namespace

void GltfModel::DrawShadows(const Frustum& frustum, const glm::mat4& placement, shPBRShader& shader) {
    GetInverseView(*RenderState::GetTarget().camera);
    if (!shader.PrepareShadowTargets()) return;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // Casters are drawn from both sides, whatever culling an earlier effect
    // left on: a single-sided sheet blocks the light that meets its back too,
    // and a closed mesh's faces nearest the light are the same either way.
    FaceCulling culling;
    culling.CullBackFaces(false);
    // Lights past the block's 24 have no cube: they cast no shadow.
    const size_t count = std::min(tree.lights.size(), static_cast<size_t>(shPBRShader::kMaxLights));
    for (size_t i = 0; i < count; ++i) {
        SceneLight& light = tree.lights[i];
        // A directional light has no position to render a cube around; the
        // program gives it no shadow term.
        if (!light.bGenerateShadows || light.type == SceneLightType_Directional) continue;
        if (light.range > 0.0f) {
            const glm::vec3 reach(light.range);
            if (!frustum.IsBoxVisible(light._vPos - reach, light._vPos + reach)) light.bEnabled = 0;
            if (!light.bEnabled) continue;
        }
        DrawShadowCube(static_cast<int>(i), placement, shader);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GltfModel::DrawShadowCube(int index, const glm::mat4& placement, shPBRShader& shader) {
    const SceneLight& light = tree.lights[static_cast<size_t>(index)];
    glViewport(0, 0, shPBRShader::kShadowMapSize, shPBRShader::kShadowMapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, shader.GetShadowFramebuffer(index));
    // The framebuffer holds only this light's cube: clearing it leaves the others.
    glClear(GL_DEPTH_BUFFER_BIT);
    shSimpleDepthShader& depth = GetSimpleDepthShader();
    depth.Begin();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    depth.lightPos.value = light._vPos;
    depth.lightPos.Upload();
    depth.farPlane.value = kShadowFar;
    depth.farPlane.Upload();
    depth.albedoUnit.Upload();
    UploadFaceMatrices(depth.GetProgram(), light._vPos);
    const bool ranged = light.type == SceneLightType_Point;
    DrawShadowCasters(placement, ranged ? light.range : -1.0f, ranged ? light._vPos : glm::vec3(0.0f));
    glDisable(GL_DEPTH_TEST);
    depth.End();
    ++lastDraw.shadowCubes;
}

void GltfModel::DrawShadowCasters(const glm::mat4& placement, float range, const glm::vec3& lightPosition) {
    shSimpleDepthShader& depth = GetSimpleDepthShader();
    const glm::vec3 q = glm::mat3(placement) * lightPosition;
    for (const auto& mesh : tree.meshes) {
        if (!mesh->visible || !mesh->castShadow) continue;
        glm::mat4 model = mesh->modelMatrix;
        model[3].z += placement[3].z; // copies placed along z cast where they stand
        depth.SetModelMatrix(model);
        const glm::vec3 translation(model[3]);
        for (const auto& primitive : mesh->primitives) {
            if (!IsTriangleMode(primitive->mode)) continue;
            if (range != -1.0f &&
                glm::length(primitive->bounds.centre + translation - q) + primitive->bounds.radius > range)
                continue;
            const GltfMaterial* material = primitive->material;
            Texture* albedo = material ? material->textures[GltfTextureRole_Albedo] : nullptr;
            const bool alphaTested = material && (material->alphaMode == 1 || material->alphaMode == 2);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, alphaTested && albedo ? albedo->GetGLTexture() : 0);
            glBindVertexArray(primitive->vertexArray);
            primitive->Draw();
            glBindVertexArray(0);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
}
