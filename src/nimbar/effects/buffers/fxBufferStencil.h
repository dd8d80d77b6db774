#pragma once
// Writes a stencil mask from the current render buffer's own colour and
// depth: every pixel whose colour lies within the "WriteRange" colour bounds
// (a channel whose low bound is above its high bound is ignored) and, when
// Depthi <= Depthf, whose depth lies within those, gets the stencil value 2,
// which effects with StencilIn draw over. "Clear" first sets every stencil
// value to 1.
//
// With "KeepWriting" the stencil writing stays on after the pass: the effects
// drawn afterwards mark the stencil (value 2 where they draw) instead of
// drawing colour and depth, until a stencil effect without it (or the end of
// the frame) turns it off. The first use gives the buffer a stencil
// attachment; depth-only buffers get none, and there the effect does nothing.
#include "nimbar/effects/framework/FxClass.h"

#include <glm/vec4.hpp>

#include <cstdint>

class fxBufferStencil : public FxClass<fxBufferStencil, fxBase> {
public:
    static constexpr const char* kClassName = "fxBufferStencil";
    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxBufferStencil& sample);

    void OnUpdate() override;

    uint8_t DebugIn = 0;  // stored and saved only
    uint8_t DebugOut = 0; // stored and saved only
    uint8_t Clear = 0;
    uint8_t KeepWriting = 0;
    uint8_t WriteRangeEnabled = 0; // stored and saved only
    glm::vec4 WriteRangeColori{1.0f, 1.0f, 1.0f, 1.0f}; // low colour bounds
    glm::vec4 WriteRangeColorf{0.0f, 0.0f, 0.0f, 0.0f}; // high colour bounds
    float WriteRangeDepthi = 1.0f; // low depth bound
    float WriteRangeDepthf = 0.0f; // high depth bound

private:
    void DrawRangePass() const;
};
