#include "nimbar/vector/DisplayFactory.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/DisplaySetup.h"

namespace {

std::unique_ptr<RenderBufferDisplay> CreateBufferDisplay(int kind) { return CreateDisplay(kind); }

bool IsSetupEnabled(const DisplaySetup& setup) { return setup.IsEnabled(); }

} // namespace

std::unique_ptr<DisplayBase> CreateDisplay(int) {
    // The vector and fluid displays join here as their classes are written.
    return nullptr;
}

void InstallDisplayClasses() { RenderBuffer::SetDisplayClasses({&CreateBufferDisplay, &IsSetupEnabled}); }
