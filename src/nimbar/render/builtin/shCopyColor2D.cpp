#include "nimbar/render/builtin/shCopyColor2D.h"

#include "nimbar/render/builtin/BuiltinShaders.h"
#include "nimbar/render/target/Framebuffer.h"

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
    const float x = flags & DrawRectFlags_AnchorLeft ? 0.0f : flags & DrawRectFlags_AnchorRight ? 1.0f : 0.5f;
    const float y = flags & DrawRectFlags_AnchorTop ? 0.0f : flags & DrawRectFlags_AnchorBottom ? 1.0f : 0.5f;
    DrawRect(flags, x, y, 1.0f, 1.0f);
}

void shCopyColor2D::DrawRect(int flags, float x, float y, float width, float height) {
    if (flags & (DrawRectFlags_WidthFromTexture | DrawRectFlags_HeightFromTexture)) {
        GLint textureWidth = 0, textureHeight = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &textureWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &textureHeight);
        const float viewportAspect = static_cast<float>(viewport[2]) / static_cast<float>(viewport[3]);
        const float textureAspect = static_cast<float>(textureWidth) / static_cast<float>(textureHeight);
        // Without a texture (or a viewport) there is no aspect to keep.
        const bool fit = textureWidth > 0 && textureHeight > 0 && viewport[2] > 0 && viewport[3] > 0;
        if (fit && (flags & DrawRectFlags_WidthFromTexture))
            width = height / viewportAspect * textureAspect;
        else if (fit)
            height = width * viewportAspect / textureAspect;
    }
    shShader2D::DrawRect(flags, x, y, width, height);
}

GLuint CopyFramebufferColor(Framebuffer& framebuffer, const glm::vec2& sourceScale, const glm::vec2& targetScale) {
    // The copy needs the other set: promoted quietly, unlike Swap.
    framebuffer.EnableSwap();
    Framebuffer::SavedBinding local;
    framebuffer.Bind(local, 1, targetScale);
    // Bind may have re-sized the framebuffer: the record is looked up afterwards.
    const FramebufferTargets* targets = framebuffer.GetTargets();
    if (!targets) return 0;
    const int current = framebuffer.GetSwapIndex();
    // The source scale tells the program which part of the source holds the
    // picture, so a picture drawn at one viewport scale is re-sampled to another.
    shCopyColor2D& copy = GetCopyColor2D();
    copy.BeginTextured(targets->color[current & 1], sourceScale);
    copy.DrawQuad();
    copy.End();
    glDisable(GL_DEPTH_TEST); // End turns it back on when it was; the copy leaves it off
    framebuffer.Unbind(local);
    return targets->color[(current + 1) & 1];
}
