/*
 * Adds a second, alpha-giving texture to the colour copy of its base class: Init puts the source
 * and the channel constant in place before the base Init, and OnCompiled finds the extra sampler.
 */
#include "nimbar/effects/shader/shImage2d.h"

namespace {

// The alpha is replaced before the multiply, so vMulColor.a scales the replaced value too; with -1
// no test matches.
constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D iChannel0;
uniform sampler2D iChannelA;
uniform vec4 vMulColor;
uniform vec4 vAddColor;
uniform vec4 vMaxColor;
void main() {
    vec4 col = texture(iChannel0, TexCoords);
    vec4 alpha = texture(iChannelA, TexCoords);
    if (ALPHA_CHANNEL == 0) col.a = alpha.a;
    if (ALPHA_CHANNEL == 1) col.a = alpha.r;
    if (ALPHA_CHANNEL == 2) col.a = alpha.g;
    if (ALPHA_CHANNEL == 3) col.a = alpha.b;
    FragColor = clamp(col * vMulColor + vAddColor, vec4(0.0), vMaxColor);
}
)";

} // namespace

shImage2d::shImage2d(int alphaChannel_) : alphaChannel(alphaChannel_) {}

void shImage2d::Init() {
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    SetConstInt("ALPHA_CHANNEL", alphaChannel);
    shShader2D::Init();
}

void shImage2d::OnCompiled() {
    shCopyColor2D::OnCompiled();
    alphaUnit.LookUp(program); // iChannel0 keeps unit 0
}
