#include "nimbar/vector/vectordisplay/VectorShadow.h"

#include "nimbar/render/target/FaceCulling.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

bool HasVectorShadowVolume(const VectorDisplayParams& params) {
    const float length = glm::length(params.lightDirection);
    return std::isfinite(length) && length > 0.0f && params.shadowPosDist.w > 0.0f &&
           std::isfinite(params.shadowPosDist.w);
}

glm::mat4 ComputeVectorShadowMatrix(const VectorDisplayParams& params) {
    if (!HasVectorShadowVolume(params)) return glm::mat4(1.0f);
    const float w = params.shadowPosDist.w;
    const glm::vec3 p(params.shadowPosDist);
    const glm::vec3 d = glm::normalize(params.lightDirection);
    // A light straight down (or up) has no side direction with y as up.
    const glm::vec3 up = glm::length(glm::cross(d, glm::vec3(0, 1, 0))) < 1e-6f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 projection = glm::ortho(-w, w, -w, w, 0.1f, 10.0f * w);
    return projection * glm::lookAt(p - d * w, p, up);
}

void VectorDisplay::RenderShadowMap(Framebuffer* shadow, VectorDisplayParams& shadowParams, bool clear) {
    if (!shadow || !shadow->IsComplete() || !created) return;
    VectorDecayHistory& history = ChooseHistory();
    if (!history.ready) return;
    shadowParams.shadowFramebuffer.Set(shadow);

    Framebuffer::SavedBinding saved;
    shadow->Bind(saved, 0, {1.0f, 1.0f});
    if (clear) shadow->Clear(FramebufferFlag_Depth);
    const bool hasTriangles = drawList.triangles.count > 0 || drawList.texturedTriangles.count > 0;
    if (hasTriangles && HasVectorShadowVolume(shadowParams)) {
        lightMatrix = ComputeVectorShadowMatrix(shadowParams);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        // Culling is given back at the pass's end: an effect drawn after the
        // shadow pass (a 3D shader effect draws with the culling it finds)
        // would otherwise lose its clockwise triangles.
        FaceCulling culling;
        culling.CullBackFaces(true);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
        const VectorProgram& p = programs[VectorProgram_Triangle];
        glUseProgram(p.program);
        // The other uniforms keep the values of the display's last render.
        glUniformMatrix4fv(p.location[VectorUniform_MVP], 1, GL_FALSE, glm::value_ptr(lightMatrix));
        glUniform2f(p.location[VectorUniform_VIEWPORT], static_cast<float>(shadow->GetWidth()),
                    static_cast<float>(shadow->GetHeight()));
        // This frame's triangles go into the frame's slot, as the render would put them.
        const int index = RenderState::clock.decayIndex & (kVectorHistorySlots - 1);
        history.totals[VectorHistory_Triangles] -= history.slots[static_cast<size_t>(index)][VectorHistory_Triangles].count;
        history.Upload(index, VectorHistory_Triangles, drawList.triangles.begin(), drawList.triangles.count,
                       sizeof(VectorTriangle));
        const VectorDecayHistory::SlotBuffer& slot = history.slots[static_cast<size_t>(index)][VectorHistory_Triangles];
        glBindVertexArray(slot.vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, slot.count * 3);
        if (drawList.texturedTriangles.count > 0) {
            FillTexturedBuffer();
            glBindVertexArray(texturedVertexArray);
            glDrawArrays(GL_TRIANGLES, 0, drawList.texturedTriangles.count * 3);
        }
        glBindVertexArray(0);
        glUseProgram(0);
    }
    shadow->Unbind(saved);
}
