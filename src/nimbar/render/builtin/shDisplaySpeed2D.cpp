/*
 * Colours a velocity texture by direction, with brightness following speed up to fSpeedMax.
 */
#include "nimbar/render/builtin/shDisplaySpeed2D.h"

namespace {

// At a maximum of 1000, (500, 0) gives (0, 0.5, 0.5); (-1000, 1000) adds up to (2, 0, 1) and is
// clamped to (1, 0, 1).
constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D iChannel0;
uniform float fSpeedMax;
void main() {
    vec2 s = clamp(texture(iChannel0, TexCoords).xy / fSpeedMax, -1.0, 1.0);
    vec3 c = vec3(1.0, 0.0, 0.0) * max(-s.x, 0.0) + vec3(0.0, 1.0, 1.0) * max(s.x, 0.0) +
             vec3(0.0, 1.0, 0.0) * max(-s.y, 0.0) + vec3(1.0, 0.0, 1.0) * max(s.y, 0.0);
    FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

} // namespace

shDisplaySpeed2D::shDisplaySpeed2D() : shTextureView2D(kFragmentText, kFragmentName) {}

void shDisplaySpeed2D::OnCompiled() {
    shTextureView2D::OnCompiled();
    fSpeedMax.LookUp(program);
}
