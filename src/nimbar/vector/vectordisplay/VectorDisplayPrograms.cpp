// The vector display's programs: compiled from the source table, linked,
// their uniforms looked up, their samplers set.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/gl/GlInfoLog.h"
#include "nimbar/vector/vectordisplay/VectorBrush.h"

#include <span>
#include <string>
#include <vector>

namespace {

constexpr const char* kVersionMarker = "SHADER_RAW";
constexpr const char* kVersionLine = "#version 450 core";

// The version line, then `defines` (whole lines), for each marker.
std::string WithVersionLine(std::string source, const std::string& defines) {
    const std::string marker = kVersionMarker;
    // GLSL wants #version ahead of everything but comments and blanks, so the defines go below it.
    const std::string header = defines.empty() ? std::string(kVersionLine) : kVersionLine + ("\n" + defines);
    // The search goes on behind the inserted header, so text that came in with `defines` is not
    // searched for markers again.
    for (size_t at = source.find(marker); at != std::string::npos; at = source.find(marker, at + header.size()))
        source.replace(at, marker.size(), header);
    return source;
}

constexpr const char* kVertexAttributes[] = {"inPosition", "inColor", "inFlags", "inThickness"};
constexpr const char* kQuadAttributes[] = {"inPosition", "inTexCoord"};

// The index in the name table becomes the attribute location, so the table's order must match the
// attribute numbers of the vertex arrays. A binding takes effect at the next link, which is why
// LinkStages calls this before glLinkProgram.
void BindAttributes(GLuint program, bool vertexAttributes) {
    if (vertexAttributes) {
        for (GLuint i = 0; i < 4; ++i) glBindAttribLocation(program, i, kVertexAttributes[i]);
    } else {
        for (GLuint i = 0; i < 2; ++i) glBindAttribLocation(program, i, kQuadAttributes[i]);
    }
}

// Every sampler starts on unit 0; the triangle program's three are spread over units 0..2.
void SetSamplersAndConstants(GLuint program, const VectorUniformLocations& location) {
    const GLint units[][2] = {{VectorUniform_tex0, 0},
                              {VectorUniform_TEXTURE_RGBH, 0},
                              {VectorUniform_TEXTURE_NAOR, 1},
                              {VectorUniform_TEXTURE_SHADOW, 2}};
    // A negative location means the program does not have the uniform. The glProgramUniform calls
    // name their program, so the one in use stays bound.
    for (const auto& [uniform, unit] : units)
        if (location[static_cast<size_t>(uniform)] >= 0)
            glProgramUniform1i(program, location[static_cast<size_t>(uniform)], unit);
    if (location[VectorUniform_MITER_LIMIT] >= 0)
        glProgramUniform1f(program, location[VectorUniform_MITER_LIMIT], 0.75f);
}

// The recipe's uniforms in `program` (-1: not in it), samplers and constants set.
void LookUpUniforms(GLuint program, const VectorProgramRecipe& recipe, VectorUniformLocations& location) {
    // LinkStages leaves 0 for a recipe without stages of that sort; the locations then stay as
    // they were.
    if (!program) return;
    // Only the uniforms the recipe names are looked up. A uniform that is new to a shader must be
    // added to its recipe too, or its location is not filled in.
    for (int uniform : recipe.uniforms)
        location[static_cast<size_t>(uniform)] = glGetUniformLocation(program, GetVectorUniformName(uniform));
    SetSamplersAndConstants(program, location);
}

} // namespace

// Stage objects of one program: deleted when the program is linked or has failed.
class VectorStageObjects {
public:
    // The holder owns its stages, so an early return in a build deletes what was compiled up to
    // then. A copy would delete the same names twice: pass it by reference.
    ~VectorStageObjects() {
        for (GLuint stage : stages) glDeleteShader(stage);
    }
    void Add(GLuint stage) { stages.push_back(stage); }
    std::span<const GLuint> Get() const { return stages; }

private:
    std::vector<GLuint> stages;
};

GLuint VectorDisplay::CompileStage(GLenum type, const char* source, const std::string& defines) {
    // A null source is compiled as empty text. The caller owns the returned stage; on failure the
    // object is already deleted and 0 comes back.
    const std::string text = WithVersionLine(source ? source : "", defines);
    const GLuint stage = glCreateShader(type);
    if (!stage) return 0;
    const char* pointer = text.c_str();
    glShaderSource(stage, 1, &pointer, nullptr);
    glCompileShader(stage);
    GLint compiled = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
    if (compiled) return stage;
    ReportGlLog("Error compiling shader:\n%s", stage, glDeleteShader);
    return 0;
}

bool VectorDisplay::CheckLink(GLuint program) {
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked) return true;
    // The program is deleted along with the report, so after false the caller must neither use nor
    // delete it.
    ReportGlLog("Error linking program:\n%s", program, glDeleteProgram);
    return false;
}

// A failure fails whether or not GL wrote a log; only the report needs one.
void VectorDisplay::ReportGlLog(const char* format, GLuint object, void (*deleteObject)(GLuint)) {
    const std::string log = ReadInfoLog(object);
    // A log of one character or none counts as empty. `format` needs exactly one %s, for the log
    // text.
    if (log.size() > 1) ReportError(format, log.c_str());
    deleteObject(object);
}

// The recipe's stages with `defines`, compute stages only where `computeStages` is given.
bool VectorDisplay::CompileRecipe(const VectorProgramRecipe& recipe, const std::string& defines,
                                  VectorStageObjects& drawStages, VectorStageObjects* computeStages) {
    for (const VectorProgramStage& stage : recipe.stages) {
        const bool compute = stage.type == GL_COMPUTE_SHADER;
        // Brush variants differ in their draw stages only, so BuildBrushVariants passes null here
        // and the compute stages are compiled once per recipe.
        if (compute && !computeStages) continue;
        const GLuint object = CompileStage(stage.type, vectorShaderSources[stage.source], defines);
        if (!object) return ReportError("Failed to compile shader %s", stage.name);
        (compute ? *computeStages : drawStages).Add(object);
    }
    return true;
}

bool VectorDisplay::BuildProgram(int id) {
    const VectorProgramRecipe& recipe = GetVectorProgramRecipe(id);
    VectorStageObjects drawStages, computeStages;
    // Compiled before the entry is touched: a compile error here leaves the old program in place,
    // while a link error below leaves the entry empty.
    if (!CompileRecipe(recipe, "", drawStages, &computeStages)) return false;
    VectorProgram& p = programs[static_cast<size_t>(id)];
    // This drops the old names without deleting them in GL, so programs built earlier have to go
    // through DeletePrograms first.
    p = VectorProgram();
    GLuint program = 0, expander = 0;
    if (!LinkStages(drawStages.Get(), recipe, program)) return false;
    if (!LinkStages(computeStages.Get(), recipe, expander)) {
        // The draw program is not stored in the entry yet, so nothing else could delete it.
        glDeleteProgram(program);
        return false;
    }
    // Stored before the variants are built: if one of those fails, DeletePrograms still finds the
    // programs linked so far.
    p.program = program;
    p.expander = expander;
    LookUpUniforms(program, recipe, p.location);
    LookUpUniforms(expander, recipe, p.expanderLocation);
    return !recipe.brushVariants || BuildBrushVariants(recipe, p);
}

// The draw stages again for every set of brush steps short of all (that is
// `program`): built with the display, so no frame waits for a compiler.
bool VectorDisplay::BuildBrushVariants(const VectorProgramRecipe& recipe, VectorProgram& p) {
    // `steps` is a set of bits that counts through every combination below All. If All were 7,
    // this would build variants 0 to 6, and 7 would be `program` itself.
    for (int steps = 0; steps < VectorBrushStep_All; ++steps) {
        VectorStageObjects drawStages;
        if (!CompileRecipe(recipe, GetBrushStepDefines(steps), drawStages, nullptr)) return false;
        // A reference into the entry, so each linked variant belongs to `p` at once and a later
        // failure does not lose it.
        GLuint& variant = p.brushPrograms[static_cast<size_t>(steps)];
        if (!LinkStages(drawStages.Get(), recipe, variant)) return false;
        LookUpUniforms(variant, recipe, p.brushLocations[static_cast<size_t>(steps)]);
    }
    return true;
}

// A new program of `stages` in `program` (0 and true without stages).
bool VectorDisplay::LinkStages(std::span<const GLuint> stages, const VectorProgramRecipe& recipe, GLuint& program) {
    // Cleared first, so a failure leaves 0 in `program` and not an old name.
    program = 0;
    if (stages.empty()) return true;
    const GLuint linked = glCreateProgram();
    if (!linked) return ReportError("Failed to create %s", recipe.name);
    for (GLuint stage : stages) glAttachShader(linked, stage);
    BindAttributes(linked, recipe.vertexAttributes);
    glLinkProgram(linked);
    // CheckLink has deleted `linked` by the time it returns false, which also detaches the stages.
    if (!CheckLink(linked)) return ReportError("Failed to link %s", recipe.name);
    // A deleted shader lives on while it is attached. Detaching here lets VectorStageObjects
    // really free the stages when it goes out of scope.
    for (GLuint stage : stages) glDetachShader(linked, stage);
    program = linked;
    return true;
}

bool VectorDisplay::CreatePrograms() {
    // The first failure ends the build. Programs finished before it stay in `programs` until
    // DeletePrograms.
    for (int id = 0; id < VectorProgram_Count; ++id)
        if (!BuildProgram(id)) return false;
    GetVectorBrushTexture();
    CreateQuads();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return CreateTargets(true);
}

void VectorDisplay::DeletePrograms() {
    for (VectorProgram& p : programs) {
        for (const GLuint program : {p.program, p.expander})
            if (program) glDeleteProgram(program);
        for (const GLuint variant : p.brushPrograms)
            if (variant) glDeleteProgram(variant);
        // Emptied after the deletion, so a second call does not delete the same names again.
        p = VectorProgram();
    }
}
