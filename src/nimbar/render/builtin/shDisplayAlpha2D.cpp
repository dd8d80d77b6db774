/*
 * Spreads the sampled alpha over red, green and blue, and writes alpha 1 so the view stays opaque.
 */
#include "nimbar/render/builtin/shDisplayAlpha2D.h"

namespace {

constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D iChannel0;
void main() {
    float a = texture(iChannel0, TexCoords).a;
    FragColor = vec4(a, a, a, 1.0);
}
)";

} // namespace

shDisplayAlpha2D::shDisplayAlpha2D() : shTextureView2D(kFragmentText, kFragmentName) {}
