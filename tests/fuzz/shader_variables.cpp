// The variable table of a pre-assembled shader ("<path>.json"), read into a
// program's uniform table with its value buffer.
#include "FuzzSupport.h"
#include "nimbar/render/shader/ShaderAssembler.h"
#include "nimbar/render/shader/ShaderUniformTable.h"

#include <array>

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    std::string errors, buffer;
    ShaderUniformTable uniforms(errors);
    // A value buffer as an effect gives its program: its uniforms' values live there.
    std::array<uint32_t, 256> words{};
    uniforms.SetValueBuffer(words.data(), 0, static_cast<int>(words.size()));
    ShaderAssembler assembler(uniforms, buffer, errors, false);
    assembler.ReadFinalVariables(fuzz::Text(data, size), "fuzz.fs.json");
    uniforms.UpdateConstants();
}
