/*
 * Draws a textured quad with a tint and an offset colour. Init prepares sources and attribute
 * names for the base build, OnCompiled finds the uniforms, and Begin sends the two colours for the
 * draw that follows.
 */
#include "nimbar/effects/shader/shImage3d.h"

#include <algorithm>

namespace {

constexpr const char* kVertexText = R"(SHADER_HEADER
in vec4 vsPosition;
in vec2 vsTexCoord;
uniform mat4 MVP;
out vec2 fsTexCoord;
void main() {
    gl_Position = MVP * vsPosition;
    fsTexCoord = vsTexCoord;
}
)";

constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 fsTexCoord;
out vec4 FragColor;
uniform vec4 MUL_COLOR;
uniform vec4 ADD_COLOR;
uniform sampler2D TEX_ID;
void main() {
    FragColor = texture(TEX_ID, fsTexCoord) * MUL_COLOR + ADD_COLOR;
}
)";

// The position in this list is the attribute location, so the order must match the vertex layout
// of the callers.
constexpr const char* kAttributeNames[] = {"vsPosition", "vsTexCoord"};

} // namespace

void shImage3d::Init() {
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kVertexText, kVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    // Begin runs Init again after a failed build: appending every time would
    // bind the names a second time, at locations 2 and 3.
    for (const char* attribute : kAttributeNames)
        if (std::find(attributeNames.begin(), attributeNames.end(), attribute) == attributeNames.end())
            attributeNames.emplace_back(attribute);
    shShader3D::Init();
}

void shImage3d::OnCompiled() {
    shShader3D::OnCompiled();
    // Uniform locations belong to one linked program, so they are looked up again after a build.
    mulColor.LookUp(program);
    addColor.LookUp(program);
    textureUnit.LookUp(program);
}

void shImage3d::Begin() {
    // The base goes first because a uniform upload needs the program in use.
    shShader3D::Begin();
    mulColor.Upload();
    addColor.Upload();
}
