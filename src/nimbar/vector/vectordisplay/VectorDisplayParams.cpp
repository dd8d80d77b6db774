/*
 * Turns the operation fields of a VectorDisplayParams into GL state. A lookup passes the operation
 * through InRange and reads a constant table; the two Apply functions then set the row it
 * returned, so choosing a state touches no GL. Each row sits at its enumeration's value, so a
 * reordered enumeration needs its table reordered with it. The rest copies a whole record and puts
 * a min/max pair in order.
 */
#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"

#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"

#include <utility>

namespace {

constexpr VectorDepthState kDepthStates[DepthOp_Count] = {
    {false, false}, // None
    {true, false},  // Test
    {false, true},  // Write
    {true, true},   // Test & Write
};

// Reverse subtract gives destination minus source, so the Sub rows take light away from what is
// already there.
constexpr VectorBlendState kColorOpBlends[ColorOp_Count] = {
    {false, GL_FUNC_ADD, GL_ONE, GL_ZERO},                               // Copy
    {true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},           // Alpha*Copy
    {true, GL_FUNC_ADD, GL_ONE, GL_ONE},                                 // Add
    {true, GL_MAX, GL_ONE, GL_ONE},                                      // Max
    {true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE},                           // Alpha*Add
    {true, GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE},                    // Sub
    {true, GL_FUNC_REVERSE_SUBTRACT, GL_SRC_ALPHA, GL_ONE},              // Alpha*Sub
};

constexpr VectorBlendState kExportBlends[ExportColor_Count] = {
    {false, GL_FUNC_ADD, GL_ONE, GL_ZERO},                     // Copy
    {true, GL_FUNC_ADD, GL_ONE, GL_ONE},                       // Add
    {true, GL_MAX, GL_ONE, GL_ONE},                            // Max
    {true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, // Alpha
};

int InRange(int value, int count, int fallback) { return value >= 0 && value < count ? value : fallback; }

} // namespace

int VectorDisplayParams::GetKind() const { return DisplayKind_Vector; }

void VectorDisplayParams::CopyFrom(const DisplayParams* other) {
    // The cast yields null for a null `other` and for a record of another class, so both leave
    // this one as it is.
    const auto* source = dynamic_cast<const VectorDisplayParams*>(other);
    if (!source || source == this) return;
    *this = *source;
}

VectorDepthState GetDepthOpState(int op, int fallback) { return kDepthStates[InRange(op, DepthOp_Count, fallback)]; }

VectorBlendState GetColorOpBlend(int op, int fallback) { return kColorOpBlends[InRange(op, ColorOp_Count, fallback)]; }

VectorBlendState GetExportColorBlend(int op) { return kExportBlends[InRange(op, ExportColor_Count, ExportColor_Add)]; }

void ApplyDepthState(const VectorDepthState& state) {
    if (state.test) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthMask(state.write ? GL_TRUE : GL_FALSE);
}

void ApplyBlendState(const VectorBlendState& state) {
    if (!state.enabled) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // GL_MAX ignores the blend factors, so the target keeps the larger alpha and the factors below
    // act on rgb alone.
    glBlendEquationSeparate(state.rgbEquation, GL_MAX);
    glBlendFunc(state.sourceFactor, state.destinationFactor);
}

void OrderRange(glm::vec2& range) {
    if (range.x < range.y) return;
    // (5, 2) becomes (2, 5); (1, 1) becomes (1, 1.0001), so a division by max - min does not meet
    // zero.
    std::swap(range.x, range.y);
    if (range.x == range.y) range.y += 0.0001f;
}
