#pragma once
// Two programs of the circuit background for textured or wireframe objects
// placed on the board: the effect builds them with itself and releases them
// at its kill, but draws nothing with them (their Begin does nothing, and
// only a caller's Init compiles them).
//
//   shBackCircuitObjectMapping mapping;
//   mapping.Init();      // stages where none are set, compiled, uniforms uploaded, one buffer made
//   mapping.Release();   // buffer and program deleted (the destructor does it too)
//
// Both place a vertex p at p x OBJ_SIZE.xyz x (OBJ_SHIFT.y, OBJ_SHIFT.y, 1)
// + OBJ_POS.xyz x (OBJ_SHIFT.x, OBJ_SHIFT.x, 1) + (0, 0, OBJ_SHIFT.z) and
// project it with MVP. The mapping program samples TEXTURE at
// (p.xy x OBJ_SIZE.xy + OBJ_POS.xy) / TEXTURE_SIZE; the wireframe program
// draws each triangle's edges in LINE_COLOR over FILL_COLOR, LINE_BOLD and
// LINE_INTENSITY setting their width and falloff.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader3D.h"

#include <glad/gl.h>

#include <initializer_list>

// What both share: the placement uniforms, the buffer and the way out.
class shBackCircuitObject : public shShader3D {
public:
    ~shBackCircuitObject() override;
    void Begin() override {}
    // Array buffer, vertex attribute 0 (when a vertex array is bound) and the
    // 2D texture unbound; depth test off; no program current.
    void End() override;
    // The buffer, then the program, deleted.
    void Release() override;

    StoredUniform<glm::vec4> objSize{"OBJ_SIZE", glm::vec4(1.0f)};
    StoredUniform<glm::vec4> objPos{"OBJ_POS", glm::vec4(0.0f)};
    StoredUniform<glm::vec4> objShift{"OBJ_SHIFT", glm::vec4(0.0f)};
    GLuint buffer = 0;

protected:
    // Gives each stage without a source its own text, compiles through
    // shShader3D::Init and makes the buffer.
    struct Stage {
        int id;
        const char* text;
        const char* name;
    };
    void InitStages(std::initializer_list<Stage> stages);
    void OnCompiled() override;
};

class shBackCircuitObjectMapping : public shBackCircuitObject {
public:
    static constexpr const char* kVertexName = "shBackCircuitObjectMapping_vert_glsl";
    static constexpr const char* kFragmentName = "shBackCircuitObjectMapping_frag_glsl";
    void Init() override;

    StoredUniform<glm::vec2> textureSize{"TEXTURE_SIZE", glm::vec2(256.0f)};
    StoredUniform<int> textureUnit{"TEXTURE", 0};

protected:
    void OnCompiled() override;
};

class shBackCircuitObjectWireframe : public shBackCircuitObject {
public:
    static constexpr const char* kVertexName = "shBackCircuitObjectWireframe_vert_glsl";
    static constexpr const char* kGeometryName = "shBackCircuitObjectWireframe_geom_glsl";
    static constexpr const char* kFragmentName = "shBackCircuitObjectWireframe_frag_glsl";
    void Init() override;

    StoredUniform<glm::vec3> lineIntensity{"LINE_INTENSITY", glm::vec3(1.0f)};
    StoredUniform<float> lineBold{"LINE_BOLD", 5.0f};
    StoredUniform<glm::vec3> lineColor{"LINE_COLOR", glm::vec3(1.0f)};
    StoredUniform<glm::vec3> fillColor{"FILL_COLOR", glm::vec3(0.0f)};

protected:
    void OnCompiled() override;
};
