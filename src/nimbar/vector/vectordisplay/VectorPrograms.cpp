/*
 * Describes the display's shader programs as constant tables: the stages each one is built from,
 * the uniforms it uses and two flags. A recipe is looked up by program number, and the uniform
 * numbers it lists are turned into shader names by a second lookup. Both tables are indexed
 * directly by enum value, so their order has to follow the enums. Nothing here calls OpenGL, and
 * the returned pointers and references stay valid for the whole run.
 */
#include "nimbar/vector/vectordisplay/VectorPrograms.h"

namespace {

// Entry i must be the shader's name for uniform value i. A name in the wrong slot would be looked
// up for another uniform. Too many names fail to compile, but too few would leave null pointers at
// the end.
constexpr const char* kUniformNames[VectorUniform_Count] = {
    "inModelViewMatrix", "inProjectionMatrix", "alpha",          "mult",          "scale",
    "tex0",              "MVP",                "LIGHT_MVP",      "VIEWPORT",      "DECALZ",
    "ALPHA",             "MITER_LIMIT",        "COLOR_AMBIENT",  "COLOR_BLACK",   "COLOR_LIGHT",
    "COLOR_FOG",         "PARAM_COLOR",        "PARAM_FOG",      "PARAM_LIGHT",   "PARAM_SHADOW",
    "DIRECTION_LIGHT",   "THICKNESS_RANGE",    "THICKNESS_FACTOR", "TEXTURE_RGBH", "TEXTURE_NAOR",
    "TEXTURE_SHADOW",    "TEXTURE_TYPE",       "TEXTURE_SETUP_MAT", "TEXTURE_SETUP_UV", "PROJECTION_PLAN",
    "INSIDE_FIRST"};

// The blur program uses the same vertex source, so a change to it affects both full-quad programs.
constexpr VectorProgramStage kScreenStages[] = {{GL_VERTEX_SHADER, "nocolor_vertex", VectorSource_NocolorVertex},
                                                {GL_FRAGMENT_SHADER, "blit_fragment", VectorSource_BlitFragment}};
constexpr VectorProgramStage kBlurStages[] = {{GL_VERTEX_SHADER, "nocolor_vertex", VectorSource_NocolorVertex},
                                              {GL_FRAGMENT_SHADER, "blur_fragment", VectorSource_BlurFragment}};
// Unlike lines and dots, triangles keep a real geometry shader stage.
constexpr VectorProgramStage kTriangleStages[] = {
    {GL_VERTEX_SHADER, "triangle_vertex", VectorSource_TriangleVertex},
    {GL_GEOMETRY_SHADER, "triangle_geometry", VectorSource_TriangleGeometry},
    {GL_FRAGMENT_SHADER, "triangle_fragment", VectorSource_TriangleFragment}};
// Lines and dots widen their points in a compute pass: the geometry stage
// is linked into the program's expander, the others into the program that draws.
constexpr VectorProgramStage kLineStages[] = {{GL_VERTEX_SHADER, "line_vertex", VectorSource_LineVertex},
                                              {GL_COMPUTE_SHADER, "line_geometry", VectorSource_LineGeometry},
                                              {GL_FRAGMENT_SHADER, "line_fragment", VectorSource_LineFragment}};
// The vertex stage has its own label but uses the line source, so editing that source changes dots
// as well.
constexpr VectorProgramStage kDotStages[] = {{GL_VERTEX_SHADER, "dot_vertex", VectorSource_LineVertex},
                                             {GL_COMPUTE_SHADER, "dot_geometry", VectorSource_DotGeometry},
                                             {GL_FRAGMENT_SHADER, "dot_fragment", VectorSource_DotFragment}};

// Includes the matrices, alpha and mult that SetQuadUniforms writes; the blur list needs them too
// and adds scale for the sampling step.
constexpr int kScreenUniforms[] = {VectorUniform_inModelViewMatrix, VectorUniform_inProjectionMatrix,
                                   VectorUniform_alpha, VectorUniform_mult, VectorUniform_tex0};
constexpr int kBlurUniforms[] = {VectorUniform_inModelViewMatrix, VectorUniform_inProjectionMatrix,
                                 VectorUniform_scale, VectorUniform_alpha, VectorUniform_mult, VectorUniform_tex0};
constexpr int kTriangleUniforms[] = {
    VectorUniform_MVP,           VectorUniform_LIGHT_MVP,       VectorUniform_VIEWPORT,         VectorUniform_DECALZ,
    VectorUniform_ALPHA,         VectorUniform_COLOR_AMBIENT,   VectorUniform_COLOR_BLACK,      VectorUniform_COLOR_LIGHT,
    VectorUniform_COLOR_FOG,     VectorUniform_PARAM_COLOR,     VectorUniform_PARAM_FOG,        VectorUniform_PARAM_LIGHT,
    VectorUniform_PARAM_SHADOW,  VectorUniform_DIRECTION_LIGHT, VectorUniform_THICKNESS_RANGE,  VectorUniform_THICKNESS_FACTOR,
    VectorUniform_TEXTURE_RGBH,  VectorUniform_TEXTURE_NAOR,    VectorUniform_TEXTURE_SHADOW,   VectorUniform_TEXTURE_TYPE,
    VectorUniform_TEXTURE_SETUP_MAT, VectorUniform_TEXTURE_SETUP_UV};
// Differs from the dot list in one entry: lines have MITER_LIMIT where dots have PROJECTION_PLAN.
constexpr int kLineUniforms[] = {VectorUniform_MVP,         VectorUniform_ALPHA,           VectorUniform_MITER_LIMIT,
                                 VectorUniform_VIEWPORT,    VectorUniform_COLOR_FOG,       VectorUniform_PARAM_COLOR,
                                 VectorUniform_PARAM_FOG,   VectorUniform_THICKNESS_RANGE, VectorUniform_THICKNESS_FACTOR,
                                 VectorUniform_INSIDE_FIRST,        VectorUniform_tex0};
constexpr int kDotUniforms[] = {VectorUniform_MVP,         VectorUniform_ALPHA,           VectorUniform_VIEWPORT,
                                VectorUniform_COLOR_FOG,   VectorUniform_PARAM_COLOR,     VectorUniform_PARAM_FOG,
                                VectorUniform_THICKNESS_RANGE, VectorUniform_THICKNESS_FACTOR, VectorUniform_PROJECTION_PLAN,
                                VectorUniform_INSIDE_FIRST,    VectorUniform_tex0};

// Rows are picked by VectorProgram value, so a new program needs its row at the matching position.
// The last flag is true for just the two programs whose stages include a compute shader.
constexpr VectorProgramRecipe kRecipes[VectorProgram_Count] = {
    {"screen_program", kScreenStages, false, kScreenUniforms, false},
    {"blur_program", kBlurStages, false, kBlurUniforms, false},
    {"triangle_program", kTriangleStages, true, kTriangleUniforms, false},
    {"line_program", kLineStages, true, kLineUniforms, true},
    {"dot_program", kDotStages, true, kDotUniforms, true},
};

} // namespace

// A negative or too large number gives an empty string instead of reading outside the table.
const char* GetVectorUniformName(int uniform) {
    return uniform >= 0 && uniform < VectorUniform_Count ? kUniformNames[uniform] : "";
}

// There is no range check here: the caller must pass a value from 0 to VectorProgram_Count - 1.
const VectorProgramRecipe& GetVectorProgramRecipe(int program) { return kRecipes[program]; }
