/*
 * Holds the GLSL text of two programs and the GL handling around them. A derived Init passes its
 * stage table to InitStages, which fills the stages still without source, runs shShader3D::Init
 * and makes the one buffer. The OnCompiled overrides then tie the uniforms to the program, the
 * shared placement ones before each program's own. End undoes bindings, while Release and the
 * destructor give the buffer back, so these calls need the GL context that made it.
 */
#include "veltrions/tesmar/fxBackCircuit/shBackCircuitObject.h"

namespace {

// The placement both programs share, as GLSL.
#define OBJECT_PLACEMENT                                                                                        \
    "uniform mat4 MVP;\n"                                                                                       \
    "uniform vec4 OBJ_SIZE;\n"                                                                                  \
    "uniform vec4 OBJ_POS;\n"                                                                                   \
    "uniform vec4 OBJ_SHIFT;\n"                                                                                 \
    "vec4 PlaceObject(vec4 p) {\n"                                                                              \
    "    return vec4(p.xyz * OBJ_SIZE.xyz * vec3(OBJ_SHIFT.y, OBJ_SHIFT.y, 1.0)\n"                              \
    "                + OBJ_POS.xyz * vec3(OBJ_SHIFT.x, OBJ_SHIFT.x, 1.0) + vec3(0.0, 0.0, OBJ_SHIFT.z), p.w);\n"    \
    "}\n"

// OBJ_SHIFT is absent from texCoord, so shifting moves the object on screen without sliding its
// picture. With x 0.5, size 100, position 78 and a texture 256 wide, texCoord.x is (50 + 78) / 256
// = 0.5. While OBJ_SHIFT is at its default of zero, PlaceObject multiplies x and y by 0, so the
// shift must be set for the object to have any extent there.
constexpr const char* kMappingVertex = "SHADER_HEADER\n"
                                       "layout(location = 0) in vec3 position;\n" OBJECT_PLACEMENT
                                       "uniform vec2 TEXTURE_SIZE;\n"
                                       "out vec2 texCoord;\n"
                                       "void main() {\n"
                                       "    texCoord = (position.xy * OBJ_SIZE.xy + OBJ_POS.xy) / TEXTURE_SIZE;\n"
                                       "    gl_Position = MVP * PlaceObject(vec4(position, 1.0));\n"
                                       "}\n";

constexpr const char* kMappingFragment = R"(SHADER_HEADER
in vec2 texCoord;
uniform sampler2D TEXTURE;
out vec4 fragColor;
void main() {
    fragColor = texture(TEXTURE, texCoord);
}
)";

// Passes the raw position on, because the geometry stage does the placement and projection: it
// needs all three projected corners at once to measure the edge distances.
constexpr const char* kWireframeVertex = R"(SHADER_HEADER
layout(location = 0) in vec3 position;
void main() {
    gl_Position = vec4(position, 1.0);
}
)";

// Each corner's distance to the opposite edge, in units of LINE_BOLD times
// the projected picture, is interpolated across the triangle (times w, so
// that it runs linearly on screen).
constexpr const char* kWireframeGeometry = "SHADER_HEADER\n"
                                           "layout(triangles) in;\n"
                                           "layout(triangle_strip, max_vertices = 3) out;\n" OBJECT_PLACEMENT
                                           "uniform float LINE_BOLD;\n"
                                           "out vec4 edgeDistance;\n"
                                           "void main() {\n"
                                           "    vec4 clip[3];\n"
                                           "    vec2 p[3];\n"
                                           "    for (int i = 0; i < 3; ++i) {\n"
                                           "        clip[i] = MVP * PlaceObject(gl_in[i].gl_Position);\n"
                                           "        p[i] = clip[i].xy / clip[i].w;\n"
                                           "    }\n"
                                           "    for (int i = 0; i < 3; ++i) {\n"
                                           "        vec2 a = LINE_BOLD * (p[(i + 1) % 3] - p[i]);\n"
                                           "        vec2 b = LINE_BOLD * (p[(i + 2) % 3] - p[i]);\n"
                                           "        float h = abs(a.x * b.y - a.y * b.x)\n"
                                           "                  / length(LINE_BOLD * (p[(i + 1) % 3] - p[(i + 2) % 3]));\n"
                                           "        vec4 d = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                           "        d[i] = h;\n"
                                           "        edgeDistance = d * clip[i].w;\n"
                                           "        gl_Position = clip[i];\n"
                                           "        EmitVertex();\n"
                                           "    }\n"
                                           "    EndPrimitive();\n"
                                           "}\n";

// The smallest of the three distances decides the colour. With LINE_INTENSITY at 1 the shift
// cancels: d = 0 gives exp2(0) = 1 and full LINE_COLOR, d = 1 gives exp2(-2) = 0.25, which the
// next step maps to 0, so the line ends exactly there. Each component of LINE_INTENSITY moves the
// limit of one edge.
constexpr const char* kWireframeFragment = R"(SHADER_HEADER
in vec4 edgeDistance;
uniform vec3 LINE_INTENSITY;
uniform vec3 LINE_COLOR;
uniform vec3 FILL_COLOR;
out vec4 fragColor;
void main() {
    vec3 d3 = edgeDistance.xyz + 1.0 - LINE_INTENSITY;
    float d = min(d3.x, min(d3.y, d3.z));
    float intensity = exp2(-2.0 * d * d * d);
    intensity = max(intensity - 0.25, 0.0) / 0.75;
    fragColor = vec4(mix(FILL_COLOR, LINE_COLOR, intensity), 1.0);
}
)";

#undef OBJECT_PLACEMENT

} // namespace

shBackCircuitObject::~shBackCircuitObject() {
    // An object that never ran Init, or was released, holds 0 and makes no GL call here.
    if (buffer) glDeleteBuffers(1, &buffer);
}

void shBackCircuitObject::InitStages(std::initializer_list<Stage> list) {
    // A source set before Init wins over the built-in text. This has to happen ahead of
    // shShader3D::Init, which compiles what the stages hold.
    for (const Stage& stage : list)
        if (!GetStage(stage.id).source) SetStageSource(stage.id, stage.text, stage.name);
    shShader3D::Init();
    // A second Init keeps the existing buffer instead of leaking its name.
    if (!buffer) glGenBuffers(1, &buffer);
}

// Uniform locations belong to one linked program, so they must be looked up again whenever the
// program is rebuilt.
void shBackCircuitObject::OnCompiled() {
    shShader3D::OnCompiled();
    objSize.LookUp(program);
    objPos.LookUp(program);
    objShift.LookUp(program);
}

void shBackCircuitObject::End() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Core GL refuses attribute switches without a vertex array bound.
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    // The enable flag is stored in the bound vertex array, so a caller that keeps using that array
    // has to enable attribute 0 again.
    if (vertexArray) glDisableVertexAttribArray(0);
    // Clears the binding of the active texture unit alone; other units keep theirs.
    glBindTexture(GL_TEXTURE_2D, 0);
    shShader3D::End();
}

void shBackCircuitObject::Release() {
    if (buffer) glDeleteBuffers(1, &buffer);
    // Zeroed so that the destructor or a second Release does not delete a name GL may have given
    // out again, and so that a later Init makes a new buffer.
    buffer = 0;
    shShader3D::Release();
}

void shBackCircuitObjectMapping::Init() {
    InitStages({{SHADER_ID_Fragment, kMappingFragment, kFragmentName}, {SHADER_ID_Vertex, kMappingVertex, kVertexName}});
}

void shBackCircuitObjectMapping::OnCompiled() {
    shBackCircuitObject::OnCompiled();
    textureSize.LookUp(program);
    // The value is the index of a texture unit, not a texture name; with the default 0 the sampler
    // reads unit 0.
    textureUnit.LookUp(program);
}

// The fragment stage reads edgeDistance, which only the geometry stage writes, so a replacement
// for either must keep that variable.
void shBackCircuitObjectWireframe::Init() {
    InitStages({{SHADER_ID_Fragment, kWireframeFragment, kFragmentName},
                {SHADER_ID_Vertex, kWireframeVertex, kVertexName},
                {SHADER_ID_Geometry, kWireframeGeometry, kGeometryName}});
}

void shBackCircuitObjectWireframe::OnCompiled() {
    shBackCircuitObject::OnCompiled();
    lineIntensity.LookUp(program);
    // A larger LINE_BOLD makes the lines thinner, since it multiplies the measured distances. At
    // the default 5, with w and LINE_INTENSITY at 1, a line reaches 1 / 5 = 0.2 of a clip unit
    // inwards from its edge.
    lineBold.LookUp(program);
    lineColor.LookUp(program);
    fillColor.LookUp(program);
}
