/*
 * Shows depth as a steep power curve: 0.999 gives about 0.90, while 0.9 is practically black.
 */
#include "nimbar/render/builtin/shDisplayDepth2D.h"

namespace {

constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D iChannel0;
uniform float zFar;
uniform float zNear;
void main() {
    float c = pow(texture(iChannel0, TexCoords).r, 100.0);
    FragColor = vec4(c, c, c, 1.0);
}
)";

} // namespace

shDisplayDepth2D::shDisplayDepth2D() : shTextureView2D(kFragmentText, kFragmentName) {}

void shDisplayDepth2D::OnCompiled() {
    shTextureView2D::OnCompiled();
    // The shader declares both uniforms but never reads them, so the linker may drop them.
    zFar.LookUp(program);
    zNear.LookUp(program);
}
