/*
 * Carries out the steps shared by the post passes: copy the current buffer's colour, run a
 * full-screen program that reads the copy, and write the result back. DrawPostPass is the frame of
 * a simple pass; BeginWithCopy and End bracket the texture bindings, with extra units remembered
 * in a bit mask between them. Regions, shared pictures and effect records have their small helpers
 * here.
 */
#include "nimbar/effects/post/PostPass.h"

#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/render/buffer/RenderBuffer.h"

namespace {

const glm::vec2 kWholeScale{1.0f, 1.0f};

} // namespace

// The point's y counts from the bottom, the region's from the top, hence the flip. Point (0.5,
// 0.75) in region (0.25, 0, 0.5, 0.5) gives (0.5, 0.5), inside.
const char* const kPostRegionGlsl = R"(
bool RegionUV(vec2 uv0, out vec2 uv) {
    uv = vec2(uv0.x - iRegionUV.x, 1.0 - uv0.y - iRegionUV.y) / iRegionUV.zw;
    return all(greaterThanEqual(uv, vec2(0.0))) && all(lessThanEqual(uv, vec2(1.0)));
}
)";

shPostPass::shPostPass(const PostPassStages& stages) : passStages(stages) {}

void shPostPass::Init() {
    if (!GetStage(SHADER_ID_Vertex).source)
        SetStageSource(SHADER_ID_Vertex, passStages.vertexText, passStages.vertexName);
    if (!GetStage(SHADER_ID_Fragment).source)
        SetStageSource(SHADER_ID_Fragment, passStages.fragmentText, passStages.fragmentName);
    shCopyColor2D::Init();
}

void shPostPass::InitOnScreen() {
    if (RenderBuffer::Default.framebuffer.IsCreated()) Init();
}

void shPostPass::End() {
    // Stops once no higher bit is left: with units 1 and 3 bound, the mask 1010 is used up at unit
    // 4. Unit 0 is left to the base End.
    for (int unit = 1; boundExtraUnits >> unit; ++unit)
        if (boundExtraUnits & (1u << unit)) glBindTextureUnit(static_cast<GLuint>(unit), 0);
    boundExtraUnits = 0;
    shCopyColor2D::End();
}

GLuint shPostPass::BeginWithCopy() {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    const GLuint copy = CopyFramebufferColor(buffer.framebuffer, kWholeScale, kWholeScale);
    texLod = kWholeScale;
    shShader2D::Begin();
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, copy);
    return copy;
}

void shPostPass::BindExtraTexture(int unit, GLuint texture) {
    // Bound by unit: unit 0 stays the active one, which End unbinds.
    glBindTextureUnit(static_cast<GLuint>(unit), texture);
    boundExtraUnits |= 1u << unit;
}

void SharedPostPicture::LoadOnce() {
    if (texture.GetImage() || texture.params.fileName == file) return;
    texture.Clear();
    texture.params.fileName = file;
    texture.Resolve(nullptr);
}

void PostRegion::Set(int flags, float x, float y, float width, float height) {
    // Left wins when both side flags are set. Without either, x is the centre: x 0.5 and width 0.5
    // start at 0.25.
    const float left = flags & DrawRectFlags_AnchorLeft ? x : flags & DrawRectFlags_AnchorRight ? x - width : x - width / 2;
    const float top = flags & DrawRectFlags_AnchorTop ? y : flags & DrawRectFlags_AnchorBottom ? y - height : y - height / 2;
    uv.value = {left, top, width, height};
}

void DeclarePostRecord(FxClassInfo& info) {
    info.group = "Post";
    info.editorColor = kPostEditorColor;
}

void SetPostPassState(PostAlpha alpha) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, alpha == PostAlpha_Write ? GL_TRUE : GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

void DrawPostPass(shPostPass& program, PostAlpha alpha) {
    program.Begin();
    // Set after Begin, because BeginWithCopy opens the alpha channel for its copy and would undo
    // PostAlpha_Keep.
    SetPostPassState(alpha);
    program.DrawQuad(DrawRectFlags_None);
    program.End();
}

void SetDebugBit(fxBase& effect, bool on) {
    effect.flags = on ? effect.flags | fxBaseFlags_DebugView : effect.flags & ~uint32_t{fxBaseFlags_DebugView};
}
