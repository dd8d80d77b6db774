/*
 * Chooses the display class for a kind number and hands that choice to the render buffers as
 * callbacks. Installing only stores function pointers; a display object is made when CreateDisplay
 * runs, and its caller owns the result.
 */
#include "nimbar/vector/factory/DisplayFactory.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/display/DisplaySetup.h"
#include "nimbar/vector/fluid/FluidDisplay.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

namespace {

std::unique_ptr<RenderBufferDisplay> CreateBufferDisplay(int kind) { return CreateDisplay(kind); }

bool IsSetupEnabled(const DisplaySetup& setup) { return setup.IsEnabled(); }

} // namespace

std::unique_ptr<DisplayBase> CreateDisplay(int kind) {
    if (kind == DisplayKind_Vector) return std::make_unique<VectorDisplay>();
    if (kind == DisplayKind_Fluid) return std::make_unique<FluidDisplay>();
    return nullptr;
}

void InstallDisplayClasses() { RenderBuffer::SetDisplayClasses({&CreateBufferDisplay, &IsSetupEnabled}); }
