/*
 * Draws a ground grid on the plane y = 0 without any grid mesh. Two triangles cover the viewport,
 * and each fragment follows its view ray to the plane: with near y 2 and far y -6, t is 2 / 8 =
 * 0.25. Hits with t at or below 0 get alpha 0. Init builds the program and the triangles, Begin
 * does the whole draw with the current camera, and End resets state.
 */
#include "nimbar/render/builtin/shGridShader.h"

#include "nimbar/render/target/RenderState.h"

#include <initializer_list>

namespace {

// The positions are already clip coordinates, so they pass through untransformed. Unprojecting the
// same xy at two depths gives two points on one view ray, which the fragment stage joins.
constexpr const char* kVertexText = R"(SHADER_HEADER
layout(location = 0) in vec3 vPos;
uniform mat4 MVPInv;
out vec3 nearPoint;
out vec3 farPoint;
vec3 Unproject(vec2 xy, float z) {
    vec4 p = MVPInv * vec4(xy, z, 1.0);
    return p.xyz / p.w;
}
void main() {
    nearPoint = Unproject(vPos.xy, 0.0);
    farPoint = Unproject(vPos.xy, 1.0);
    gl_Position = vec4(vPos, 1.0);
}
)";

// The fade is 1 at the camera and 0 from 0.04 x 500 = 20 units on. GLSL
// leaves smoothstep undefined when its first edge is not below the second,
// hence 1 - smoothstep(0, 0.04, x) rather than smoothstep(0.04, 0, x).
constexpr const char* kFragmentText = R"(SHADER_HEADER
#define TILE_SIZE 1.0
#define LINE_WIDTH 1.0
in vec3 nearPoint;
in vec3 farPoint;
out vec4 FragColor;
uniform mat4 proj;
uniform mat4 view;
uniform vec3 camPos;
const float kNear = 0.01;
const float kFar = 500.0;
vec4 GridColor(vec3 p) {
    vec2 coord = p.xz / TILE_SIZE;
    vec2 derivative = min(fwidth(coord), vec2(1.0));
    vec2 cell = abs(fract(coord - 0.5) - 0.5) / derivative;
    vec4 color = vec4(vec3(0.3), 1.0 - min(min(cell.x, cell.y), 1.0));
    if (abs(p.x) < LINE_WIDTH * derivative.x) color.rgb = vec3(0.427, 0.792, 0.909);
    if (abs(p.z) < LINE_WIDTH * derivative.y) color.rgb = vec3(0.984, 0.380, 0.490);
    return color;
}
void main() {
    float t = -nearPoint.y / (farPoint.y - nearPoint.y);
    vec3 p = nearPoint + t * (farPoint - nearPoint);
    vec4 clip = proj * view * vec4(p, 1.0);
    float ndcDepth = clip.z / clip.w;
    gl_FragDepth = (gl_DepthRange.diff * ndcDepth + gl_DepthRange.near + gl_DepthRange.far) / 2.0;
    float linearDepth = 2.0 * kNear * kFar / (kFar + kNear - ndcDepth * (kFar - kNear));
    float fade = 1.0 - smoothstep(0.0, 0.04, linearDepth / kFar);
    vec4 color = GridColor(p);
    FragColor = vec4(color.rgb, 0.2 * color.a * fade * float(t > 0.0));
}
)";

// Two triangles over clip space, three floats each.
constexpr float kPlane[18] = {1, 1, 0, -1, -1, 0, -1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};

} // namespace

// Makes GL calls only while names are held, so an object that outlives its context needs
// ForgetGeometry first.
shGridShader::~shGridShader() { DeleteGeometry(); }

void shGridShader::Init() {
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kVertexText, kVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    Compile();
    CreateGeometry();
}

void shGridShader::OnCompiled() {
    shShader3D::OnCompiled();
    // Without a program there is nothing to query; -1 is also what GL returns for an attribute it
    // does not find.
    positionAttribute = program ? glGetAttribLocation(program, "vPos") : -1;
    inverseMvp.LookUp(program);
    projection.LookUp(program);
    view.LookUp(program);
    cameraPosition.LookUp(program);
}

// Needs a current render target with a camera. The matrices are taken afresh on each call, so the
// grid follows camera changes.
void shGridShader::Begin() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    shShader::Begin();
    RenderCamera& camera = *RenderState::GetTarget().camera;
    inverseMvp.value = GetInverseMvp(camera);
    projection.value = camera.projection;
    view.value = camera.view;
    // The last column of the inverse view matrix is its translation, the camera's position in
    // world space.
    cameraPosition.value = glm::vec3(GetInverseView(camera)[3]);
    for (const StoredUniform<glm::mat4>* u : {&inverseMvp, &projection, &view}) u->Upload();
    cameraPosition.Upload();
    if (!program || !vertexArray) return; // a failed build draws nothing
    glBindVertexArray(vertexArray);
    // Six vertices, from the 18 floats of kPlane at three each.
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void shGridShader::End() {
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    shShader::End();
}

// Leaves the geometry names at 0, so a later Init creates the buffers again.
void shGridShader::Release() {
    shShader3D::Release();
    DeleteGeometry();
}

// Drops the names without a GL call, for when the context has gone; with a live context the
// objects would leak.
void shGridShader::ForgetGeometry() { vertexBuffer = vertexArray = 0; }

void shGridShader::CreateGeometry() {
    // A repeated Init keeps the existing geometry.
    if (vertexArray) return;
    glCreateBuffers(1, &vertexBuffer);
    glNamedBufferData(vertexBuffer, sizeof kPlane, kPlane, GL_STATIC_DRAW);
    glCreateVertexArrays(1, &vertexArray);
    // Binding 0 steps 12 bytes per vertex; attribute 0 reads from it and matches location 0 in the
    // vertex text.
    glVertexArrayVertexBuffer(vertexArray, 0, vertexBuffer, 0, 3 * sizeof(float));
    glEnableVertexArrayAttrib(vertexArray, 0);
    glVertexArrayAttribFormat(vertexArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vertexArray, 0, 0);
}

void shGridShader::DeleteGeometry() {
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    // Zeroed names make a second call harmless, as when the destructor follows Release.
    ForgetGeometry();
}
