/*
 * Draws a ring by testing each fragment's distance and angle from the centre; Begin uploads the
 * stored colours and arc, so they must be set before it.
 */
#include "nimbar/render/builtin/shDrawCircle2D.h"

namespace {

// Squared distances are compared: thickness 0.1 keeps values between 0.81 and 1. A start above the
// end leaves the whole ring in BackColor.
constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform vec2 vTexLod;
uniform vec4 FillColor;
uniform vec4 BackColor;
uniform vec3 StartEndRadius;
void main() {
    vec2 p = (2.0 * TexCoords / vTexLod - 1.0) * vec2(iResolution.x / iResolution.y, 1.0);
    float d = dot(p, p);
    float inner = 1.0 - StartEndRadius.z;
    if (d >= 1.0 || d <= inner * inner) discard;
    float a = atan(p.y, p.x) / 3.14159265;
    vec4 color = (a < StartEndRadius.x || a > StartEndRadius.y) ? BackColor : FillColor;
    if (color.a <= 0.0) discard;
    FragColor = color;
}
)";

} // namespace

shDrawCircle2D::shDrawCircle2D() : shBuiltin2D(kFragmentText, kFragmentName) {}

void shDrawCircle2D::OnCompiled() {
    shBuiltin2D::OnCompiled();
    fillColor.LookUp(program);
    backColor.LookUp(program);
    startEndRadius.LookUp(program);
}

void shDrawCircle2D::Begin() {
    shShader2D::Begin();
    fillColor.Upload();
    backColor.Upload();
    startEndRadius.Upload();
}
