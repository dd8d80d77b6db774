/*
 * Draws geometry with the camera matrix of the current render target. Init supplies a vertex stage
 * that needs only MVP, and OnCompiled finds its location after each build. Begin and
 * UpdateDrawUniforms both fetch the matrix afresh, so a change between draws takes effect only
 * after UpdateDrawUniforms.
 */
#include "nimbar/render/shader/shShader3D.h"

#include "nimbar/render/target/RenderState.h"

#include <glad/gl.h>

#include <glm/gtc/type_ptr.hpp>

namespace {

constexpr const char* kVertexText = R"(SHADER_HEADER
layout(location = 0) in vec4 position;
uniform mat4 MVP;
void main() {
    gl_Position = MVP * position;
}
)";

} // namespace

void shShader3D::Init() {
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kVertexText, kVertexName);
    Compile();
}

void shShader3D::OnCompiled() {
    mvpLocation = program ? glGetUniformLocation(program, "MVP") : -1;
    if (mvpLocation >= 0) glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, glm::value_ptr(mvp));
}

void shShader3D::Begin() {
    shShader::Begin();
    glEnable(GL_DEPTH_TEST);
    UploadMvpFromRenderBuffer();
}

// Depth testing ends up off whatever it was before Begin.
void shShader3D::End() {
    glDisable(GL_DEPTH_TEST);
    shShader::End();
}

void shShader3D::UpdateDrawUniforms() {
    UploadMvpFromRenderBuffer();
    // "MVP" is the render buffer's, uploaded just now: its stored value (zeros
    // in an effect's value buffer) must not overwrite it.
    for (const ShaderUniform& uniform : GetUniforms())
        if (uniform.type == UniformType_Mat4 && !uniform.constLineIndex && uniform.location != mvpLocation)
            UploadUniform(uniform);
}

// A program without MVP returns before touching the target; otherwise the current target must have
// a camera.
void shShader3D::UploadMvpFromRenderBuffer() {
    if (mvpLocation < 0) return;
    mvp = RenderState::GetTarget().camera->mvp;
    glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, glm::value_ptr(mvp));
}
