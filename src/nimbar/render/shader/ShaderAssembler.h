#pragma once
// Assembles a stage of a shShader from its source form (ShaderSource.h): the
// header the form needs in front (version, defines, the engine's and the
// form's uniforms, the program's constant lines), include expansion, and the
// uniforms the form declares or implies, registered on the program's uniform
// table. It works on what it is given and calls nothing of the program.
//
//   ShaderAssembler assembler(uniforms, buffer, errors, fullDemo);
//   if (assembler.AssembleStage(stage, SHADER_ID_Fragment)) ... compile `buffer` ...
#include "nimbar/render/shader/ShaderStage.h"
#include "nimbar/render/shader/ShaderUniformTable.h"

#include <string>

class ShaderAssembler {
public:
    // The assembled text goes to `buffer`; error lines are appended to `errors`.
    ShaderAssembler(ShaderUniformTable& uniforms, std::string& buffer, std::string& errors, bool fullDemo);

    // The stage's text for the compiler, and the stage's record of what went
    // in front, was moved and was included. False when anything failed.
    bool AssembleStage(ShaderStage& stage, int stageId);
    // Registers the uniforms an engine-form stage declares, as assembling it
    // would, without assembling it: the buffer and errors are left to be
    // overwritten, the stage's record untouched. Other forms are skipped.
    void ParseStageUniforms(const ShaderStage& stage, int stageId);
    // Expands the `#include "file"` lines of the buffer (not nested). False
    // when a file is missing or empty.
    bool ResolveIncludes(ShaderStage& stage);
    // Registers the variable table of a pre-assembled stage, "<path>.json":
    // an array of {"name", "btype", "ktype", "flags", "icount", "varname",
    // "attrname", "attrtype", "attrfmin", "attrfmax"}; only "name" and
    // "btype" are required. Entries that cannot be used are logged and skipped.
    void LoadFinalVariables(const ShaderStage& stage);
    // The same for the table's text; `path` names it in log lines.
    void ReadFinalVariables(const std::string& text, const std::string& path);

    // Reads a stage or include file whole into `text`, without a leading
    // UTF-8 byte-order mark (editors save one; the file system also serves
    // binary files, so it is dropped here). The read may draw a loader-bar
    // frame, which begins and may build another program with the same
    // process-wide `buffer` and `errors`: both are put back after the read.
    static bool ReadSourceFile(const std::string& path, std::string& text, std::string& buffer, std::string& errors);

private:
    void AssembleBody(ShaderStage& stage, int stageId, std::string& cleaned, std::string& header);
    void ReadEngineBody(ShaderStage& stage, int stageId, const std::string& cleaned, std::string& header);

    ShaderUniformTable& uniforms;
    std::string& buffer;
    std::string& errors;
    bool fullDemo;
};
