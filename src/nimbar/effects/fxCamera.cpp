/*
 * Copies a camera's projection and view into the active render buffer, derives the combined
 * matrices there, and takes the camera's own transform back from the buffer's inverse view.
 */
#include "nimbar/effects/fxCamera.h"

#include "nimbar/render/buffer/RenderBuffer.h"

void fxCamera::DeclareRecord(FxClassInfo& info) {
    info.group = "Camera";
    info.editorColor = kEditorColor;
}

void fxCamera::OnPlay() { transform = &cameraTransform; }

void fxCamera::ApplyToRenderBuffer() {
    if (LocalUpdate && sequence && sequence->GetOwner()) return;
    RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    RenderCamera& block = buffer.camera;
    block.projection = projection;
    block.view = view;
    block.modelView = view * block.model;
    block.mvp = projection * block.modelView;
    // Cleared before GetInverseView is called below, so an inverse cached for the previous view
    // does not pass for the new one.
    block.inverseProjectionValid = block.inverseViewValid = block.inverseModelValid = block.inverseMvpValid = 0;
    if (!block.orbit) RenderBuffer::ExtractCameraAngles(block, buffer);
    block.fieldOfView = CamFov * 3.1415927f / 180.0f;
    cameraTransform.SetMatrix(RenderBuffer::GetInverseView(buffer), false);
}
