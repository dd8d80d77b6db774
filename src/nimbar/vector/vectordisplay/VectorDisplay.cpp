// The vector display's life: creation, resizing, release.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "nimbar/vector/vectordisplay/VectorVertexLayout.h"

VectorDisplay::VectorDisplay() : DisplayBase(DisplayKind_Vector) {}

VectorDisplay::~VectorDisplay() {
    FreeGlObjects();
    DestroyTargets();
}

bool VectorDisplay::Create(const std::string& name_, int width_, int height_, const DisplaySetup* setup_) {
    // Only a display that was built can keep what it has: a failed one tries again.
    if (created && width_ == width && height_ == height) return true;
    if (!DisplayBase::Create(name_ + ".Vector", width_, height_, setup_)) return false;
    FreeGlObjects(); // what a failed creation at this size left
    if (const auto* vectorSetup = dynamic_cast<const VectorDisplaySetup*>(setup_)) setup.enabled = vectorSetup->enabled;
    drawList.Allocate(kInitialListCapacity);
    glCreateBuffers(1, &texturedBuffer);
    glCreateVertexArrays(1, &texturedVertexArray);
    SetVectorVertexLayout(texturedVertexArray, texturedBuffer);
    texturedCapacity = 0;
    ownHistory.Clear();
    displaySize = usedSize = glm::vec2(static_cast<float>(width), static_cast<float>(height));
    glowSize = displaySize / 3.0f;
    created = CreatePrograms();
    return created;
}

bool VectorDisplay::Resize(int width_, int height_) {
    if (width_ == width && height_ == height) return true;
    if (!DisplayBase::Resize(width_, height_)) return false;
    for (std::unique_ptr<Framebuffer>& target : glow) target.reset();
    offscreen.Destroy();
    displaySize = glm::vec2(static_cast<float>(width), static_cast<float>(height));
    glowSize = displaySize / 3.0f;
    // A display whose programs failed has no targets to rebuild.
    if (created) CreateTargets(true);
    drawList.ClearCounts();
    generation += 1;
    return true;
}

void VectorDisplay::Release() {
    // Whatever exists, created or not: a failed creation leaves programs,
    // buffers and the history behind.
    FreeGlObjects();
    displaySize = usedSize = glm::vec2(0.0f);
    DisplayBase::Release();
    created = false;
}

void VectorDisplay::FreeGlObjects() {
    DeleteQuads();
    DeletePrograms();
    ownHistory.Release();
    if (texturedVertexArray) glDeleteVertexArrays(1, &texturedVertexArray);
    if (texturedBuffer) glDeleteBuffers(1, &texturedBuffer);
    texturedVertexArray = texturedBuffer = 0;
    texturedCapacity = 0;
}

void VectorDisplay::Render(const DisplayParams* params_, bool noClear) {
    params.CopyFrom(params_);
    RenderLists(!noClear);
}

void VectorDisplay::NextGeneration() {
    generation += 1;
    drawList.ClearCounts();
}
