/*
 * Turns a display kind into a new display object and registers that mapping with the render
 * buffers. The two local functions are adapters, giving the buffers plain function pointers that
 * deal in their own display interface.
 */
#include "nimbar/vector/DisplayFactory.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/DisplaySetup.h"
#include "nimbar/vector/FluidDisplay.h"
#include "nimbar/vector/VectorDisplay.h"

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
