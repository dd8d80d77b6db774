#pragma once
// What every production vector object shares: an fxBase subclass that, in its
// OnUpdate, appends world-space primitives to the current render buffer's
// vector display. Each frame starts the same way:
//
//   const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
//   if (!frame.display) return;                        // no buffer or no vector display
//   SetDebugFlag(*this, FloorDebug);
//   VectorVertex v = ObjectVertex(color, VectorObjectFlags(color.a * frame.fade, kFilledTriangle));
//   v.position = TransformPoint(&frame.model, local);  // points go to the display in world space
//   frame.display->AddTriangle(a, b, c);
//   if (FloorDebug) AddDebugWireBox(*frame.display, centre, half);
//
// The objects own no GL object: the display renders what they appended when
// its buffer stops being current (or where a vector display item stands).
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <glm/glm.hpp>

#include <cstdint>

class fxBase;
class rvTransform3D;

struct VectorObjectFrame {
    VectorDisplay* display = nullptr; // vector display 0 of the current buffer; null: draw nothing
    float fade = 0.0f;                // the effect's fade, 0..1
    glm::mat4 model{1.0f};            // the recomposed Transform: object to world
};

// Filled with the vertex colour, no edge lines: what the solid objects draw.
constexpr int32_t kFilledTriangle = PTF_COLOR_BACK | PTF_TRIANGLE_DISCARDLINE;

// The display (created on first access), the fade, and the transform
// recomposed into the model matrix.
VectorObjectFrame BeginVectorObjectFrame(const fxBase& effect, rvTransform3D& transform);

// The alpha in the high 16 bits, clamped to 0..1 (NaN as 0, where a plain
// conversion of a wild value would wrap or be undefined), the vertex flags of
// `lowBits` below. Colours themselves are never clamped.
int32_t VectorObjectFlags(float alpha, int32_t lowBits);

// A vertex template: colour, flags and thickness; the position follows later.
VectorVertex ObjectVertex(const glm::vec3& color, int32_t flags, float thickness = 0.5f);

// A transform of that uniform scale, its matrix composed: the models built
// in units of their own size start small enough to place by hand.
void StartAtScale(rvTransform3D& transform, float scale);

// The effect's debug bit (fxBaseFlags_DebugView) follows its debug switch every frame.
void SetDebugFlag(fxBase& effect, bool on);

// A white wire box, axis-aligned in world space, in the pen thickness the
// display already has: the visible side of an object's debug switch.
void AddDebugWireBox(VectorDisplay& display, const glm::vec3& centre, const glm::vec3& half);
