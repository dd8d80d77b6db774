#include "nimbar/render/text/StashFont.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/render/target/RenderState.h"

#include <glad/gl.h>

#include <algorithm>

namespace {

// Pixels (origin top left, y down) of a width x height viewport to clip space.
glm::mat4 PixelProjection(int width, int height) {
    const float w = static_cast<float>(std::max(1, width));
    const float h = static_cast<float>(std::max(1, height));
    glm::mat4 m(0.0f);
    m[0][0] = 2.0f / w;
    m[1][1] = -2.0f / h;
    m[2][2] = 2.0f;
    m[3] = glm::vec4(-1.0f, 1.0f, -1.0f, 1.0f);
    return m;
}

} // namespace

StashFont::StashFont() = default;
StashFont::~StashFont() = default;

void StashFont::CreateContext(int width, int height) {
    DeleteContext();
    context = GlyphAtlas::Create(width, height);
}

// The font id names a font of the deleted context: a new context has none
// until LoadFont adds it again.
void StashFont::DeleteContext() {
    context.reset();
    fontId = -1;
}

bool StashFont::LoadFont(const std::string& path) {
    if (!context) CreateContext(kDefaultAtlasSide, kDefaultAtlasSide);
    int length = 0;
    const char* bytes = FileSystem::Get().ReadFile(path, length);
    fontId = (context && bytes && length > 0) ? context->AddFontMemory(path, bytes, length) : -1;
    return fontId >= 0;
}

void StashFont::BeginDraw() {
    if (!context) CreateContext(kDefaultAtlasSide, kDefaultAtlasSide);
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    viewport = {v[0], v[1], v[2], v[3]};
    glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    if (context) {
        context->SetProjection(PixelProjection(viewport.width, viewport.height));
        context->SetFont(fontId);
        context->SetFrame(RenderState::clock.frameCounter);
    }
    drawing = true;
}
