#pragma once
// The uniform part of a shShader: the uniform records in the owner's value
// buffer, the compile-time constant lines and the upload of each uniform.
// It knows nothing of the program that owns it: errors go to the error text
// it was given, and a changed constant line is only noted, for the owner to
// take (TakeConstantChange) and rebuild its stages.
//
//   ShaderUniformTable table(errors);
//   table.SetValueBuffer(words, 0, 256);
//   int i = table.Register("fSpeed", UniformType_Float, UniformSemantic_None, 0, 1, nullptr);
//   table.Write(i, &speed, 1);                          // words into the value buffer
//   table.Upload(table.GetUniforms()[i], frame);        // while the program is bound
#include "nimbar/render/shader/ShaderUniform.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

class ShaderOwner;

// What an upload reads besides the value buffer: the program's clock and viewport.
struct ShaderUniformFrame {
    float time = 0.0f;
    float deltaTime = 0.0f;
    glm::vec2 resolution{0.0f, 0.0f};
};

class ShaderUniformTable {
public:
    explicit ShaderUniformTable(std::string& errorText) : errors(&errorText) {}

    // The owner's value buffer, given before the first build: `words` lives
    // inside the owner object at `byteOffset`; capacity in 32-bit words.
    // Without one, no uniform can be registered.
    void SetValueBuffer(uint32_t* words, int byteOffset, int capacityWords);
    // The effect that owns the program (ShaderOwner.h), or null.
    void SetOwner(ShaderOwner* newOwner) { owner = newOwner; }
    ShaderOwner* GetOwner() const { return owner; }
    // Registers every uniform declared in stage `stage`'s engine-form text
    // with the annotation behind it (UniformAnnotation in ShaderUniform.h):
    // new uniforms get their defaults and attributes; then each constant's
    // declaration is commented out ("//iform int N;"), its constant line
    // standing in for it. A constant that the stage declared at its last
    // parse loses its line once no stage's text declares it a constant. False
    // when any registration failed (all are tried).
    bool Parse(std::string& text, int stage);
    // The uniform's index; -1 (and an error line) when the buffer is full,
    // the owner has an attribute of that name, or the type cannot change in
    // place. A name registered again keeps its type, slots and values; its
    // semantic, flags and variable binding are refreshed; registered as no
    // constant, it loses its constant line unless another stage's text
    // declares it a constant. A variable name found among the variables binds
    // the uniform (semantic 18).
    int Register(const std::string& name, int type, int semantic, uint32_t flags, int arrayCount,
                 const char* variableName);
    // Records the uniform's attribute and, with an owner, declares it there
    // (ShaderOwner::DeclareAttribute) and hands EXTERN uniforms to sequence
    // drivers. True when the owner has an attribute of that name afterwards.
    bool CreateAttributes(int index, int attributeType, const std::string& attributeName, float minimum,
                          float maximum);
    // min(count, size) words into the uniform at `index`, and back into its
    // bound variable while that element is unused; null when there is none.
    const ShaderUniform* Write(int index, const void* values, int count);
    // min(size, 16) words into the first non-constant uniform of that name; null when there is none.
    const ShaderUniform* WriteByName(const char* name, const void* values);
    int Find(const std::string& name) const; // -1 when not registered

    // Compile-time constants in every stage's header. True when the line changed.
    bool SetConstBool(const std::string& name, bool value, ShaderUniform* uniform = nullptr);
    bool SetConstInt(const std::string& name, int value, ShaderUniform* uniform = nullptr);
    bool SetConstFloat(const std::string& name, float value, ShaderUniform* uniform = nullptr);
    void UpdateConstant(ShaderUniform& uniform);
    void UpdateConstants();
    // True once after any constant line changed (was added, rewritten or removed).
    bool TakeConstantChange();
    // Whether a stage's text declared any uniform a constant at its last parse.
    bool HasParsedConstants() const;

    // Uploads the uniform's value into the bound program.
    void Upload(const ShaderUniform& uniform, const ShaderUniformFrame& frame) const;

    std::vector<ShaderUniform>& MutableUniforms() { return uniforms; }
    const std::vector<ShaderUniform>& GetUniforms() const { return uniforms; }
    const std::vector<ShaderConstLine>& GetConstLines() const { return constLines; }
    int GetViewportOutIndex() const { return viewportOutIndex; }
    const uint32_t* GetValues() const { return values; }
    int GetValuesUsed() const { return valuesUsed; }

private:
    int RegisterAnnotated(const UniformAnnotation& annotation);
    void DropUndeclaredConstants(const std::vector<uint8_t>& constBefore);
    void DropConstLine(ShaderUniform& uniform);
    void CommentOutConstantDeclarations(std::string& text) const;
    void BindVariable(ShaderUniform& uniform, const char* variableName);
    void WriteBack(const ShaderUniform& uniform, int words) const;
    void UploadArray(const ShaderUniform& uniform) const;
    static bool IsVariableBound(const ShaderUniform& uniform);
    bool MarkChanged();

    std::string* errors;
    ShaderOwner* owner = nullptr;
    std::vector<ShaderUniform> uniforms;     // in registration order; never removed
    std::vector<ShaderConstLine> constLines;
    int viewportOutIndex = -1;               // uniform read back as the output rectangle
    bool constantChanged = false;
    uint32_t* values = nullptr;              // the owner's value buffer
    int valuesOffset = 0;                    // its byte offset inside the owner object
    int valuesCapacity = 0;                  // words
    int valuesUsed = 0;                      // words
};
