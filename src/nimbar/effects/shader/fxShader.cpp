/*
 * Runs a shader program over geometry, with its stage files, textures, blending and viewport
 * exposed as attributes. The program and the geometry come from GetShaderProgram and DrawGeometry,
 * which are empty here, so without replacements nothing is compiled or drawn. Load, start, edits
 * and the button all lead to CompileShaders, which leaves its outcome in compileLog, and OnUpdate
 * draws only while that text is empty. A draw first collects the textures of the slots, then
 * begins the program, binds, draws, unbinds, and finally passes on the viewport it drew into.
 */
#include "nimbar/effects/shader/fxShader.h"

#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/effects/shader/BlendMode.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/TextureSlotArrays.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/render/texture/TextureImage.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const char* const kTimeModeNames[] = {"Fx", "Sequence", "Demo", "System"};
constexpr const char* kShaderFolder = "shader";
// Used both to declare the slot attributes and to parse their names back in TextureSlotOf.
constexpr const char* kTexturePrefix = "Textures/Tex";
// These three names declare the attributes and are compared against later to find the stage, so
// both uses share the constants.
constexpr const char* kVertexName = "Shaders/Vertex";
constexpr const char* kGeometryName = "Shaders/Geometry";
constexpr const char* kFragmentName = "Shaders/Fragment";

// A slot's image kind picks its bind target; no image binds as 2D.
GLenum SlotTarget(const Texture& texture) {
    const GLenum target = TextureBindTarget(texture.GetImageKind());
    return target ? target : GL_TEXTURE_2D;
}

// The UV and MAT blocks of a slot: those of the texture variable element it
// is linked to, else its own.
const Texture& PlacementSource(const Texture& slot) {
    const TextureVariable* link = slot.GetVariableLink();
    if (!link) return slot;
    // The link is the variable's own: asking it for its element's texture changes nothing.
    const Texture* element = const_cast<TextureVariable*>(link)->GetTexture(slot.GetVariableElement());
    // A link whose element gives no texture falls back to the slot's own blocks.
    return element ? *element : slot;
}

// The slot number of an exact "Textures/Tex<i>" name, -1 otherwise.
int TextureSlotOf(const std::string& fullName) {
    // "Textures/Tex7" gives 7, while "Textures/Tex", "Textures/Tex07" and "Textures/Tex7x" give
    // -1.
    if (!StartsWith(fullName, kTexturePrefix)) return -1;
    const std::string digits = fullName.substr(std::char_traits<char>::length(kTexturePrefix));
    // At most two digits get through, so stoi below can neither throw nor overflow.
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    // Refuses a leading zero so that each slot has one spelling; a lone "0" is still slot 0.
    if (digits.size() == 2 && digits[0] == '0') return -1;
    const int slot = std::stoi(digits);
    return slot < fxShader::kTextureSlots ? slot : -1;
}

// Clamped in float first: a NaN takes the low end, and no value reaches an
// int conversion outside the range.
int ClampToInt(float value, float low, float high) {
    if (!(value >= low)) return static_cast<int>(low); // NaN too
    // Limiting comes before the conversion: 1e20 with a high end of 1919 becomes 1919, where
    // converting it directly would be undefined.
    return static_cast<int>(std::trunc(std::min(value, high)));
}

PixelRect CurrentViewport() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

} // namespace

// Asking also records the path, so a second call with the same path answers false. Only the path
// is compared; new text in the same file does not count as a change.
bool ShaderFile::CheckChanged() {
    if (path == builtPath) return false;
    builtPath = path;
    return true;
}

fxShader::fxShader(FxClassInfo* info)
    : FxClass(info), vertexFile(SHADER_ID_Vertex), geometryFile(SHADER_ID_Geometry), fragmentFile(SHADER_ID_Fragment) {}

fxShader::~fxShader() = default;

void fxShader::DeclareRecord(FxClassInfo& info) {
    info.group = "_HIDDEN_";
    info.editorColor = 0xff57494a;
}

void fxShader::DeclareOwnAttributes(FxClassInfo& info, const fxShader& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Enum, "BlendMode", s, &fxShader::blendMode)
        ->SetEnumTable(kBlendModeNames, kBlendModeCount);
    info.AddAttribute(Type::Bool, "DepthBuffer", s, &fxShader::depthTest);
    info.AddAttribute(Type::Enum, "TimeMode", s, &fxShader::timeMode)
        ->SetEnumTable(kTimeModeNames, std::size(kTimeModeNames));
    info.AddAttribute(Type::Vec4, "Viewport", s, &fxShader::viewport)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Button, "Compile", s, &fxShader::compileAction)->SetTooltip("Compil shader");
    info.AddAttribute(Type::Bool, "Shaders/AutoCompilation", s, &fxShader::autoCompilation);
    struct StageFile {
        const char* name;
        // A reference, so that the path handed to AddAttributeAt below is the sample's own field
        // and not that of a copy.
        const ShaderFile& file;
        const char* filter;
    };
    for (const StageFile& f : {StageFile{kVertexName, s.vertexFile, ".vs"},
                               StageFile{kGeometryName, s.geometryFile, ".gs"},
                               StageFile{kFragmentName, s.fragmentFile, ".fs|.glsl"}}) {
        // Each file shows the source its stage holds below its field.
        info.AddAttributeAt(Type::File, f.name, s, f.file.path)
            ->SetFileFilter(f.filter)
            ->SetFileFolder(kShaderFolder)
            ->SetEditorWidget(&fxShader::DrawSourceEditorWidget);
    }
    // Declares "Textures/Tex0" upwards, written without leading zeros, the form TextureSlotOf
    // accepts.
    for (int i = 0; i < kTextureSlots; ++i)
        info.AddAttributeAt(Type::Texture, kTexturePrefix + std::to_string(i), s, s.textures[i])
            ->SetFileFilter(".png|.jpg|.hdr");
    info.AddAttribute(Type::Float, "PostProcess/GlowAlpha", s, &fxShader::glowAlpha)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "PostProcess/BlurDepth", s, &fxShader::blurDepth)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Bool, "Debug/DrawColor", s, &fxShader::debugDrawColor);
    info.AddAttribute(Type::Bool, "Debug/DrawAlpha", s, &fxShader::debugDrawAlpha);
    info.AddAttribute(Type::Bool, "Debug/DrawDepth", s, &fxShader::debugDrawDepth);
    info.AddAttribute(Type::Bool, "Debug/DrawGlow", s, &fxShader::debugDrawGlow);
    info.AddAttribute(Type::Bool, "Debug/DrawBlur", s, &fxShader::debugDrawBlur);
}

void fxShader::DrawGeometry() {}

shShader* fxShader::GetShaderProgram() const { return nullptr; }

// Gives -1 for every other attribute, including "Shaders/AutoCompilation".
int fxShader::StageOfFileAttribute(const std::string& fullName) {
    if (fullName == kVertexName) return SHADER_ID_Vertex;
    if (fullName == kGeometryName) return SHADER_ID_Geometry;
    if (fullName == kFragmentName) return SHADER_ID_Fragment;
    return -1;
}

// Returns true when a build was attempted, not when it succeeded; the outcome is in compileLog. It
// returns false without a program, or when no path changed and force is off.
bool fxShader::CompileShaders(bool force) {
    shShader* program = GetShaderProgram();
    if (!program) return false;
    ShaderFile* files[] = {&vertexFile, &geometryFile, &fragmentFile};
    bool changed[3] = {};
    bool anyChanged = false;
    // Every file is asked, with no early exit, because CheckChanged also stores the path. Stopping
    // at the first change would leave the others to report theirs on the next call.
    for (int i = 0; i < 3; ++i) anyChanged |= changed[i] = files[i]->CheckChanged();
    if (!force && !anyChanged) return false;
    for (int i = 0; i < 3; ++i)
        if (force || changed[i]) program->LoadStageFile(files[i]->stage, files[i]->path.c_str(), true);
    // True only when the effect has a sequence and that sequence has an owner.
    program->fullDemo = sequence && sequence->GetOwner();

    // The stage files that changed have been loaded by now, but without a fragment path the
    // program is not compiled and its earlier build is left alone.
    if (fragmentFile.path.empty()) {
        Log::Get().Print("[Shader] %s empty!\n", Name.c_str());
        compileLog = kEmptyLog;
        return true;
    }
    // A vertex stage alone links (and paints the viewport white): a fragment
    // file that gave no text at any load must not be built over.
    if (!program->GetStage(SHADER_ID_Fragment).source) {
        Log::Get().Print("[Shader] %s: no fragment source in %s\n", Name.c_str(), fragmentFile.path.c_str());
        compileLog = "No fragment source: " + fragmentFile.path + "\n";
        return true;
    }
    program->Compile();
    // The error text belongs to the shShader class, not to this program, so it is read straight
    // after the compile. An empty text is what lets OnUpdate draw.
    compileLog = shShader::GetErrorText();
    return true;
}

void fxShader::OnCompileButton(fxBase* effect) {
    // Forces a reload of all three files, which is how new text under an unchanged path gets
    // picked up. An effect of another type is ignored.
    if (auto* shader = dynamic_cast<fxShader*>(effect)) shader->CompileShaders(true);
}

void fxShader::ResolveTextures() {
    for (Texture& texture : textures) texture.Resolve(sequence);
}

void fxShader::OnStartDemo() {
    // Costs only three path comparisons when OnLoadPhase has already built these files.
    CompileShaders(false);
    ResolveTextures();
}

void fxShader::OnLoadPhase(int phase) {
    if (phase == 1) CompileShaders(false);
}

void fxShader::OnAttributeChanged(FxAttribute& attribute) {
    // Only the vertex file's change triggers this, but CompileShaders checks all three paths and
    // so also takes in geometry and fragment paths changed before it.
    if (attribute.fullName == kVertexName) CompileShaders(false);
}

void fxShader::OnAttributeEdited(FxAttribute& attribute) {
    // Any edit in the group resolves all slots again, not just the edited one.
    if (StartsWith(attribute.fullName, "Textures/"))
        ResolveTextures();
    else if (StartsWith(attribute.fullName, "Shaders/"))
        CompileShaders(false);
}

std::string fxShader::GetAttributeLabel(const FxAttribute& attribute) const {
    const int slot = TextureSlotOf(attribute.fullName);
    // The program is asked for only when the attribute is a texture slot; other attributes go
    // straight to the base label.
    const shShader* program = slot >= 0 ? GetShaderProgram() : nullptr;
    if (program)
        for (const ShaderUniform& uniform : program->GetUniforms())
            if (uniform.semantic == UniformSemantic_Texture0 + slot) return uniform.name;
    return fxBase::GetAttributeLabel(attribute);
}

// Binds nothing itself: it collects each slot's GL name and target for OnUpdate to bind, and fills
// the shared slot arrays. In the returned mask bit i stands for slot i, so slots 0 and 3 give 9.
uint32_t fxShader::BindSlots(uint32_t (&names)[kTextureSlots], GLenum (&targets)[kTextureSlots]) {
    uint32_t used = 0;
    for (int i = 0; i < kTextureSlots; ++i) {
        glm::vec2 scale{1.0f, 1.0f};
        names[i] = textures[i].GetGLTexture(&scale, true);
        targets[i] = SlotTarget(textures[i]);
        // Written for empty slots too, so a slot that lost its picture does not keep the scale of
        // an earlier draw.
        TextureSlotArrays::lod[static_cast<size_t>(i)] = scale;
        if (!names[i]) continue;
        used |= 1u << i;
        const Texture& placement = PlacementSource(textures[i]);
        TextureSlotArrays::Set(i, scale, placement.uv, placement.mat);
    }
    return used;
}

// Needs the mask and targets that BindSlots gave for this draw, since binding 0 clears one target
// of a unit and leaves its others bound.
void fxShader::UnbindSlots(uint32_t usedMask, const GLenum (&targets)[kTextureSlots]) const {
    for (int i = 0; i < kTextureSlots; ++i) {
        if (!(usedMask & (1u << i))) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(targets[i], 0);
        TextureSlotArrays::ResetLod(i);
    }
    // Programs that bind on the active unit (the copy program) expect unit 0.
    glActiveTexture(GL_TEXTURE0);
}

void fxShader::ApplySubViewport() const {
    if (const std::optional<PixelRect> rect = ComputeSubViewport(viewport, CurrentViewport()))
        glViewport(rect->x, rect->y, rect->width, rect->height);
}

void fxShader::ApplyViewportOut(const shShader& program) const {
    const int index = program.GetViewportOutIndex();
    // A negative index means there is nothing to hand on, and the upper check keeps the lookup
    // inside the uniform list.
    if (index < 0 || index >= static_cast<int>(program.GetUniforms().size())) return;
    const RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    const glm::vec2 picture = PictureSize(buffer.GetWidth(), buffer.GetHeight(), buffer.viewportScale);
    glm::vec4 u(0.0f, 0.0f, 1.0f, 1.0f);
    const int location = program.GetUniforms()[static_cast<size_t>(index)].location;
    // Reads the value stored in the program object, which works after End because the program need
    // not be current. Without a location the default (0, 0, 1, 1) stays.
    if (location >= 0 && program.GetProgram()) glGetUniformfv(program.GetProgram(), location, glm::value_ptr(u));
    ComputeViewportOut(CurrentViewport(), picture, u).Apply();
}

void fxShader::OnUpdate() {
    shShader* program = GetShaderProgram();
    if (!program) return;
    const bool debug = debugDrawColor || debugDrawAlpha || debugDrawDepth || debugDrawGlow || debugDrawBlur;
    // The flag is updated before the log check, so it follows the debug switches even while a
    // failed build keeps the effect from drawing. The constant is widened to 32 bits before it is
    // inverted, so that the mask clears that flag alone.
    flags = debug ? flags | fxBaseFlags_DebugView : flags & ~uint32_t{fxBaseFlags_DebugView};
    if (!compileLog.empty()) return;

    uint32_t names[kTextureSlots] = {};
    GLenum targets[kTextureSlots] = {};
    // Comes before Begin, so the slot arrays already hold this effect's values when the program
    // starts.
    const uint32_t used = BindSlots(names, targets);
    ApplySubViewport();
    program->timeMode = timeMode;
    program->Begin();
    // Binding waits until every texture has given its name, so no GetGLTexture call falls between
    // these binds and the draw.
    for (int i = 0; i < kTextureSlots; ++i) {
        if (!(used & (1u << i))) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(targets[i], names[i]);
    }
    ApplyBlendMode(blendMode);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    DrawGeometry();
    UnbindSlots(used, targets);
    program->End();
    ApplyViewportOut(*program);
}

// Takes offset and size as fractions of the current viewport; nullopt means leave the viewport as
// it is.
std::optional<PixelRect> ComputeSubViewport(const glm::vec4& v, const PixelRect& current) {
    if (v == glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)) return std::nullopt; // any NaN compares unequal
    // Keeps the divisions by w and h below away from zero.
    if (current.width <= 0 || current.height <= 0) return std::nullopt;
    const float w = static_cast<float>(current.width), h = static_cast<float>(current.height);
    // A negative width is measured in viewport heights, so it keeps its shape when the window
    // changes: -1 in 1920 x 1080 gives 0.5625 of the width, 1080 pixels.
    const float widthFraction = v.z < 0.0f ? -v.z * h / w : v.z;
    const float heightFraction = v.w < 0.0f ? -v.w * w / h : v.w;
    // The offset stops one pixel short of the far edge, so there is always room for the minimum
    // size of 1 below.
    const int x0 = ClampToInt(w * v.x, 0.0f, w - 1.0f);
    const int y0 = ClampToInt(h * v.y, 0.0f, h - 1.0f);
    // The size is cut at the edge: in 1920 pixels an offset of 0.5 starts at 960, and a requested
    // 1080 becomes 960.
    const int width = ClampToInt(w * widthFraction, 1.0f, w - static_cast<float>(x0));
    const int height = ClampToInt(h * heightFraction, 1.0f, h - static_cast<float>(y0));
    // The offset is added to the current origin, so the result stays inside a viewport that is
    // itself only part of the buffer.
    return PixelRect{current.x + x0, current.y + y0, width, height};
}

// Works on its arguments alone and sets no GL state; the caller applies the result.
ViewportRect ComputeViewportOut(const PixelRect& drawn, const glm::vec2& picture, const glm::vec4& u) {
    // All ones selects the whole picture there too.
    return ComposeViewportRect(ViewportRect::FromPixels(drawn, picture, false), {u.x, u.y, u.z, u.w}, nullptr);
}
