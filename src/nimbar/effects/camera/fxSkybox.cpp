#include "nimbar/effects/camera/fxSkybox.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/shader/BlendMode.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/RenderState.h"

#include <iterator>

namespace {

constexpr const char* kSkyFilter = ".png|.jpg|.hdr";

constexpr const char* kVertexText = R"(SHADER_HEADER
layout(location = 0) in vec3 aPos;
uniform mat4 MVP;
out vec3 TexCoords;
void main() {
    TexCoords = aPos;
    gl_Position = (MVP * vec4(aPos, 1.0)).xyww;
}
)";

constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec3 TexCoords;
out vec4 FragColor;
uniform samplerCube skybox;
uniform vec4 vMulColor;
uniform vec4 vAddColor;
void main() {
    vec3 c = texture(skybox, TexCoords).rgb;
    c = c / (c + vec3(1.0));
    c = pow(c, vec3(1.0 / 2.2));
    FragColor = vec4(c, 1.0) * vMulColor + vAddColor;
}
)";

// Loading an environment picture renders its cube faces and leaves
// framebuffer 0 (read and draw) and its own viewport behind: a sky resolved
// in the middle of a frame (its first draw, or a restart: the "ReInit"
// button, properties loaded onto the started effect) must leave the rest of
// the frame drawing into the frame's target.
class ScopedDrawTarget {
public:
    ScopedDrawTarget() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    ~ScopedDrawTarget() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
    ScopedDrawTarget(const ScopedDrawTarget&) = delete;
    ScopedDrawTarget& operator=(const ScopedDrawTarget&) = delete;

private:
    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {};
};

} // namespace

// clang-format off
const std::array<float, fxSkybox::kCubeVertexCount * 3> fxSkybox::kCubeVertices = {
    -1,  1, -1,  -1, -1, -1,   1, -1, -1,   1, -1, -1,   1,  1, -1,  -1,  1, -1, // z = -1
    -1, -1,  1,  -1, -1, -1,  -1,  1, -1,  -1,  1, -1,  -1,  1,  1,  -1, -1,  1, // x = -1
     1, -1, -1,   1, -1,  1,   1,  1,  1,   1,  1,  1,   1,  1, -1,   1, -1, -1, // x = +1
    -1, -1,  1,  -1,  1,  1,   1,  1,  1,   1,  1,  1,   1, -1,  1,  -1, -1,  1, // z = +1
    -1,  1, -1,   1,  1, -1,   1,  1,  1,   1,  1,  1,  -1,  1,  1,  -1,  1, -1, // y = +1
    -1, -1, -1,  -1, -1,  1,   1, -1, -1,   1, -1, -1,  -1, -1,  1,   1, -1,  1, // y = -1
};
// clang-format on

void shSkybox::Init() {
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kVertexText, kVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    shShader3D::Init();
}

void shSkybox::OnCompiled() {
    shShader3D::OnCompiled();
    addColor.LookUp(program);
    mulColor.LookUp(program);
}

void shSkybox::Begin() {
    shShader::Begin();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL); // the sky lies on the far plane, where the cleared depth is
    const RenderCamera& camera = *RenderState::GetTarget().camera;
    mvp = camera.projection * glm::mat4(glm::mat3(camera.view));
    if (mvpLocation >= 0) glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, glm::value_ptr(mvp));
    addColor.Upload();
    mulColor.Upload();
}

fxSkybox::~fxSkybox() { DeleteCube(); }

void fxSkybox::DeclareRecord(FxClassInfo& info) {
    info.group = "3d";
    info.editorColor = kEditorColor;
}

void fxSkybox::DeclareOwnAttributes(FxClassInfo& info, const fxSkybox& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Texture, "Skybox", s, &fxSkybox::sky)->SetFileFilter(kSkyFilter);
    info.AddAttribute(Type::Float, "Intensity", s, &fxSkybox::Intensity)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::ColorRGBA, "ColorMul", s, &fxSkybox::ColorMul);
    info.AddAttribute(Type::ColorRGBA, "ColorAdd", s, &fxSkybox::ColorAdd);
    info.AddAttribute(Type::Enum, "ColorBlend", s, &fxSkybox::ColorBlend)
        ->SetEnumTable(kBlendModeNames, std::size(kBlendModeNames));
}

void fxSkybox::OnStartDemo() {
    // GPU objects are made for a screen: without "Default" there is no GL
    // context (the effect still starts, and draws nothing).
    if (!RenderBuffer::Default.framebuffer.IsCreated()) return;
    if (!vertexArray) {
        glGenVertexArrays(1, &vertexArray);
        glGenBuffers(1, &vertexBuffer);
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(kCubeVertices), kCubeVertices.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        glEnableVertexAttribArray(0);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (!program.GetProgram()) program.Init();
    // The picture loads here rather than in the middle of the first frame.
    ResolveSky();
}

void fxSkybox::OnKillDemo() { DeleteCube(); }

void fxSkybox::DeleteCube() {
    if (!vertexArray) return;
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &vertexBuffer);
    vertexArray = vertexBuffer = 0;
}

GLuint fxSkybox::ResolveSky() {
    const ScopedDrawTarget target;
    sky.Resolve(sequence);
    return sky.GetGLTexture(nullptr, true);
}

// Bound to the cube-map target, a 2D picture is a GL error at every draw.
GLuint fxSkybox::GetSkyTexture() {
    const GLuint name = ResolveSky();
    if (!name) return 0;
    if (IsCubeMapKind(sky.GetImageKind())) return name;
    const std::string& shown = sky.params.fileName.empty() ? sky.params.referenceName : sky.params.fileName;
    if (shown != refusedName) {
        refusedName = shown;
        Log::Get().Print("[fxSkybox] \"%s\" is no cube map: the sky is not drawn\n", shown.c_str());
    }
    return 0;
}

void fxSkybox::OnUpdate() {
    const float k = GetFade() * Intensity;
    program.mulColor.value = k * ColorMul;
    program.addColor.value = k * ColorAdd;
    if (!vertexArray) return; // no screen at the start
    const GLuint cubeMap = GetSkyTexture();
    if (!cubeMap) return;
    program.Begin();
    ApplyBlendMode(ColorBlend);
    glBindVertexArray(vertexArray);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glDrawArrays(GL_TRIANGLES, 0, kCubeVertexCount);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    program.End(); // depth test off, no program
}
