/*
 * Draws triangles as wireframe in one pass by giving the fragment stage a distance to each edge.
 * The vertex stage passes positions through, the geometry stage applies MVP and works out the
 * heights, and the fragment stage blends the two colours. Init must gather sources and the
 * attribute name before the base builds.
 */
#include "nimbar/effects/basic/shBasicShader3d.h"

#include <algorithm>

namespace {

// Leaves positions untransformed, since the geometry stage multiplies them by MVP.
constexpr const char* kVertexText = R"(SHADER_HEADER
in vec4 position;
void main() {
    gl_Position = position;
}
)";

// dist carries, at each corner, that corner's height over the opposite edge
// (device units times LINE_BOLD) in its own component: interpolated, each
// component is the distance to one edge.
constexpr const char* kGeometryText = R"(SHADER_HEADER
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
uniform float LINE_BOLD;
uniform mat4 MVP;
out vec4 dist;
float Height(vec2 corner, vec2 p, vec2 q) {
    vec2 a = LINE_BOLD * (p - corner);
    vec2 b = LINE_BOLD * (q - corner);
    return abs(a.x * b.y - a.y * b.x) / length(a - b);
}
void main() {
    vec4 P0 = MVP * gl_in[0].gl_Position;
    vec4 P1 = MVP * gl_in[1].gl_Position;
    vec4 P2 = MVP * gl_in[2].gl_Position;
    vec2 p0 = P0.xy / P0.w;
    vec2 p1 = P1.xy / P1.w;
    vec2 p2 = P2.xy / P2.w;
    gl_Position = P0;
    dist = vec4(Height(p0, p1, p2), 0.0, 0.0, 1.0) * P0.w;
    EmitVertex();
    gl_Position = P1;
    dist = vec4(0.0, Height(p1, p0, p2), 0.0, 1.0) * P1.w;
    EmitVertex();
    gl_Position = P2;
    dist = vec4(0.0, 0.0, Height(p2, p0, p1), 1.0) * P2.w;
    EmitVertex();
    EndPrimitive();
}
)";

// The nearest edge decides: d = 0 gives the pure line colour, d = 1 a quarter of it, and d = 2
// only 1/65536.
constexpr const char* kFragmentText = R"(SHADER_HEADER
uniform vec3 LINE_COLOR;
uniform vec3 FILL_COLOR;
in vec4 dist;
out vec4 FragColor;
void main() {
    float d = min(dist.x, min(dist.y, dist.z));
    float I = exp2(-2.0 * d * d * d);
    FragColor = vec4(mix(FILL_COLOR, LINE_COLOR, I), 1.0);
}
)";

// Must match the input's name in the vertex text.
constexpr const char* kPositionName = "position";

} // namespace

void shBasicShader3d::Init() {
    if (!GetStage(SHADER_ID_Geometry).source) SetStageSource(SHADER_ID_Geometry, kGeometryText, kGeometryName);
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kVertexText, kVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    // Begin runs Init again after a failed build: the name is bound once.
    if (std::find(attributeNames.begin(), attributeNames.end(), kPositionName) == attributeNames.end())
        attributeNames.emplace_back(kPositionName);
    // Comes last, so the build sees the sources and the attribute name.
    shShader3D::Init();
}

void shBasicShader3d::OnCompiled() {
    shShader3D::OnCompiled();
    lineBold.LookUp(program);
    lineColor.LookUp(program);
    fillColor.LookUp(program);
}

void shBasicShader3d::Begin() {
    // The base makes the program current before the three uploads.
    shShader3D::Begin();
    lineBold.Upload();
    lineColor.Upload();
    fillColor.Upload();
}
