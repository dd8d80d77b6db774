/*
 * Gathers what a vector object needs at the start of a frame, and builds the flags, vertices and
 * debug marks it then appends. The frame comes first: its display may be null, while
 * AddDebugWireBox takes a reference.
 */
#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

VectorObjectFrame BeginVectorObjectFrame(const fxBase& effect, rvTransform3D& transform) {
    VectorObjectFrame frame;
    frame.display = GetCurrentVectorDisplay();
    frame.fade = effect.GetFade();
    // Composed before the copy, or the model would miss changes made since the last Compose.
    transform.Compose();
    frame.model = transform.matrix;
    return frame;
}

int32_t VectorObjectFlags(float alpha, int32_t lowBits) { return VectorAlphaFlags(alpha) | (lowBits & 0xffff); }

VectorVertex ObjectVertex(const glm::vec3& color, int32_t flags, float thickness) {
    VectorVertex v;
    v.color = color;
    v.flags = flags;
    v.thickness = thickness;
    return v;
}

void StartAtScale(rvTransform3D& transform, float scale) {
    transform.scale = glm::vec3(scale);
    transform.Compose();
}

void SetDebugFlag(fxBase& effect, bool on) {
    if (on) effect.flags |= fxBaseFlags_DebugView;
    else effect.flags &= ~static_cast<uint32_t>(fxBaseFlags_DebugView);
}

void AddDebugWireBox(VectorDisplay& display, const glm::vec3& centre, const glm::vec3& half) {
    // The pen stays white on the display after this call.
    display.params.penColor = {1.0f, 1.0f, 1.0f, 1.0f};
    display.AddWireBox(centre, half);
}
