/*
 * Fetches the current render buffer's fluid display, using a cast to check its class.
 */
#include "nimbar/vector/fluid/CurrentFluidDisplay.h"

#include "nimbar/render/buffer/RenderBuffer.h"

FluidDisplay* GetCurrentFluidDisplay() {
    if (!RenderBuffer::Current) return nullptr;
    return dynamic_cast<FluidDisplay*>(RenderBuffer::Current->GetDisplay(DisplayKind_Fluid, true));
}
