/*
 * Fills rectangles with one stored colour. BeginColor overwrites that colour, so a later plain
 * Begin uses it again.
 */
#include "nimbar/render/builtin/shDrawRect2D.h"

namespace {

// The addition comes before the multiplication: 0.5 with 0.25 added and a factor of 2 gives 1.5,
// before the clamp.
constexpr const char* kFragmentText = R"(SHADER_HEADER
out vec4 fragColor;
uniform vec4 FillColor;
uniform vec4 vMulColor;
uniform vec4 vAddColor;
uniform vec4 vMaxColor;
void main() {
    fragColor = clamp((FillColor + vAddColor) * vMulColor, vec4(0.0), vMaxColor);
}
)";

} // namespace

shDrawRect2D::shDrawRect2D() : shBuiltin2D(kFragmentText, kFragmentName) {}

void shDrawRect2D::OnCompiled() {
    shBuiltin2D::OnCompiled();
    fillColor.LookUp(program);
}

void shDrawRect2D::Begin() {
    shShader2D::Begin();
    fillColor.Upload();
}

void shDrawRect2D::BeginColor(const glm::vec4& color) {
    shShader2D::Begin();
    fillColor.value = color;
    fillColor.Upload();
}
