/*
 * Draws the vector triangles gathered in one buffer into a shadow map, seen from the light of a
 * chosen display effect, and passes the light matrix to a shader. The start resolves three effects
 * by name; each update follows those links again, finds the shadow buffer through the display
 * effect's params, draws, and computes the matrix from the same params.
 */
#include "nimbar/effects/vector/fxVectorShadow.h"

#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/shader/fxShader.h"
#include "nimbar/effects/vector/fxVectorDisplay.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "nimbar/vector/vectordisplay/VectorShadow.h"

#include <glm/gtc/type_ptr.hpp>

namespace {

// The effect of that name and class in `timeline` alone; null for an empty name or no timeline.
fxBase* FindInOwnTimeline(const EffectTimeline* timeline, const std::string& name, const char* className) {
    if (name.empty() || !timeline) return nullptr;
    return timeline->FindEffect(name.c_str(), className, false);
}

} // namespace

void fxVectorShadow::DeclareRecord(FxClassInfo& info) {
    info.group = "Vector";
    info.editorColor = kEditorColor;
}

void fxVectorShadow::DeclareOwnAttributes(FxClassInfo& info, const fxVectorShadow& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::String, "Vector Buffer", sample, &fxVectorShadow::VectorBuffer)
        ->SetTooltip("DisplayBuffer destination where the shadow will be render in the depth buffer");
    info.AddAttribute(Type::String, "Vector Display", sample, &fxVectorShadow::VectorDisplayName)
        ->SetTooltip("VectorDisplay source where the shadow params are set");
    info.AddAttribute(Type::Bool, "Clear", sample, &fxVectorShadow::Clear);
    info.AddAttribute(Type::String, "Shader", sample, &fxVectorShadow::Shader)
        ->SetTooltip("fxShader which need the shadow matrix");
    info.AddAttribute(Type::String, "ShaderVarMat", sample, &fxVectorShadow::ShaderVarMat)
        ->SetTooltip("Shader variable name which will receive the shadow ortho matrix");
}

// The three names are read here only, so a change to one takes effect at the next start. "Clear",
// "ShaderVarMat" and the display effect's shadow buffer name are read in the update instead.
void fxVectorShadow::OnStartDemo() {
    bufferEffect.Set(FindInOwnTimeline(sequence, VectorBuffer, "fxBufferDisplay"));
    displayEffect.Set(FindInOwnTimeline(sequence, VectorDisplayName, "fxVectorDisplay"));
    shaderEffect.Set(FindInOwnTimeline(sequence, Shader, "fxShader"));
}

void fxVectorShadow::OnUpdate() {
    auto* buffer = dynamic_cast<fxBufferDisplay*>(bufferEffect.Get());
    // An empty name and a name that was not found both leave the link null, so both end up at the
    // default buffer.
    RenderBuffer& target = buffer ? *buffer->GetRenderBuffer() : RenderBuffer::Default;
    auto* display = dynamic_cast<VectorDisplay*>(target.GetDisplay(DisplayKind_Vector, false));
    if (!display) return;
    auto* source = dynamic_cast<fxVectorDisplay*>(displayEffect.Get());
    if (!source) return;
    // The shadow buffer is looked for in the display effect's own timeline only.
    auto* shadow = dynamic_cast<fxBufferDisplay*>(
        FindInOwnTimeline(source->sequence, source->params.shadowBufferName, "fxBufferDisplay"));
    if (!shadow) return;
    // Overwrites the target display's own params before drawing, and they stay that way after this
    // update.
    display->params.CopyFrom(&source->params);
    display->RenderShadowMap(&shadow->GetRenderBuffer()->framebuffer, source->params, Clear);
    // Map and matrix must come from the same params; otherwise the shader would look up its
    // shadows at the wrong places.
    HandMatrixToShader(ComputeVectorShadowMatrix(source->params));
}

void fxVectorShadow::HandMatrixToShader(const glm::mat4& light) {
    // The link turns null when the shader effect goes away, so it is tested at each call and not
    // just at the start.
    auto* shader = dynamic_cast<fxShader*>(shaderEffect.Get());
    if (!shader || ShaderVarMat.empty()) return;
    // A name the program does not have changes nothing (SetUniform says false).
    if (shShader* program = shader->GetShaderProgram()) program->SetUniform(ShaderVarMat.c_str(), glm::value_ptr(light));
}
