/*
 * Fetches the current render buffer's display, with dynamic_cast turning one of another class into
 * null.
 */
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

#include "nimbar/render/buffer/RenderBuffer.h"

VectorDisplay* GetCurrentVectorDisplay() {
    if (!RenderBuffer::Current) return nullptr;
    return dynamic_cast<VectorDisplay*>(RenderBuffer::Current->GetDisplay(DisplayKind_Vector, true));
}
