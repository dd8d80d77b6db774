/*
 * Runs a GL program built from up to six stage sources, rebuilding it lazily when something it was
 * built from has changed. Begin brings the constant lines up to date, rebuilds if a stage is dirty
 * or there is no program, binds it, then sends viewport, clock and uniform values. A build
 * assembles each stage through ShaderAssembler, gets its object through the shared registry, and
 * links only if no error text was collected. Uniform records live in uniformTable, whose constant
 * changes come back here as dirty bits. The registry, error text, assembly buffer and
 * current-shader pointer are shared by all programs.
 */
#include "nimbar/render/shader/shShader.h"

#include "nimbar/render/gl/GlInfoLog.h"
#include "nimbar/render/shader/ShaderAssembler.h"
#include "nimbar/render/shader/ShaderContext.h"
#include "nimbar/render/shader/ShaderObjectCache.h"
#include "nimbar/render/shader/ShaderRegistry.h"
#include "nimbar/render/shader/ShaderSource.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/core/Log.h"

#include <glad/gl.h>

#include <algorithm>

namespace {

// Set by Begin and cleared by End or ForgetGlObjects. It decides whether a uniform write is
// uploaded at once.
shShader* currentShader = nullptr;

// Indexed by stage number, so the order must follow the SHADER_ID values.
constexpr const char* kStageHeading[SHADER_ID_Count] = {
    "Vertex Shader:\n",   "Fragment Shader:\n",           "Compute Shader:\n",
    "Geometry Shader:\n", "Tesselation Control Shader:\n", "Tesselation Evaluation Shader:\n"};

bool IsStage(int stage) { return stage >= 0 && stage < SHADER_ID_Count; }

// GL keeps a deleted program alive while it is the current one, so a later
// restore of that name (the text renderer saves and restores the current
// program) would name nothing. Compile leaves its program current without
// making the shader current, so the shader pointer cannot tell: ask GL.
void DeleteProgram(GLuint program) {
    // With program 0 no GL call is made, so a shader that went through ForgetGlObjects can be
    // destroyed without touching GL here.
    if (!program) return;
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == program) glUseProgram(0);
    glDeleteProgram(program);
}

} // namespace

shShader::shShader() { GetRegistry().AddShader(this); }

shShader::~shShader() {
    GetRegistry().RemoveShader(this);
    // The base End only: a subclass's End restores GL state it no longer owns here.
    if (currentShader == this) shShader::End();
    DeleteProgram(program);
    // The stages keep their uses of cached objects: those entries stay until exit.
}

// Built on first use, so a shader with static storage can register from its constructor, and the
// registry still exists when that shader is destroyed.
ShaderRegistry& shShader::GetRegistry() {
    static ShaderRegistry registry;
    return registry;
}

shShader* shShader::GetCurrent() { return currentShader; }

// One text for all programs: each build clears it first, so it describes the latest build and not
// a particular shader.
std::string& shShader::MutableErrorText() {
    static std::string text;
    return text;
}

std::string& shShader::MutableAssemblyBuffer() {
    static std::string text;
    return text;
}

const std::string& shShader::GetErrorText() { return MutableErrorText(); }
const std::string& shShader::GetAssemblyBuffer() { return MutableAssemblyBuffer(); }

void shShader::Init() { Compile(); }

// After a failed build program stays 0, so each further Begin tries the build again and binds
// program 0 if it fails once more.
void shShader::Begin() {
    // Must come before the dirty test: a changed constant line marks the stages dirty, and the
    // rebuild then happens in this same Begin.
    UpdateConstants();
    if (!program || dirtyMask) Init();
    glUseProgram(program);
    currentShader = this;
    // Viewport and clock are read before the uniform loop because UploadUniform hands resolution,
    // timeValue and deltaTime on to the table.
    UploadResolution();
    UploadTime();
    // A non-zero constLineIndex means the value is compiled into the stage headers, so there is
    // nothing to upload.
    for (const ShaderUniform& uniform : GetUniforms())
        if (!uniform.constLineIndex) UploadUniform(uniform);
}

void shShader::End() {
    glUseProgram(0);
    currentShader = nullptr;
}

// Stage sources and stage objects are kept; program 0 alone makes the next Begin build again.
void shShader::Release() {
    if (currentShader == this) End();
    DeleteProgram(program);
    program = 0;
    attributeNames.clear(); // the next Init appends them again
}

// Drops the handles without any GL call, unlike Release.
void shShader::ForgetGlObjects() {
    if (currentShader == this) currentShader = nullptr;
    program = 0;
}

// Handles are zeroed before the cache is emptied, otherwise the next CompileStage would release an
// object that is already gone. The linked programs stay, but their dirty stages make the next
// Begin rebuild them.
void shShader::ReleaseAllStageObjects() {
    ShaderRegistry& registry = GetRegistry();
    for (shShader* shader : registry.shaders) {
        for (ShaderStage& stage : shader->stages) stage.object = 0;
        shader->MarkAllStagesDirty();
    }
    ReleaseAllShaderObjects(registry);
}

// OnCompiled runs after a failed build too, when program is 0 and the locations are -1.
bool shShader::Compile() {
    const bool built = BuildProgram();
    OnCompiled();
    return built;
}

bool shShader::BuildProgram() {
    // Forces every stage through assembly again; CompileStage would otherwise keep any stage that
    // still has an object.
    MarkAllStagesDirty();
    std::string& errors = MutableErrorText();
    errors.clear();
    DeleteProgram(program);
    program = 0;
    ForgetLocations();

    // A program with only a fragment stage gets the default vertex file. Loading it sets the
    // vertex origin to LoadedFile, so later builds find a vertex stage and skip this.
    const bool fragmentOnly = stages[SHADER_ID_Fragment].origin != ShaderSourceOrigin::None &&
                              stages[SHADER_ID_Vertex].origin == ShaderSourceOrigin::None;
    if (fragmentOnly) LoadStageFile(SHADER_ID_Vertex, kDefaultVertexFile, false);
    // Named by the fragment stage; a compute program has none.
    const bool computeOnly = stages[SHADER_ID_Fragment].origin == ShaderSourceOrigin::None &&
                             stages[SHADER_ID_Compute].origin != ShaderSourceOrigin::None;
    Log::Get().Print("[Shader] compile %s\n", stages[computeOnly ? SHADER_ID_Compute : SHADER_ID_Fragment].path.c_str());

    ParseAllStageUniforms();
    // The results are ignored on purpose: all stages are tried so that the error text gathers
    // every stage's messages, and that text decides whether to link.
    for (int stage = 0; stage < SHADER_ID_Count; ++stage) CompileStage(stage);
    if (errors.empty()) LinkProgram();
    // Tested a second time because LinkProgram adds its own failure to the same text.
    if (!errors.empty()) {
        Log::Get().Print("%s", errors.c_str()); // text, never a format
        return false;
    }
    // The program has to be bound before LookUpLocations, whose glUniform calls write into the
    // current program.
    glUseProgram(program);
    LookUpLocations();
    return true;
}

// A constant whose CONST annotation or declaration an edit removed must
// leave the headers of all stages, also of those assembled before the stage
// that declared it, where its line could clash with the text. So when the
// program has such constants, every stage's uniforms are read before any
// stage is built.
void shShader::ParseAllStageUniforms() {
    if (!uniformTable.HasParsedConstants()) return;
    ShaderAssembler assembler(uniformTable, MutableAssemblyBuffer(), MutableErrorText(), fullDemo);
    for (int stage = 0; stage < SHADER_ID_Count; ++stage)
        assembler.ParseStageUniforms(stages[static_cast<size_t>(stage)], stage);
    TakeConstantChange();
    MutableErrorText().clear(); // the build reports them
}

// Rebuilds one stage if it is dirty or has no object. After building stage 2, bit is 4 and (4 <<
// 1) - 1 is 7, so bits 0 to 2 are cleared while later stages stay dirty and are still compiled in
// their turn.
bool shShader::CompileStage(int stage) {
    if (!IsStage(stage)) return false;
    ShaderStage& s = stages[static_cast<size_t>(stage)];
    const uint8_t bit = static_cast<uint8_t>(1u << stage);
    if (s.object && !(dirtyMask & bit)) return true;

    dirtyMask &= static_cast<uint8_t>(~bit);
    // The old object goes back through the registry rather than to glDeleteShader, because cached
    // objects are tracked there.
    if (s.object) ReleaseShaderObject(GetRegistry(), stage, s.object);
    s.object = 0;
    s.includes.clear();
    if (!s.source || !*s.source) return true; // inactive

    std::string log;
    bool built = AssembleStage(stage);
    if (built) {
        // Copied out at once, since the assembly buffer is shared and the next stage's assembly
        // reuses it.
        s.finalText = MutableAssemblyBuffer();
        built = CompileShaderObject(GetRegistry(), s.object, stage, s.finalText, log);
        if (!built) FormatShaderLog(s, log);
    }
    if (!built) MutableErrorText() += kStageHeading[stage] + log + "\n";
    // A stage's assembly may add constant lines that mark every stage dirty;
    // the ones built so far stay as they are.
    dirtyMask &= static_cast<uint8_t>(~((bit << 1) - 1));
    return s.object && log.empty();
}

bool shShader::LinkProgram() {
    program = glCreateProgram();
    for (const ShaderStage& s : stages)
        if (s.object) glAttachShader(program, s.object);
    // An attribute's location is its position in attributeNames, so the third name gets location
    // 2. The bindings only take effect at glLinkProgram and must precede it.
    for (size_t i = 0; i < attributeNames.size(); ++i)
        glBindAttribLocation(program, static_cast<GLuint>(i), attributeNames[i].c_str());
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return true;
    // The info log has to be read before the program is deleted.
    MutableErrorText() += "Program Link:\n" + ReadInfoLog(program);
    DeleteProgram(program);
    program = 0;
    return false;
}

// Locations belong to the program they were read from; a failed build must
// not leave them pointing into a deleted one.
void shShader::ForgetLocations() {
    timeLocation = resolutionLocation = -1;
    for (ShaderUniform& uniform : uniformTable.MutableUniforms()) uniform.location = -1;
}

// Expects the program to be bound. It sends the stored resolution and time, so a program compiled
// outside Begin starts with the last known values.
void shShader::LookUpLocations() {
    for (ShaderUniform& uniform : uniformTable.MutableUniforms())
        uniform.location = glGetUniformLocation(program, uniform.name.c_str());
    resolutionLocation = glGetUniformLocation(program, "iResolution");
    if (resolutionLocation >= 0) glUniform2f(resolutionLocation, resolution.x, resolution.y);
    timeLocation = glGetUniformLocation(program, "iTime");
    if (timeLocation >= 0) glUniform1f(timeLocation, timeValue);
}

// The viewport is x, y, width, height: {0, 0, 1280, 720} gives a resolution of 1280 by 720.
void shShader::UploadResolution() {
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    resolution = {static_cast<float>(viewport[2]), static_cast<float>(viewport[3])};
    if (resolutionLocation >= 0) glUniform2f(resolutionLocation, resolution.x, resolution.y);
}

// The delta is measured between Begins of this shader, not between frames. With timeValue 2.0, a
// source at 2.5 and an offset of 0.25, time becomes 2.75 and deltaTime 0.75; a second Begin at the
// same clock gives 0.
void shShader::UploadTime() {
    const float time = ReadTimeSource() + timeOffset;
    deltaTime = time - timeValue;
    timeValue = time;
    if (timeLocation >= 0) glUniform1f(timeLocation, timeValue);
}

// The effect clocks read 0 while no effect is current; the system clock needs none.
float shShader::ReadTimeSource() const {
    const ShaderEffectClock* effect = ShaderContext::currentEffect;
    switch (timeMode) {
    case ShaderTimeMode_Fx: return effect ? effect->localTime : 0.0f;
    case ShaderTimeMode_Sequence: return effect ? effect->sequenceTime : 0.0f;
    case ShaderTimeMode_Demo: return effect ? effect->rootTime : 0.0f;
    case ShaderTimeMode_System: return static_cast<float>(RenderState::clock.totalTime);
    default: return 0.0f;
    }
}

// Without force, a stage that already has a source keeps it.
void shShader::LoadStageFile(int stage, const char* path, bool force) {
    if (!IsStage(stage)) return;
    ShaderStage& s = stages[static_cast<size_t>(stage)];
    if (!force && s.source) return;
    if (!path || !*path) return;
    // Read beside the active text: a missing or empty file must not empty the
    // stage, or the program would link without it and report success.
    std::string text;
    ShaderAssembler::ReadSourceFile(path, text, MutableAssemblyBuffer(), MutableErrorText());
    if (text.empty()) return;
    // source points into loadedText, so it must be set again whenever that string is replaced.
    s.loadedText = std::move(text);
    s.source = s.loadedText.c_str();
    s.path = path;
    s.origin = ShaderSourceOrigin::LoadedFile;
}

// Only the pointer is kept, so the caller's text must outlive its use by the stage. Null text
// empties the stage, which CompileStage then treats as inactive.
void shShader::SetStageSource(int stage, const char* text, const char* name) {
    if (!IsStage(stage)) return;
    ShaderStage& s = stages[static_cast<size_t>(stage)];
    s.source = text;
    s.path = name ? name : "";
    s.origin = text ? ShaderSourceOrigin::Embedded : ShaderSourceOrigin::None;
}

void shShader::MarkStagePreAssembled(int stage) {
    if (!IsStage(stage)) return;
    ShaderStage& s = stages[static_cast<size_t>(stage)];
    if (s.source) s.origin = ShaderSourceOrigin::PreAssembled;
}

// ---------------------------------------------------------------------------
// The assembler's and the uniform table's operations on this program

bool shShader::AssembleStage(int stage) {
    if (stage == SHADER_ID_Count) return true; // no stage
    if (!IsStage(stage)) return false;
    ShaderAssembler assembler(uniformTable, MutableAssemblyBuffer(), MutableErrorText(), fullDemo);
    const bool assembled = assembler.AssembleStage(stages[static_cast<size_t>(stage)], stage);
    TakeConstantChange();
    return assembled;
}

bool shShader::ResolveIncludes(int stage) {
    if (!IsStage(stage)) return false;
    ShaderAssembler assembler(uniformTable, MutableAssemblyBuffer(), MutableErrorText(), fullDemo);
    return assembler.ResolveIncludes(stages[static_cast<size_t>(stage)]);
}

void shShader::LoadShaderFinalVariables(int stage) {
    if (!IsStage(stage)) return;
    ShaderAssembler assembler(uniformTable, MutableAssemblyBuffer(), MutableErrorText(), fullDemo);
    assembler.LoadFinalVariables(stages[static_cast<size_t>(stage)]);
    TakeConstantChange();
}

// Turns the table's note into dirty bits, and taking it clears it. Wrappers that can change a
// constant line call this afterwards; without it Begin would go on using a program with the old
// constant.
void shShader::TakeConstantChange() {
    if (uniformTable.TakeConstantChange()) MarkAllStagesDirty();
}

void shShader::SetValueBuffer(uint32_t* words, int byteOffset, int capacityWords) {
    uniformTable.SetValueBuffer(words, byteOffset, capacityWords);
}

void shShader::SetOwner(ShaderOwner* owner) { uniformTable.SetOwner(owner); }

bool shShader::ParseUniforms(std::string& text, int stage) {
    const bool parsed = uniformTable.Parse(text, stage);
    TakeConstantChange();
    return parsed;
}

int shShader::RegisterUniform(const std::string& name, int type, int semantic, uint32_t flags, int arrayCount,
                              const char* variableName) {
    const int index = uniformTable.Register(name, type, semantic, flags, arrayCount, variableName);
    TakeConstantChange();
    return index;
}

bool shShader::CreateUniformAttributes(int index, int attributeType, const std::string& attributeName, float minimum,
                                       float maximum) {
    return uniformTable.CreateAttributes(index, attributeType, attributeName, minimum, maximum);
}

// While another program is current the value only goes into the buffer, and the next Begin uploads
// it unless the uniform is a constant.
bool shShader::SetUniformByIndex(int index, const void* values, int count) {
    const ShaderUniform* written = uniformTable.Write(index, values, count);
    if (written && GetCurrent() == this) UploadUniform(*written);
    return written != nullptr;
}

bool shShader::SetUniform(const char* name, const void* values) {
    const ShaderUniform* written = uniformTable.WriteByName(name, values);
    if (written && GetCurrent() == this) UploadUniform(*written);
    return written != nullptr;
}

// Nothing is compiled here: a changed line marks the stages dirty and the next Begin rebuilds.
bool shShader::SetConstBool(const std::string& name, bool value, ShaderUniform* uniform) {
    const bool changed = uniformTable.SetConstBool(name, value, uniform);
    TakeConstantChange();
    return changed;
}

bool shShader::SetConstInt(const std::string& name, int value, ShaderUniform* uniform) {
    const bool changed = uniformTable.SetConstInt(name, value, uniform);
    TakeConstantChange();
    return changed;
}

bool shShader::SetConstFloat(const std::string& name, float value, ShaderUniform* uniform) {
    const bool changed = uniformTable.SetConstFloat(name, value, uniform);
    TakeConstantChange();
    return changed;
}

void shShader::UpdateConstant(ShaderUniform& uniform) {
    uniformTable.UpdateConstant(uniform);
    TakeConstantChange();
}

void shShader::UpdateConstants() {
    uniformTable.UpdateConstants();
    TakeConstantChange();
}

void shShader::UploadUniform(const ShaderUniform& uniform) const {
    // The braces fill ShaderUniformFrame by position, so their order must match its fields.
    uniformTable.Upload(uniform, {timeValue, deltaTime, resolution});
}
