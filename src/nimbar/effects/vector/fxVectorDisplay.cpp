/*
 * Draws the current render buffer's vector display in the middle of the effect order, with
 * parameters that are fields of this effect and declared as its attributes. The start links the
 * params to the effect's own decay history; the stop and the destructor both cut that link before
 * they release the history. Play moves the display on to a new generation. An update that finds a
 * display then prepares the history, turns the two texture names into GL textures and renders with
 * the params.
 */
#include "nimbar/effects/vector/fxVectorDisplay.h"

#include "nimbar/effects/shader/BlendMode.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/variables/VariableItem.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

#include <iterator>

namespace {

// An enum attribute is an int that picks its name by position, so the names must stand in the
// order of the values. The asserts below compare lengths only: two swapped names would still
// compile and label the stored numbers wrongly.
const char* const kNoCopyNames[] = {"No", "Copy"};
const char* const kExportColorNames[] = {"Copy", "Add", "Max", "Alpha"};
const char* const kFogMaskNames[] = {"None", "RGB", "A", "RGBA"};
const char* const kDepthOpNames[] = {"None", "Test", "Write", "Test & Write"};
static_assert(std::size(kExportColorNames) == ExportColor_Count);
static_assert(std::size(kDepthOpNames) == DepthOp_Count);
static_assert(std::size(kBlendModeNames) == ColorOp_Count, "the colour ops are the blend modes");

} // namespace

// Cuts the link before the release, as OnKillDemo does, because an effect can be destroyed without
// having been stopped; the params must not point at a released history.
fxVectorDisplay::~fxVectorDisplay() {
    params.history.Set(nullptr);
    history.Release();
}

void fxVectorDisplay::DeclareRecord(FxClassInfo& info) {
    info.group = "Vector";
    info.editorColor = kEditorColor;
}

void fxVectorDisplay::DeclareOwnAttributes(FxClassInfo& info, const fxVectorDisplay& sample) {
    using Type = FxAttributeType;
    const VectorDisplayParams& p = sample.params;
    // The field goes by reference so that AddAttributeAt receives the member inside `sample`
    // itself and not a copy. Most fields here sit inside `params`, which a pointer to a member of
    // the effect class cannot name.
    auto add = [&](Type type, const char* name, const auto& field) {
        return info.AddAttributeAt(type, name, sample, field);
    };
    // Takes the field as an int, so an enum parameter has to be declared as a plain int to be
    // listed through this helper.
    auto addEnum = [&](const char* name, const int& field, const char* const* items, int count) {
        return add(Type::Enum, name, field)->SetEnumTable(items, count);
    };
    auto separator = [&] { info.AddAttribute(Type::Separator, "_Separator_", 0); };
    constexpr int kColorOps = static_cast<int>(std::size(kBlendModeNames));

    add(Type::Bool, "Decay Camera", p.decayCamera);
    add(Type::Float, "Decay Steps", p.decaySteps)->SetRange(1.0f, 32.0f);
    add(Type::Float, "Decay Ramp", p.decayRamp)->SetRange(0.0f, 2.0f);
    add(Type::Float, "Decay Initial", p.decayInitial)->SetRange(0.0f, 1.0f);
    add(Type::Float, "Decay Final", p.decayFinal)->SetRange(0.0f, 1.0f);
    add(Type::Vec2, "Thickness Min|Max", p.thicknessMinMax)->SetRange(0.0f, 10.0f);
    add(Type::Float, "Thickness Factor", p.thicknessFactor)->SetRange(0.0f, 2.0f);
    add(Type::Float, "Color Intensity", p.colorIntensity)->SetRange(0.0f, 2.0f);
    add(Type::Float, "Color Brightness", p.colorBrightness)->SetRange(0.0f, 2.0f);
    add(Type::Float, "Color Gamma", p.colorGamma)->SetRange(0.0f, 2.0f);
    add(Type::ColorRGBA, "Color Black", p.colorBlack);
    separator();
    add(Type::String, "Dot Tex", p.dotTextureName);
    addEnum("Dot DepthOp", p.dotDepthOp, kDepthOpNames, DepthOp_Count);
    addEnum("Dot ColorOp", p.dotColorOp, kBlendModeNames, kColorOps);
    add(Type::String, "Line Tex", p.lineTextureName);
    addEnum("Line DepthOp", p.lineDepthOp, kDepthOpNames, DepthOp_Count);
    addEnum("Line ColorOp", p.lineColorOp, kBlendModeNames, kColorOps);
    add(Type::Bool, "Triangle Culling", p.triangleCulling);
    addEnum("Triangle DepthOp", p.triangleDepthOp, kDepthOpNames, DepthOp_Count);
    addEnum("Triangle ColorOp", p.triangleColorOp, kBlendModeNames, kColorOps);
    add(Type::Vec4, "Projection Plan", p.projectionPlan);
    separator();
    add(Type::ColorRGB, "Ambient Col", p.ambientColor);
    add(Type::ColorRGB, "Light Col", p.lightColor);
    add(Type::Vec3, "Light Dir", p.lightDirection);
    add(Type::Float, "Light Diffuse", p.lightDiffuse)->SetRange(0.0f, 1.0f);
    add(Type::Float, "Light Specular", p.lightSpecular)->SetRange(0.0f, 1.0f);
    add(Type::Float, "Light Shadow ", p.lightShadow)->SetRange(0.0f, 1.0f); // saved files know the blank
    // The trailing blank belongs to this name as well; trimming it would change the name of the
    // attribute.
    add(Type::Vec4, "Mapping Factor Uv ", p.mappingFactorUv);
    add(Type::Vec4, "Mapping Factor Mat", p.mappingFactorMat);
    add(Type::Vec2, "Shadow Bias", p.shadowBias)->SetRange(0.0f, 0.1f)->SetInlineLayout();
    add(Type::Vec2, "Shadow Fall", p.shadowFall)->SetRange(0.0f, 1.0f)->SetInlineLayout();
    add(Type::Vec4, "Shadow PosDist", p.shadowPosDist);
    add(Type::String, "Shadow Buffer", p.shadowBufferName);
    add(Type::Vec2, "Fog Zmin|Zmax", p.fogZMinMax)->SetRange(0.0f, 1000.0f);
    add(Type::Float, "Fog Power", p.fogPower)->SetRange(1.0f, 100.0f);
    add(Type::ColorRGB, "Fog Col", p.fogColor);
    addEnum("Fog Mask", p.fogMask, kFogMaskNames, static_cast<int>(std::size(kFogMaskNames)));
    separator();
    // The literal 2 is the length of kNoCopyNames, which no assert checks; a name added there
    // needs the counts here and in the two depth lines changed too.
    addEnum("Import Color", p.importColor, kNoCopyNames, 2);
    addEnum("Import Depth", p.importDepth, kNoCopyNames, 2);
    addEnum("Export Color", p.exportColor, kExportColorNames, ExportColor_Count);
    addEnum("Export Depth", p.exportDepth, kNoCopyNames, 2);
    add(Type::Bool, "Clear OnStart", sample.ClearOnStart);
    separator();
    add(Type::Bool, "Debug Color", sample.DebugColor);
    add(Type::Bool, "Debug Alpha", sample.DebugAlpha);
    add(Type::Bool, "Debug Glow", sample.DebugGlow);
    add(Type::Bool, "Debug Depth", sample.DebugDepth);
    add(Type::Bool, "Debug Brush", sample.DebugBrush);
}

void fxVectorDisplay::OnStartDemo() {
    // The history's GL objects come with the first update, which runs with a
    // context current (a timeline can be started without one: loading, tests).
    params.history.Set(&history);
}

// Leaves the effect ready for another start: OnStartDemo sets the link again and the next update
// makes the history's objects anew.
void fxVectorDisplay::OnKillDemo() {
    params.history.Set(nullptr);
    history.Release();
}

void fxVectorDisplay::OnPlay() {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) display->NextGeneration();
}

void fxVectorDisplay::OnUpdate() {
    VectorDisplay* display = GetCurrentVectorDisplay();
    if (!display) return;
    // Runs only while the history is not ready, so the decay built up by earlier updates is not
    // wiped in every frame. It comes before Render, which reaches the history through the params.
    if (!history.ready) history.Clear();
    // Both names are resolved again in each update, so a renamed texture or a buffer's newly made
    // colour target is picked up without a restart.
    params.dotTexture = ResolveTexture(params.dotTextureName);
    params.lineTexture = ResolveTexture(params.lineTextureName);
    // Rendered here: the buffer must not render it again when it is left.
    RenderBuffer::Current->ClearUsedDisplay(DisplayKind_Vector);
    display->Render(&params, false);
}

void fxVectorDisplay::OnSeek(int, float, float) { GetCurrentVectorDisplay(); }

// Tries the timeline's buffer effects first and the variables second, so a buffer effect hides a
// variable element of the same name. Each lookup that finds nothing usable ends in 0.
GLuint fxVectorDisplay::ResolveTexture(const std::string& name) const {
    if (name.empty()) return 0;
    // A reference's clone has no timeline: then only the variables are searched.
    if (sequence) {
        // The last argument keeps the search to this timeline alone; the cast also turns a missing
        // effect into null, which leads on to the variables.
        if (auto* buffer = dynamic_cast<fxBufferDisplay*>(sequence->FindEffect(name.c_str(), "fxBufferDisplay", false))) {
            Framebuffer& framebuffer = buffer->GetRenderBuffer()->framebuffer;
            // Comes before the colour texture is asked for, so that the buffer has its targets
            // even when nothing has been drawn into it yet.
            framebuffer.EnsureTargets();
            return framebuffer.GetColorTexture();
        }
    }
    // Starts at -1 so that a lookup which leaves the element unset fails the range test below.
    // With 4 elements, 0 to 3 pass and 4 gives the brush.
    int32_t element = -1;
    VariableItem* variable = VariableManager::FindElement(name, element);
    if (!variable || !variable->HasTextures() || element < 0 || element >= variable->GetElementCount()) return 0;
    return variable->GetTexture(element)->GetGLTexture(nullptr, true);
}
