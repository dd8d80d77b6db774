/*
 * Holds the GLSL of the cube shadow pass and ties its uniforms to the stored values. Init fills
 * the stages and compiles, OnCompiled finds the locations, and SetModelMatrix is called per mesh.
 * Positions reach world space in the vertex stage and are projected only in the geometry stage.
 */
#include "nimbar/render/builtin/shSimpleDepthShader.h"

namespace {

constexpr const char* kVertexText = R"(SHADER_HEADER
layout(location = 0) in vec3 vPos;
layout(location = 2) in vec2 vTexCoords;
uniform mat4 model;
out vec2 worldTexCoords;
void main() {
    worldTexCoords = vTexCoords;
    gl_Position = model * vec4(vPos, 1.0);
}
)";

// 18 is 6 faces times 3 vertices; a larger loop needs a larger max_vertices.
constexpr const char* kGeometryText = R"(SHADER_HEADER
layout(triangles) in;
layout(triangle_strip, max_vertices = 18) out;
uniform mat4 shadowMatrices[6];
in vec2 worldTexCoords[];
out vec4 FragPos;
out vec2 TexCoords;
void main() {
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < 3; ++i) {
            gl_Layer = face;
            FragPos = gl_in[i].gl_Position;
            TexCoords = worldTexCoords[i];
            gl_Position = shadowMatrices[face] * FragPos;
            EmitVertex();
        }
        EndPrimitive();
    }
}
)";

// Depth is linear: 5 units away with far_plane 25 stores 0.2. far_plane starts at 0, so set it
// before drawing.
constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec4 FragPos;
in vec2 TexCoords;
uniform vec3 lightPos;
uniform float far_plane;
uniform sampler2D albedo_tex;
void main() {
    if (texture(albedo_tex, TexCoords).a <= 0.1) discard;
    gl_FragDepth = length(FragPos.xyz - lightPos) / far_plane;
}
)";

} // namespace

void shSimpleDepthShader::Init() {
    // A stage that already has a source keeps it, so text set before Init wins over the embedded
    // one.
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kVertexText, kVertexName);
    if (!GetStage(SHADER_ID_Geometry).source) SetStageSource(SHADER_ID_Geometry, kGeometryText, kGeometryName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    Compile();
}

void shSimpleDepthShader::OnCompiled() {
    shShader3D::OnCompiled();
    positionAttribute = program ? glGetAttribLocation(program, "vPos") : -1;
    texCoordAttribute = program ? glGetAttribLocation(program, "vTexCoords") : -1;
    model.LookUp(program);
    lightPos.LookUp(program);
    farPlane.LookUp(program);
    albedoUnit.LookUp(program);
}

void shSimpleDepthShader::SetModelMatrix(const glm::mat4& matrix) {
    model.value = matrix;
    model.Upload();
}
