#pragma once
// Where the "Default" render buffer appears in the window: the client area,
// the letterbox rectangle inside it, and the render size.
//
// UpdateViewport fits the render aspect into the client area: with a forced
// ratio the picture gets black bars above and below (or left and right). All
// divisions are in single precision, conversions truncate, and the render and
// viewport sizes are rounded down to even; the viewport origin is not rounded.
struct Letterbox {
    int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;         // pixels, origin 0, 0
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0; // letterbox, pixels
    int renderWidth = 0, renderHeight = 0; // size of the "Default" render buffer
    float ratio = 0.0f;                    // forced aspect (width / height); 0 = none
    float fixedRenderWidth = 0.0f;         // render width while a ratio is forced

    void UpdateViewport();
    bool HasBars() const { return viewportWidth != clientWidth || viewportHeight != clientHeight; }
};
