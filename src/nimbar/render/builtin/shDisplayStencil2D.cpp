/*
 * Shows the sampled red, green and blue unchanged, ignoring the texture's own alpha and writing 1
 * instead.
 */
#include "nimbar/render/builtin/shDisplayStencil2D.h"

namespace {

constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D iChannel0;
void main() {
    FragColor = vec4(texture(iChannel0, TexCoords).rgb, 1.0);
}
)";

} // namespace

shDisplayStencil2D::shDisplayStencil2D() : shTextureView2D(kFragmentText, kFragmentName) {}
