#pragma once
// One stage of a shShader program: where its text comes from, what assembly
// made of it and which compiled object it holds.
//
//   stage.source == nullptr        the stage is inactive (not attached at link)
//   stage.origin                   embedded text, a loaded file, or pre-assembled text
//   stage.skippedLines/headerLines map compiler lines back to the author's lines
//
// Stages are owned by their shShader; the compiled object belongs to the
// object cache (ShaderObjectCache.h), the stage holds one use of it.
#include <cstdint>
#include <string>
#include <vector>

// Stage numbers. The same numbering picks the compile heading, the cache list
// and the dirty bit of a stage.
enum SHADER_ID : int {
    SHADER_ID_Vertex = 0,
    SHADER_ID_Fragment = 1,
    SHADER_ID_Compute = 2,
    SHADER_ID_Geometry = 3,
    SHADER_ID_TessControl = 4,
    SHADER_ID_TessEvaluation = 5,
    SHADER_ID_Count = 6, // also "no stage" for AssembleStage
};

enum class ShaderSourceFormat : uint8_t {
    None = 0,
    EngineHeader = 1, // begins with SHADER_HEADER
    Shadertoy = 2,    // has mainImage(out vec4 fragColor, in vec2 fragCoord)
    Bonzomatic = 3,   // declares uniform float fGlobalTime;
    Raw = 4,          // begins with SHADER_RAW
    PreAssembled = 5, // brings its own header and a JSON variable table
};

enum class ShaderSourceOrigin : uint8_t {
    None = 0,
    Embedded = 1,     // a constant text of the program
    LoadedFile = 2,   // read by shShader::LoadStageFile
    PreAssembled = 3, // set by an owner that supplies finished text
};

// A file that include expansion put into a stage.
struct ShaderInclude {
    std::string name;  // as written between the quotes
    std::string path;  // as the file system resolved it
    int firstLine = 0; // 0-based line of the assembled body where its text starts
    int lineCount = 0; // lines of its cleaned text (1 + newlines)
};

struct ShaderStage {
    uint32_t object = 0;       // GL shader object; 0 = none
    std::string loadedText;    // what LoadStageFile read
    std::string finalText;     // what was last handed to the compiler
    std::string path;          // file path, or the program's name for an embedded text
    const char* source = nullptr; // embedded text or loadedText.c_str(); null = inactive
    int skippedLines = 0;      // source lines that assembly moved into the header
    int headerLines = 0;       // lines that assembly put in front of the body
    ShaderSourceFormat format = ShaderSourceFormat::None;
    ShaderSourceOrigin origin = ShaderSourceOrigin::None;
    std::vector<ShaderInclude> includes;
};
