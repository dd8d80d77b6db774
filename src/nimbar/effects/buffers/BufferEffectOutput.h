#pragma once
// What a buffer effect keeps for the render buffer it draws the effects after
// it into (fxBufferDisplay, and through it the video clip; fxBufferSequence):
// the buffer, its output settings, four debug switches and the setups of the
// displays the buffer may carry; and the attributes that edit them.
//
//   class fxMine : public FxClass<fxMine, fxBase> {
//       static void DeclareOwnAttributes(FxClassInfo& info, const fxMine& sample) {
//           DeclareBufferAttributes(info, sample, sample.output, nullptr);   // offsets measured on fxMine
//       }
//       BufferEffectOutput output;
//   };
//   output.Create(Name);          // OnStartDemo: display setups, then the buffer at the settings' size
//   output.BeginRender(*this);    // OnUpdate: re-scale, import, bind, clear; the effect's debug bit
//   output.buffer.RestorePrevious();  // the buffer that was current before is the target again
//   output.buffer.Release();      // OnKillDemo
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/buffer/RenderBufferSettings.h"
#include "nimbar/vector/fluid/FluidDisplaySetup.h"
#include "nimbar/vector/vectordisplay/VectorDisplaySetup.h"

#include <cstdint>
#include <string>

class FxClassInfo;
class fxBase;

struct BufferEffectOutput {
    // The debug switches, in attribute order.
    enum Debug { Debug_BufferColor, Debug_BufferAlpha, Debug_BufferDepth, Debug_BufferSpeed, Debug_Count };

    // Gives the buffer its fluid, then its vector setup (each releases the
    // buffer), then creates it named `name` at the size the settings give.
    void Create(const std::string& name);
    // RenderBuffer::BeginRender with the effect's fade, then the effect's
    // debug-view flag follows the debug switches.
    void BeginRender(fxBase& effect);
    bool IsDebugOn() const;

    RenderBuffer buffer;
    RenderBufferSettings settings;
    uint8_t debug[Debug_Count] = {};
    VectorDisplaySetup vectorSetup;
    FluidDisplaySetup fluidSetup;
};

// Declares the attributes of `output`, which lies inside `sample` (so the
// offsets are those of the sample's class), in their editor order. `unbind`,
// when given, is declared as "Unbind" after the debug switches.
void DeclareBufferAttributes(FxClassInfo& info, const fxBase& sample, const BufferEffectOutput& output,
                             const uint8_t* unbind);
