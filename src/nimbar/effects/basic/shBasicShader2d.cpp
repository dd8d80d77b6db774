/*
 * Supplies the spiral's shader text and its two colours to the base 2D program.
 */
#include "nimbar/effects/basic/shBasicShader2d.h"

namespace {

// atan of the single quotient: six arms, each turning once across -pi/2 .. pi/2.
constexpr const char* kFragmentText = R"(SHADER_HEADER
uniform vec4 BACK_COLOR;
uniform vec4 FRONT_COLOR;
in vec2 fragCoord;
out vec4 fragColor;
void main() {
    vec2 uv = (fragCoord / iResolution - 0.5) * vec2(iResolution.x / iResolution.y, 1.0);
    float c = sin(length(uv) * 10.0 + atan(uv.x / uv.y) * 6.0 - iTime) * length(uv) * 1.5;
    fragColor = mix(BACK_COLOR, FRONT_COLOR, c);
}
)";

} // namespace

void shBasicShader2d::Init() {
    // A source set beforehand is kept, so a caller can replace either stage.
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kPixelVertexText, kVertexName);
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    shShader2D::Init();
}

void shBasicShader2d::OnCompiled() {
    shShader2D::OnCompiled();
    // Uniform locations belong to one linked program, so they are looked up again after a build.
    backColor.LookUp(program);
    frontColor.LookUp(program);
}

void shBasicShader2d::Begin() {
    // The base goes first: uploads need the program built and in use.
    shShader2D::Begin();
    backColor.Upload();
    frontColor.Upload();
}
