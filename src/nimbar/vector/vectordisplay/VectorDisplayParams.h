#pragma once
// Everything a vector display draws with: decay, thickness, colour, the pen,
// the brushes, depth and colour operations per primitive kind, fog, light,
// shadow, imports and exports. A display keeps its own record; a display
// effect renders it with another, which the display copies first.
//
//   VectorDisplayParams params;           // the defaults
//   params.colorBrightness = 0.5f;
//   display.Render(&params, false);       // CopyFrom, then draw
//
// Enumerated fields arrive from effect JSON unchecked: the op tables below
// read a value outside its enumeration as the field's default.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/vector/display/DisplayParams.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <string>

class Framebuffer;
class VectorDecayHistory;

enum VectorImport : int { VectorImport_No = 0, VectorImport_Copy = 1 }; // also Export Depth
enum ExportColor : int { ExportColor_Copy = 0, ExportColor_Add, ExportColor_Max, ExportColor_Alpha, ExportColor_Count };
enum FogMask : int { FogMask_None = 0, FogMask_RGB, FogMask_A, FogMask_RGBA };
enum DepthOp : int { DepthOp_None = 0, DepthOp_Test, DepthOp_Write, DepthOp_TestWrite, DepthOp_Count };
enum ColorOp : int {
    ColorOp_Copy = 0,
    ColorOp_AlphaCopy,
    ColorOp_Add,
    ColorOp_Max,
    ColorOp_AlphaAdd,
    ColorOp_Sub,
    ColorOp_AlphaSub,
    ColorOp_Count
};

class VectorDisplayParams : public DisplayParams {
public:
    int GetKind() const override; // 0
    // Every field, strings and references included; null changes nothing.
    void CopyFrom(const DisplayParams* other) override;

    float decaySteps = 10.0f;   // "Decay Steps": history slots drawn, 1..32
    float decayFinal = 0.2f;    // "Decay Final": alpha of the oldest slot drawn
    float decayInitial = 0.2f;  // "Decay Initial": alpha of the slot one frame old
    float decayRamp = 1.0f;     // "Decay Ramp": exponent of the alpha ramp
    bool decayCamera = false;   // "Decay Camera": old slots keep the camera they were seen with
    glm::vec2 thicknessMinMax{0.1f, 2.0f}; // "Thickness Min|Max": clamp of the on-screen half thickness
    float thicknessFactor = 1.0f; // "Thickness Factor"
    float penThickness = 0.5f;
    float colorIntensity = 1.0f;  // "Color Intensity"
    float colorBrightness = 1.0f; // "Color Brightness": the glow
    float colorGamma = 1.0f;      // "Color Gamma"
    glm::vec4 penColor{1.0f, 1.0f, 1.0f, 1.0f}; // the appenders use rgb
    std::string dotTextureName;   // "Dot Tex"
    int dotDepthOp = DepthOp_Test;      // "Dot DepthOp"
    int dotColorOp = ColorOp_AlphaAdd;  // "Dot ColorOp"
    std::string lineTextureName;  // "Line Tex"
    int lineDepthOp = DepthOp_Test;     // "Line DepthOp"
    int lineColorOp = ColorOp_AlphaAdd; // "Line ColorOp"
    bool triangleCulling = true;        // "Triangle Culling"
    int triangleDepthOp = DepthOp_TestWrite; // "Triangle DepthOp"
    int triangleColorOp = ColorOp_Copy;      // "Triangle ColorOp"
    glm::vec4 projectionPlan{0.0f, 1.0f, 0.0f, 0.0f}; // "Projection Plan": normal, offset
    int fogMask = FogMask_RGBA;                 // "Fog Mask"
    glm::vec2 fogZMinMax{500.0f, 1000.0f};      // "Fog Zmin|Zmax"
    float fogPower = 3.0f;                      // "Fog Power"
    glm::vec3 fogColor{0.0f, 0.0f, 0.0f};       // "Fog Col"
    glm::vec3 ambientColor{1.0f, 1.0f, 1.0f};   // "Ambient Col"
    glm::vec4 colorBlack{0.0f, 0.0f, 0.0f, 1.0f}; // "Color Black": fill without PTF_COLOR_BACK
    glm::vec3 lightColor{1.0f, 1.0f, 1.0f};     // "Light Col"
    glm::vec3 lightDirection{0.0f, -0.5f, -1.0f}; // "Light Dir": where the light travels
    float lightDiffuse = 0.0f;  // "Light Diffuse"
    float lightSpecular = 0.0f; // "Light Specular"
    float lightShadow = 0.0f;   // "Light Shadow ": 0 skips the shadow lookup
    float spare = 0.0f;
    glm::vec2 shadowBias{0.0f, 0.0f};                 // "Shadow Bias": minimum, slope
    glm::vec2 shadowFall{0.0f, 1.0f};                 // "Shadow Fall": soft range in shadow sizes
    glm::vec4 shadowPosDist{0.0f, 0.0f, 0.0f, 100.0f}; // "Shadow PosDist": look-at point, half size
    std::string shadowBufferName;                     // "Shadow Buffer"
    glm::vec4 mappingFactorUv{1.0f, 1.0f, 1.0f, 1.0f};  // "Mapping Factor Uv "
    glm::vec4 mappingFactorMat{1.0f, 1.0f, 1.0f, 1.0f}; // "Mapping Factor Mat"
    int importColor = VectorImport_No;    // "Import Color"
    int importDepth = VectorImport_No;    // "Import Depth"
    int exportColor = ExportColor_Add;    // "Export Color"
    int exportDepth = VectorImport_No;    // "Export Depth"
    GLuint dotTexture = 0;  // resolved from the name each frame; 0 = the brush
    GLuint lineTexture = 0; // likewise
    DependencyLink<Framebuffer> shadowFramebuffer; // its depth is the shadow map
    DependencyLink<VectorDecayHistory> history;    // none: the display's own
};

// GL state an operation selects.
struct VectorDepthState {
    bool test;
    bool write;
};
struct VectorBlendState {
    bool enabled;
    GLenum rgbEquation; // the alpha equation is always max
    GLenum sourceFactor;
    GLenum destinationFactor;
};

// `op` outside its enumeration reads as `fallback` (the field's default).
VectorDepthState GetDepthOpState(int op, int fallback);
VectorBlendState GetColorOpBlend(int op, int fallback);
VectorBlendState GetExportColorBlend(int op); // outside: Add, the default

// Sets the state (GL).
void ApplyDepthState(const VectorDepthState& state);
void ApplyBlendState(const VectorBlendState& state);

// Leaves min < max alone; otherwise swaps them and, when equal, adds 0.0001 to max.
void OrderRange(glm::vec2& range);
