#pragma once
// The GLSL effects' base: a program built from up to three stage files
// ("Shaders/Vertex", "Shaders/Geometry", "Shaders/Fragment"), fed up to 25
// textures ("Textures/Tex0".."Tex24", slot i on unit i), blended by the
// "BlendMode" table (BlendMode.h), depth-tested on "DepthBuffer", timed by
// "TimeMode" and drawn into an optional sub-viewport ("Viewport"). What it
// draws belongs to the subclasses (DrawGeometry, GetShaderProgram):
// fxShader2d draws a full-screen quad; a plain fxShader has no program and
// draws nothing.
//
//   effect JSON loaded     // the "Shaders/Vertex" hook builds the program; its
//                          // ATTR= uniforms become attributes of this instance
//   fx->SetState(1);       // OnStartDemo: a changed path rebuilds; textures resolved
//   fx->ExternalUpdate();  // OnUpdate: slots bound, blend, depth, DrawGeometry
//   fx->GetShaderProgram()->SetUniform("fSpeed", &speed);   // other effects, by name
//
// A build that fails (or has no fragment source) leaves a non-empty compile
// log, and the effect draws nothing until a later build succeeds (a new path,
// the "Compile" button). The program and its GL objects live as long as the
// effect. Main thread only.
//
// "Shaders/AutoCompilation", "PostProcess/GlowAlpha", "PostProcess/BlurDepth"
// and the five "Debug/..." switches are stored and saved; no drawing step reads them.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/target/ViewportRect.h"
#include "nimbar/render/texture/Texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <string>

class shShader;

// One stage's file: the attribute's path and the path the program was last built from.
struct ShaderFile {
    explicit ShaderFile(int stage_) : stage(stage_) {}

    // True when the path differs from that of the last build; the path then
    // counts as built.
    bool CheckChanged();

    std::string path;
    std::string builtPath = "#"; // matches no real path: the first check reports a change
    int stage;                   // SHADER_ID_Vertex, _Geometry or _Fragment
};

class fxShader : public FxClass<fxShader, fxBase> {
public:
    static constexpr const char* kClassName = "fxShader";
    static constexpr int kTextureSlots = 25;
    static constexpr int kUniformWords = 4096; // the program's value buffer
    static constexpr const char* kEmptyLog = "Empty shader\n";

    explicit fxShader(FxClassInfo* info);
    ~fxShader() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxShader& sample);

    // A build when a path changed since the last one, then the textures resolved.
    void OnStartDemo() override;
    void OnUpdate() override;
    // Phase 1 (after "Properties"): a build when a path changed, for files
    // that carry no "Shaders/Vertex", whose hook would have built it, so that
    // the uniform attributes exist before "PropertiesDynamic" is applied.
    void OnLoadPhase(int phase) override;
    void OnAttributeChanged(FxAttribute& attribute) override; // "Shaders/Vertex": build when changed
    void OnAttributeEdited(FxAttribute& attribute) override;  // "Textures/": resolve; "Shaders/": build
    // "Textures/Tex<i>": the name of the program's sampler on unit i, when there is one.
    std::string GetAttributeLabel(const FxAttribute& attribute) const override;

    // Draws the geometry while program, textures, blending and depth are set.
    virtual void DrawGeometry();
    // The effect's program; none here. (Const: labels are asked of a const
    // effect, and the program they read is the effect's own.)
    virtual shShader* GetShaderProgram() const;

    // Rebuilds the program from the files whose path changed since the last
    // build, or from all of them with `force`. False without a program or
    // when no path changed (nothing done); true after a build was tried, whose
    // result the compile log holds (empty after a success).
    bool CompileShaders(bool force);
    // The "Compile" button: every stage read again and built.
    static void OnCompileButton(fxBase* effect);
    // Every slot resolved against the effect's timeline.
    void ResolveTextures();

    // The editor widget of the three file attributes (fxShaderPanel.cpp): the
    // stage's current source in a read-only box 512 px wide and 16 lines
    // high; nothing without a program or for another attribute.
    void DrawSourceEditor(const FxAttribute& attribute) const;
    // The same as the file attributes' editor widget (FxEditorWidget), for any effect.
    static void DrawSourceEditorWidget(fxBase* effect, const FxAttribute& attribute);
    // The stage a file attribute names, -1 for other names.
    static int StageOfFileAttribute(const std::string& fullName);

    bool autoCompilation = true;
    bool depthTest = false;
    float glowAlpha = 0.0f;
    float blurDepth = 0.0f;
    bool debugDrawDepth = false;
    bool debugDrawAlpha = false;
    bool debugDrawColor = false;
    bool debugDrawGlow = false;
    bool debugDrawBlur = false;
    int32_t blendMode = 0;
    int32_t timeMode = 0;
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    ShaderFile vertexFile;
    ShaderFile geometryFile;
    ShaderFile fragmentFile;
    Texture textures[kTextureSlots];
    std::string compileLog;
    uint32_t uniformValues[kUniformWords] = {};
    FxButtonAction compileAction = &fxShader::OnCompileButton;

private:
    // Per-frame steps.
    uint32_t BindSlots(uint32_t (&names)[kTextureSlots], GLenum (&targets)[kTextureSlots]);
    void UnbindSlots(uint32_t usedMask, const GLenum (&targets)[kTextureSlots]) const;
    void ApplySubViewport() const;
    void ApplyViewportOut(const shShader& program) const;
};

// The sub-viewport of "Viewport" fractions (x, y from the lower-left corner,
// width, height; a negative size is a fraction of the other side) inside the
// current viewport. None for (0, 0, 1, 1) exactly (NaN counts as different)
// and for a current viewport of no pixels. Fractions are clamped as floats:
// the corner stays inside (NaN: 0), the size within 1 .. what remains (NaN: 1).
std::optional<PixelRect> ComputeSubViewport(const glm::vec4& fractions, const PixelRect& current);

// The output rectangle of a VIEWPORTOUT value `u` (corners in fractions of the
// drawn viewport, y from the top) on a picture of `picture` pixels; (1, 1, 1, 1)
// selects the whole picture.
ViewportRect ComputeViewportOut(const PixelRect& drawn, const glm::vec2& picture, const glm::vec4& u);
