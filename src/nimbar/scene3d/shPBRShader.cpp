/*
 * Keeps the lights, materials and switches of the physically based program on the CPU side and
 * moves them to the GPU when a scene begins. Init builds the program, and OnCompiled then ties
 * attributes, samplers and uniforms to it. BeginScene sets the compile-time constants again before
 * Begin, so a changed light kind or shadow switch is in the program before any uniform is sent to
 * it. Lights and materials travel as whole arrays in two uniform buffers. The shadow targets have
 * a life of their own: PrepareShadowTargets makes them on demand and Release drops them with the
 * rest.
 */
#include "nimbar/scene3d/shPBRShader.h"

#include "nimbar/render/target/RenderState.h"
#include "nimbar/scene3d/ShadowCubeArray.h"
#include "nimbar/scene3d/shPBRShaderStages.h"

#include <algorithm>
#include <string>

namespace {

struct SamplerUnit {
    const char* name;
    int unit;
};
// Each sampler needs a unit of its own here. Left alone, all samplers start at unit 0, where a 2D
// and a cube sampler would meet, and GL refuses a draw whose samplers of different types share a
// unit. A sampler added to the fragment stage therefore needs a row here and a free PbrUnit value.
constexpr SamplerUnit kSamplers[] = {
    {"albedo_tex", PbrUnit_Albedo},           {"normal_tex", PbrUnit_Normal},
    {"metallic_tex", PbrUnit_Metallic},       {"roughness_tex", PbrUnit_Roughness},
    {"ao_tex", PbrUnit_AO},                   {"orm_tex", PbrUnit_ORM},
    {"emissive_tex", PbrUnit_Emissive},       {"irradiance_tex", PbrUnit_Irradiance},
    {"BRDFIntegration_tex", PbrUnit_BrdfIntegration}, {"specular_prefilter_tex", PbrUnit_SpecularPrefilter},
    {"shadowMaps", PbrUnit_ShadowMaps},
};

// Sends the whole block from offset 0, so size must not exceed what CreateBlockBuffer reserved: a
// sub-data upload cannot grow a buffer. Binding by index also sets the general uniform buffer
// binding, which is why that one is cleared at the end.
void UploadBlock(GLuint buffer, int binding, const void* data, GLsizeiptr size) {
    glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), buffer);
    glNamedBufferSubData(buffer, 0, size, data);
    glBindBuffer(GL_UNIFORM_BUFFER, 0); // the indexed binding stays for the draws
}

// Reserves room without contents. The block's values are undefined until the first UploadBlock, so
// a material table must be uploaded once before a draw reads it.
GLuint CreateBlockBuffer(GLsizeiptr size) {
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferData(buffer, size, nullptr, GL_DYNAMIC_DRAW);
    return buffer;
}

// Zeroes the caller's name as well, so a second Release finds nothing to delete and Init knows to
// make the buffer again.
void DeleteBuffer(GLuint& buffer) {
    if (buffer) glDeleteBuffers(1, &buffer);
    buffer = 0;
}

} // namespace

shPBRShader::shPBRShader() { brdfReference.params.fileName = kBrdfReferenceFile; }

// A virtual call in a destructor stops at this class, so an override of Release in a derived class
// does not run from here.
shPBRShader::~shPBRShader() { Release(); }

void shPBRShader::Init() {
    // A stage text that is already set stays, so a different source can be given before Init, and
    // a repeated Init does not replace it.
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, PbrStages::kVertex, kVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, PbrStages::kFragment, kFragmentName);
    // Must come before Compile, or the first program would be built without the constants that the
    // current lights and shadow switch call for.
    SpecializeForLights();
    Compile();
    if (!lightBuffer) lightBuffer = CreateBlockBuffer(sizeof lights);
    if (!materialBuffer) materialBuffer = CreateBlockBuffer(sizeof materials);
    // The image is loaded again only when its name was changed or its source is gone, so repeated
    // Init calls do not reload it.
    if (brdfReference.params.fileName != kBrdfReferenceFile || !brdfReference.HasSource()) {
        brdfReference.Clear();
        brdfReference.params.fileName = kBrdfReferenceFile;
        brdfReference.Resolve(nullptr);
    }
}

void shPBRShader::OnCompiled() {
    shShader3D::OnCompiled();
    // An attribute that the linked program does not use gives -1, the same value as having no
    // program, so code that sets up vertex arrays has one case to test for.
    const auto attribute = [this](const char* name) { return program ? glGetAttribLocation(program, name) : -1; };
    positionAttribute = attribute("vPos");
    normalAttribute = attribute("vNormal");
    texCoordAttribute = attribute("vTexCoords");
    tangentAttribute = attribute("vTangent");
    colorAttribute = attribute("vColor");
    for (const SamplerUnit& sampler : kSamplers) {
        // The unit number belongs to the program object, not to this short-lived uniform, so the
        // assignment has to be repeated for each new program but nothing needs to be kept here.
        StoredUniform<int> unit{sampler.name, sampler.unit};
        unit.LookUp(program);
    }
    // Locations can differ from one build to the next, so old ones must not be used after a
    // rebuild. A new uniform member has to be listed in ForEachUniform to be reached here.
    ForEachUniform([this](auto& uniform) { uniform.LookUp(program); });
}

void shPBRShader::Release() {
    shShader3D::Release();
    // Without a context nothing was made: no GL call then (unit tests destroy effects too).
    DeleteBuffer(lightBuffer);
    DeleteBuffer(materialBuffer);
    ReleaseShadowTargets();
}

// Uploads at once instead of waiting for the next BeginScene, so the matrix can change between the
// draws of one scene.
void shPBRShader::SetModelMatrix(const glm::mat4& matrix) {
    model.value = matrix;
    model.Upload();
}

// Every entry counts, enabled or not: a shadow pass turns lights outside the
// view off for one draw, which must not rebuild the program each time.
void shPBRShader::SpecializeForLights() {
    const bool area = std::any_of(lights.begin(), lights.end(), [](const SceneLight& light) {
        return light.type == SceneLightType_Tube || light.type == SceneLightType_Sphere;
    });
    SetConstBool("PBR_AREA_LIGHTS", area);
    SetConstBool("PBR_SHADOWS", shadows.value);
}

// Needs a current render target with a camera, since the camera is dereferenced without a test.
// Begin has to come before the uploads because it puts the program in use, after any rebuild that
// SpecializeForLights made necessary.
void shPBRShader::BeginScene(bool uploadMaterials) {
    SpecializeForLights();
    Begin();
    glEnable(GL_DEPTH_TEST);
    RenderCamera& camera = *RenderState::GetTarget().camera;
    view.value = camera.view;
    view.Upload();
    projection.value = camera.projection;
    projection.Upload();
    UploadBlock(lightBuffer, kLightBinding, lights.data(), sizeof lights);
    const auto lastEnabled = std::find_if(lights.rbegin(), lights.rend(), [](const SceneLight& l) { return l.bEnabled; });
    // Searching from the back gives the last enabled index plus one. With entries 0 and 5 enabled,
    // the search stops 18 steps from the end, and 24 - 18 = 6 entries are visited; the disabled
    // ones between are skipped in the shader. With no light enabled the search reaches rend() and
    // the count is 0.
    lightCount.value = static_cast<int>(lights.rend() - lastEnabled);
    lightCount.Upload();
    // When this is skipped, the draws read the table as it was last uploaded, so changes to
    // materials since then do not show.
    if (uploadMaterials) UploadMaterials();
    // The fourth column of the inverse view matrix is the eye's world position. The fragment stage
    // takes the view direction from it and also the shadow bias, which grows with distance: with
    // shadowBias at 0.15, a fragment 15 units away gets 0.2.
    camPos.value = glm::vec3(GetInverseView(camera)[3]);
    camPos.Upload();
    ForEachSceneSwitch([](auto& uniform) { uniform.Upload(); });
}

void shPBRShader::UploadMaterials() { UploadBlock(materialBuffer, kMaterialBinding, materials.data(), sizeof materials); }

// Cheap to call before every shadow pass: with the array held and all views alive it returns at
// once. If even one view has lost its image, the whole set is released and made anew, so views and
// framebuffers never mix old and new textures.
bool shPBRShader::PrepareShadowTargets() {
    const bool viewsAlive =
        std::all_of(shadowMaps.begin(), shadowMaps.end(), [](const Texture& cube) { return cube.GetRawImage(); });
    if (shadowArray && viewsAlive) return true;
    ReleaseShadowTargets();
    shadowArray = ShadowCubeArray::Acquire();
    for (int i = 0; i < kMaxLights; ++i) {
        Texture& cube = shadowMaps[static_cast<size_t>(i)];
        // The view shares the array's storage, so depth drawn through it is what the fragment
        // stage reads from the array at this light's index. By the 6 x light + face layout, light
        // 3 owns layers 18 to 23.
        Texture::AttachDepthCubeView(cube, "ShadowMap_High_" + std::to_string(i), shadowArray->GetName(),
                                     ShadowCubeArray::FirstLayer(i), ShadowCubeArray::kSize);
        GLuint& framebuffer = shadowFramebuffers[static_cast<size_t>(i)];
        glCreateFramebuffers(1, &framebuffer);
        // Attaching the cube without naming a face makes the attachment layered: all six faces are
        // reachable in one pass, and the drawing program picks the face by layer.
        glNamedFramebufferTexture(framebuffer, GL_DEPTH_ATTACHMENT, cube.GetGLTexture(nullptr, false), 0);
        // There is no colour attachment, so drawing and reading colour are both turned off and the
        // pass leaves depth alone.
        glNamedFramebufferDrawBuffer(framebuffer, GL_NONE);
        glNamedFramebufferReadBuffer(framebuffer, GL_NONE);
    }
    return true;
}

// An index outside 0 to 23 gives 0 instead of reading past the array. To GL, 0 is the default
// framebuffer, so a caller must check for it before binding, or the shadow pass would draw there.
GLuint shPBRShader::GetShadowFramebuffer(int light) const {
    return light >= 0 && light < kMaxLights ? shadowFramebuffers[static_cast<size_t>(light)] : 0;
}

GLuint shPBRShader::GetShadowArray() const { return shadowArray ? shadowArray->GetName() : 0; }

// Serves both the final release and the start of a rebuild. Names are zeroed and the guard skips
// empty ones, so it makes no framebuffer call when nothing was made. Resetting the pointer gives
// up only this program's share of the array; other programs that hold it keep theirs.
void shPBRShader::ReleaseShadowTargets() {
    for (GLuint& framebuffer : shadowFramebuffers) {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    for (Texture& cube : shadowMaps) cube.Clear();
    shadowArray.reset();
}
