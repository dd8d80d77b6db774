/*
 * Feeds a 3D shader effect with the lights of another effect through a uniform buffer of its own.
 * The start resolves the loader by name and creates the buffer filled with zeros; a draw copies
 * the loader's current light block in, binds the buffer and then lets the base class draw. The
 * buffer lives from start to kill, with the destructor as a fallback.
 */
#include "veltrions/tesmar/fxRevealFog/fxRevealFog.h"

#include "nimbar/render/gl/GlLoaded.h"
#include "nimbar/variables/VariableManager.h"

#include <array>

fxRevealFog::fxRevealFog(FxClassInfo* info) : FxClass(info) {}

fxRevealFog::~fxRevealFog() {
    if (IsGlLoaded()) DeleteLightBuffer();
}

void fxRevealFog::AddLinkAttributes(FxClassInfo& info) {
    info.editorColor = kEditorColor;
    // This attribute is added last, so finding it means both are already there and a repeated call
    // adds nothing.
    if (info.FindAttribute("Lights MeshStart")) return;
    const fxRevealFog sample(&info);
    info.AddAttribute(FxAttributeType::String, "Lights FxGLTFLoader", sample, &fxRevealFog::loaderName);
    info.AddAttribute(FxAttributeType::Int, "Lights MeshStart", sample, &fxRevealFog::meshStart);
}

void fxRevealFog::OnStartDemo() {
    fxShader3d::OnStartDemo();
    fxBase* found = !loaderName.empty() && sequence
                        ? sequence->FindEffect(loaderName.c_str(), fxGLTFLoader::kClassName, true)
                        : nullptr;
    loader.Set(dynamic_cast<fxGLTFLoader*>(found));
    const float warpOffset = VariableManager::GetElementFloat("Mesh_Var.warp_offsetz");
    const float warpLength = VariableManager::GetElementFloat("Mesh_Var.warp_length");
    // With an offset of 2, a length of 54 and meshStart 3, z is -2 - 162 = -164.
    meshStartOffset = glm::vec3(0.0f, 0.0f, -warpOffset - static_cast<float>(meshStart) * warpLength);
    // Zeros are 24 disabled lights: what the fog reads until a loader's block arrives.
    DeleteLightBuffer();
    if (!IsGlLoaded()) return;
    static const std::array<uint8_t, kLightBlockBytes> kDisabledLights{};
    glCreateBuffers(1, &lightBuffer);
    glNamedBufferData(lightBuffer, kLightBlockBytes, kDisabledLights.data(), GL_DYNAMIC_DRAW);
}

void fxRevealFog::OnKillDemo() {
    DeleteLightBuffer();
    fxShader3d::OnKillDemo();
}

void fxRevealFog::DeleteLightBuffer() {
    if (lightBuffer) glDeleteBuffers(1, &lightBuffer);
    // Zeroing the name lets the kill, a restart and the destructor all call this without deleting
    // twice.
    lightBuffer = 0;
}

void fxRevealFog::DrawGeometry() {
    if (lightBuffer) {
        if (const fxGLTFLoader* source = loader.Get())
            glNamedBufferSubData(lightBuffer, 0, kLightBlockBytes, source->shader.lights.data());
        // Bound again at every draw, since the binding point is context state that other drawing
        // may have changed.
        glBindBufferBase(GL_UNIFORM_BUFFER, shPBRShader::kLightBinding, lightBuffer);
    }
    fxShader3d::DrawGeometry();
}
