#pragma once
// Gives vector triangles a cast shadow: placed after the effects that append
// triangles and before the fxVectorDisplay that renders them, it draws those
// triangles from that display effect's light into the depth of the buffer
// effect its "Shadow Buffer" names (the shadow map), and can hand the light
// matrix to a shader effect so that other geometry samples the same map.
//
//   fx->SetState(1);        // OnStartDemo: the three names resolved in the effect's own timeline
//   fx->ExternalUpdate();   // OnUpdate: the shadow map drawn, the matrix handed on
//
// Every missing link (no display, no display effect, no shadow buffer, no
// program, no such uniform) makes the update do nothing, silently.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/effects/framework/FxClass.h"

#include <string>

class fxBufferDisplay;
class fxVectorDisplay;
class VectorDisplay;

class fxVectorShadow : public FxClass<fxVectorShadow, fxBase> {
public:
    static constexpr const char* kClassName = "fxVectorShadow";
    static constexpr uint32_t kEditorColor = 0xff5ceaf4; // the "Vector" group's

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxVectorShadow& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    std::string VectorBuffer;  // "Vector Buffer": empty = "Default"
    std::string VectorDisplayName; // "Vector Display"
    std::string Shader;        // "Shader": class "fxShader" or a subclass
    std::string ShaderVarMat;  // "ShaderVarMat": the uniform receiving the light matrix
    DependencyLink<fxBase> bufferEffect;  // resolved at the start; none when not found
    DependencyLink<fxBase> displayEffect;
    DependencyLink<fxBase> shaderEffect;
    bool Clear = true; // the shadow map's depth cleared before drawing

private:
    void HandMatrixToShader(const glm::mat4& light);
};
