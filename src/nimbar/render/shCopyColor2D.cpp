/*
 * Draws a texture as a rectangle, with its colour multiplied, offset and clamped. DrawQuad picks
 * an anchor point and goes through DrawRect, which can fit one side to the texture's aspect before
 * shShader2D draws.
 */
#include "nimbar/render/shCopyColor2D.h"

#include <glad/gl.h>

namespace {

constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
uniform sampler2D iChannel0;
uniform vec4 vMulColor;
uniform vec4 vAddColor;
uniform vec4 vMaxColor;
void main() {
    FragColor = clamp(texture(iChannel0, TexCoords) * vMulColor + vAddColor, vec4(0.0), vMaxColor);
}
)";

} // namespace

void shCopyColor2D::Init() {
    if (!GetStage(SHADER_ID_Fragment).source) SetStageSource(SHADER_ID_Fragment, kFragmentText, kFragmentName);
    shShader2D::Init();
}

void shCopyColor2D::End() {
    glBindTexture(GL_TEXTURE_2D, 0);
    shShader2D::End();
}

void shCopyColor2D::DrawQuad(int flags) {
    // Left wins over right and top over bottom; with neither, the axis is centred at 0.5.
    const float x = flags & DrawRectFlags_AnchorLeft ? 0.0f : flags & DrawRectFlags_AnchorRight ? 1.0f : 0.5f;
    const float y = flags & DrawRectFlags_AnchorTop ? 0.0f : flags & DrawRectFlags_AnchorBottom ? 1.0f : 0.5f;
    DrawRect(flags, x, y, 1.0f, 1.0f);
}

void shCopyColor2D::DrawRect(int flags, float x, float y, float width, float height) {
    if (flags & (DrawRectFlags_WidthFromTexture | DrawRectFlags_HeightFromTexture)) {
        GLint textureWidth = 0, textureHeight = 0;
        // Reads the texture bound on the active unit, so bind it before drawing.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
        // A zero height gives infinity or NaN here; fit keeps it from being used.
        const float viewportAspect = static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]);
        const float textureAspect = static_cast<float>(textureWidth) / static_cast<float>(textureHeight);
        // Without a texture (or a viewport) there is no aspect to keep.
        const bool fit = textureWidth > 0 && textureHeight > 0 && viewport[2] > 0 && viewport[3] > 0;
        // Width wins when both flags are set. For a 1600 x 800 viewport, a square texture and
        // height 1, width is 1 / 2 * 1 = 0.5.
        if (fit && (flags & DrawRectFlags_WidthFromTexture))
            width = height / viewportAspect * textureAspect;
        else if (fit)
            height = width * viewportAspect / textureAspect;
    }
    shShader2D::DrawRect(flags, x, y, width, height);
}
