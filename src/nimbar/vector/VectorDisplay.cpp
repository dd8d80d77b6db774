/*
 * Manages the vector display's draw list: creation allocates it, while a resize to another size, a
 * render or a new generation empties its counts. Name and size live in the base class, whose
 * checks must pass before creation or a resize touches the list.
 */
#include "nimbar/vector/VectorDisplay.h"

VectorDisplay::VectorDisplay() : DisplayBase(DisplayKind_Vector) {}

VectorDisplay::~VectorDisplay() = default;

bool VectorDisplay::Create(const std::string& name_, int width_, int height_, const DisplaySetup* setup_) {
    if (!DisplayBase::Create(name_ + ".Vector", width_, height_, setup_)) return false;
    // A null setup or one of another kind fails the cast and leaves the present value alone.
    if (const auto* vectorSetup = dynamic_cast<const VectorDisplaySetup*>(setup_)) setup.enabled = vectorSetup->enabled;
    drawList.Allocate(kInitialListCapacity);
    return true;
}

bool VectorDisplay::Resize(int width_, int height_) {
    if (width_ == width && height_ == height) return true;
    if (!DisplayBase::Resize(width_, height_)) return false;
    drawList.ClearCounts();
    generation += 1;
    return true;
}

void VectorDisplay::Release() { DisplayBase::Release(); }

void VectorDisplay::Render(const DisplayParams* params_, bool) {
    params.CopyFrom(params_);
    // Drawing comes with the display's programs; until then a frame's lists are dropped.
    drawList.ClearCounts();
}

void VectorDisplay::NextGeneration() {
    generation += 1;
    drawList.ClearCounts();
}
