// Shader assembly: the input is the source of a fragment and of a vertex
// stage (every form is recognised from the text itself), whose includes name
// files of the fuzz archive; the program belongs to an effect, so uniform
// annotations declare attributes and drivers; then the compiler-log mapping
// reads the input as a compiler log against what was assembled.
#include "FuzzSupport.h"
#include "FuzzArchive.h"
#include "FuzzShaderEffect.h"
#include "nimbar/drivers/DriverKinds.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/render/shader/ShaderSource.h"
#include "nimbar/render/shader/ShaderStage.h"

void fuzz::Setup() {
    fuzz::MountArchive();
    InstallDriverKinds();
}

void fuzz::Run(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    fuzz::fxFuzzShader effect(fuzz::fxFuzzShader::DeclareAttributes());
    shShader& shader = effect.program;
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
    // A rebuild registers everything again; constants follow their values.
    shader.AssembleStage(SHADER_ID_Fragment);
    shader.UpdateConstants();
}
