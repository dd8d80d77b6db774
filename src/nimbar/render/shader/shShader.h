#pragma once
// The engine's GLSL program: up to six stages, each assembled from one of the
// accepted source forms (ShaderAssembler.h, ShaderSource.h), compiled through
// the shared object cache (ShaderObjectCache.h), linked, and bound each pass
// with its uniforms (ShaderUniformTable.h). The assembler and the uniform
// table are parts the program owns and calls; they never call it back.
//
//   shader.LoadStageFile(SHADER_ID_Fragment, "shader/fx/plasma.fs", false);
//   shader.timeMode = ShaderTimeMode_System;  // the owner, before each Begin
//   shader.Begin();   ... draws ...   shader.End();   // Begin builds when needed
//   shader.Release();                         // at shutdown, while the context exists
//
// Errors never throw: Compile collects assembly errors, each failing stage's
// rewritten compiler log and the link log in GetErrorText(), logs it and
// returns false. The program then stays 0 and every later Begin tries the
// whole build again. Main thread only.
//
// Drawing classes derive from it (shShader2D, shShader3D): their Init sets
// default stage texts, then compiles, then looks up their own uniforms.
#include "nimbar/render/shader/ShaderStage.h"
#include "nimbar/render/shader/ShaderUniform.h"
#include "nimbar/render/shader/ShaderUniformTable.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ShaderOwner;
class ShaderRegistry;

// Where Begin takes iTime from; the names of the owner's "TimeMode" attribute.
enum ShaderTimeMode : int {
    ShaderTimeMode_Fx = 0,       // the effect's local time
    ShaderTimeMode_Sequence = 1, // the time of the sequence that holds the effect
    ShaderTimeMode_Demo = 2,     // the root sequence's time
    ShaderTimeMode_System = 3,   // the frame clock's total running time
};

enum ShaderKind : int { ShaderKind_Base = 0, ShaderKind_2D = 1, ShaderKind_3D = 2 };

class shShader {
public:
    // The vertex stage a program gets when it has a fragment stage and no vertex stage.
    static constexpr const char* kDefaultVertexFile = "shader/_veltrions/_Default.vs";

    shShader();
    virtual ~shShader();
    shShader(const shShader&) = delete;
    shShader& operator=(const shShader&) = delete;

    virtual void Init();    // builds the program (here: Compile)
    virtual void Begin();   // builds when needed, binds, uploads this frame's uniforms
    virtual void End();     // unbinds; no current shader
    virtual void Release(); // deletes the program; stages and uniforms stay for the next Begin
    virtual int GetKind() const { return ShaderKind_Base; }

    // Drops the program name without deleting it, so that destruction touches
    // no GL: for holders destroyed at process exit, after the context is gone.
    void ForgetGlObjects();
    // Shutdown, while the context exists, after the programs were released:
    // every stage of every live program lets go of its compiled object and
    // the cache deletes them all. A later start in a new context (GL names
    // are reused there) then compiles afresh instead of linking stale names.
    static void ReleaseAllStageObjects();

    bool Compile();
    bool CompileStage(int stage);

    // Reads a stage file through the file system. Without `force` a stage that
    // already has a source is left alone. A missing or empty file never
    // replaces the text the stage has.
    void LoadStageFile(int stage, const char* path, bool force);
    // Gives a stage a constant text of the program; `name` becomes its path.
    void SetStageSource(int stage, const char* text, const char* name);
    // For owners that supply finished text: the stage's source is used as it
    // is, and a fragment stage reads its uniforms from "<path>.json".
    void MarkStagePreAssembled(int stage);

    // Writes min(size, 16) words into the first non-constant uniform of that
    // name; uploaded at once when this shader is current.
    bool SetUniform(const char* name, const void* values);

    // Uniform records (ShaderUniformTable).
    // The owner's value buffer, given before the first build: `words` lives
    // inside the owner object at `byteOffset`; capacity in 32-bit words.
    // Without one, no uniform can be registered (and the Shadertoy and
    // Bonzomatic forms cannot build).
    void SetValueBuffer(uint32_t* words, int byteOffset, int capacityWords);
    // The effect whose attribute tree and drivers the annotations extend
    // (ShaderOwner.h); null: none. Given with the value buffer, before the first build.
    void SetOwner(ShaderOwner* owner);
    ShaderOwner* GetOwner() const { return uniformTable.GetOwner(); }
    bool ParseUniforms(std::string& text, int stage); // the text loses its constants' declarations
    int RegisterUniform(const std::string& name, int type, int semantic, uint32_t flags, int arrayCount,
                        const char* variableName);
    bool CreateUniformAttributes(int index, int attributeType, const std::string& attributeName, float minimum,
                                 float maximum);
    bool SetUniformByIndex(int index, const void* values, int count);
    // Compile-time constants in every stage's header. True when the line
    // changed; the stages are then rebuilt at the next Begin.
    bool SetConstBool(const std::string& name, bool value, ShaderUniform* uniform = nullptr);
    bool SetConstInt(const std::string& name, int value, ShaderUniform* uniform = nullptr);
    bool SetConstFloat(const std::string& name, float value, ShaderUniform* uniform = nullptr);
    void UpdateConstant(ShaderUniform& uniform);
    void UpdateConstants();
    void UploadUniform(const ShaderUniform& uniform) const;

    // Assembly (ShaderAssembler): into GetAssemblyBuffer(), errors into GetErrorText().
    bool AssembleStage(int stage);
    bool ResolveIncludes(int stage);
    void LoadShaderFinalVariables(int stage);

    static ShaderRegistry& GetRegistry();
    static shShader* GetCurrent();
    // The errors of the last build; empty after a successful one.
    static const std::string& GetErrorText();
    // The text of the stage assembled last.
    static const std::string& GetAssemblyBuffer();

    uint32_t GetProgram() const { return program; }
    const ShaderStage& GetStage(int stage) const { return stages.at(static_cast<size_t>(stage)); }
    const std::vector<ShaderConstLine>& GetConstLines() const { return uniformTable.GetConstLines(); }
    const std::vector<ShaderUniform>& GetUniforms() const { return uniformTable.GetUniforms(); }
    int FindUniform(const std::string& name) const { return uniformTable.Find(name); } // -1 when not registered
    uint8_t GetDirtyMask() const { return dirtyMask; }
    float GetTime() const { return timeValue; }
    float GetDeltaTime() const { return deltaTime; }
    glm::vec2 GetResolution() const { return resolution; }
    std::array<int, 4> GetViewport() const { return viewport; }
    int GetViewportOutIndex() const { return uniformTable.GetViewportOutIndex(); }
    const uint32_t* GetValues() const { return uniformTable.GetValues(); }
    int GetValuesUsed() const { return uniformTable.GetValuesUsed(); }

    // Set by the owner.
    bool fullDemo = false;   // every header also defines FULL_DEMO; set before compiling
    float timeOffset = 0.0f; // seconds added to the time source
    int timeMode = ShaderTimeMode_Fx; // set before each Begin

protected:
    static constexpr uint8_t kAllStagesDirty = (1u << SHADER_ID_Count) - 1;

    // Runs at the end of every Compile, built or not (the program is then 0):
    // subclasses look up and upload their own uniforms here, so a direct
    // Compile never leaves them pointing into a deleted program.
    virtual void OnCompiled() {}

    void MarkAllStagesDirty() { dirtyMask = kAllStagesDirty; }
    // A constant line the uniform table changed rebuilds every stage.
    void TakeConstantChange();
    void ForgetLocations();
    bool BuildProgram();
    void ParseAllStageUniforms();
    void AssembleBody(int stage, std::string& cleaned, std::string& header);
    bool LinkProgram();
    void LookUpLocations();
    void UploadResolution();
    void UploadTime();
    float ReadTimeSource() const;
    static std::string& MutableErrorText();
    static std::string& MutableAssemblyBuffer();

    uint32_t program = 0;
    std::array<ShaderStage, SHADER_ID_Count> stages;
    ShaderUniformTable uniformTable{MutableErrorText()};
    std::vector<std::string> attributeNames; // name i is bound to attribute location i at link
    uint8_t dirtyMask = kAllStagesDirty;     // bit i: stage i must be rebuilt
    float deltaTime = 0.0f;                  // time of this Begin minus that of the previous one
    int timeLocation = -1;                   // "iTime"
    float timeValue = 0.0f;                  // seconds, as of the last Begin
    std::array<int, 4> viewport{};           // x, y, width, height read by Begin
    int resolutionLocation = -1;             // "iResolution"
    glm::vec2 resolution{0.0f, 0.0f};        // viewport width, height
};
