// Shader assembly: the input is the source of a fragment and of a vertex
// stage (every form is recognised from the text itself), whose includes name
// files of the fuzz archive; then the compiler-log mapping reads the input as
// a compiler log against what was assembled.
#include "FuzzSupport.h"
#include "FuzzArchive.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/render/shader/ShaderSource.h"
#include "nimbar/render/shader/ShaderStage.h"

void fuzz::Setup() {
    fuzz::MountArchive();
}

void fuzz::Run(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    shShader shader;
    for (const int stage : {SHADER_ID_Fragment, SHADER_ID_Vertex}) {
        shader.SetStageSource(stage, text.c_str(), "fuzz.glsl");
        ShaderStage assembled = shader.GetStage(stage);
        if (shader.AssembleStage(stage)) assembled = shader.GetStage(stage);
        assembled.finalText = shShader::GetAssemblyBuffer();
        std::string log = text;
        FormatShaderLog(assembled, log);
        std::string unassembled = text; // no compiled text known: no upper bound
        assembled.finalText.clear();
        FormatShaderLog(assembled, unassembled);
    }
}
