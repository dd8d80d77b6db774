#pragma once
// The vector display's five programs: what each is built from and which
// uniforms it looks up, and the linked names with their uniform locations.
// A compute stage in a recipe goes into a program of its own, the expander.
// Lines and dots also get their draw program once per set of brush steps
// (VectorBrushSteps.h).
//
//   const VectorProgram& line = programs[VectorProgram_Line];
//   glUniform1f(line.location[VectorUniform_ALPHA], alpha);   // -1: not in this program, ignored by GL
#include "nimbar/vector/vectordisplay/VectorBrushSteps.h"
#include "nimbar/vector/vectordisplay/VectorShaderSources.h"

#include <glad/gl.h>

#include <array>
#include <span>

enum VectorProgramId : int {
    VectorProgram_Screen = 0,
    VectorProgram_Blur,
    VectorProgram_Triangle,
    VectorProgram_Line,
    VectorProgram_Dot,
    VectorProgram_Count
};

enum VectorUniform : int {
    VectorUniform_inModelViewMatrix = 0,
    VectorUniform_inProjectionMatrix,
    VectorUniform_alpha,
    VectorUniform_mult,
    VectorUniform_scale,
    VectorUniform_tex0,
    VectorUniform_MVP,
    VectorUniform_LIGHT_MVP,
    VectorUniform_VIEWPORT,
    VectorUniform_DECALZ,
    VectorUniform_ALPHA,
    VectorUniform_MITER_LIMIT,
    VectorUniform_COLOR_AMBIENT,
    VectorUniform_COLOR_BLACK,
    VectorUniform_COLOR_LIGHT,
    VectorUniform_COLOR_FOG,
    VectorUniform_PARAM_COLOR,
    VectorUniform_PARAM_FOG,
    VectorUniform_PARAM_LIGHT,
    VectorUniform_PARAM_SHADOW,
    VectorUniform_DIRECTION_LIGHT,
    VectorUniform_THICKNESS_RANGE,
    VectorUniform_THICKNESS_FACTOR,
    VectorUniform_TEXTURE_RGBH,
    VectorUniform_TEXTURE_NAOR,
    VectorUniform_TEXTURE_SHADOW,
    VectorUniform_TEXTURE_TYPE,
    VectorUniform_TEXTURE_SETUP_MAT,
    VectorUniform_TEXTURE_SETUP_UV,
    VectorUniform_PROJECTION_PLAN,
    VectorUniform_INSIDE_FIRST,
    VectorUniform_Count
};

// The uniform's name in the GLSL.
const char* GetVectorUniformName(int uniform);

struct VectorProgramStage {
    GLenum type;
    const char* name; // for the failure message: "Failed to compile shader <name>"
    int source;       // VectorShaderSourceId
};

// How one program is built.
struct VectorProgramRecipe {
    const char* name;
    std::span<const VectorProgramStage> stages;
    bool vertexAttributes;               // VectorVertex attributes, else position and texture coordinates
    std::span<const int> uniforms;       // looked up after linking
    bool brushVariants;                  // the draw stages built again for each set of brush steps
};
const VectorProgramRecipe& GetVectorProgramRecipe(int program);

using VectorUniformLocations = std::array<GLint, VectorUniform_Count>;

struct VectorProgram {
    GLuint program = 0; // lines and dots: with every brush step
    VectorUniformLocations location;
    // Lines and dots: the compute program built from the recipe's compute
    // stage, which widens a slot's points into quads; 0 for the others.
    GLuint expander = 0;
    VectorUniformLocations expanderLocation;
    // Lines and dots: the draw program with only the brush steps of its index
    // (VectorBrushStep bits); the entry of all steps stays 0, as that is `program`.
    std::array<GLuint, kVectorBrushVariants> brushPrograms{};
    std::array<VectorUniformLocations, kVectorBrushVariants> brushLocations;
    VectorProgram() {
        location.fill(-1);
        expanderLocation.fill(-1);
        for (VectorUniformLocations& variant : brushLocations) variant.fill(-1);
    }

    // The draw program with brush `steps`, or `program` where there is none.
    GLuint GetBrushProgram(int steps) const {
        const GLuint variant = brushPrograms[static_cast<size_t>(steps & VectorBrushStep_All)];
        return variant ? variant : program;
    }
    const VectorUniformLocations& GetBrushLocations(int steps) const {
        const size_t at = static_cast<size_t>(steps & VectorBrushStep_All);
        return brushPrograms[at] ? brushLocations[at] : location;
    }
};

using VectorPrograms = std::array<VectorProgram, VectorProgram_Count>;
