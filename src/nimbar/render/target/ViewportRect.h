#pragma once
// Normalised rectangles inside the current render buffer's picture. Effects
// keep their input and output areas in these, independent of the buffer's
// pixel size and viewport scale.
//
//   ViewportRect area = GetViewportRect(false);               // where drawing goes now
//   ComposeViewportRect(area, child, &fallback).Apply();      // a child area inside it
//
// Fractions (x0, y0, x1, y1) of the picture, origin top left, y down;
// (0, 0, 1, 1) is the whole picture. The picture is max(1, framebuffer size x
// viewport scale) pixels on each axis. The conversions to and from pixels are
// plain functions of the picture size, so they are usable without GL.
#include <glm/glm.hpp>

// A GL viewport: origin bottom left, pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ViewportRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;

    // Sets the GL viewport to the rectangle on the current render buffer.
    void Apply() const;
    // The viewport Apply sets: at least one pixel, never outside the picture.
    PixelRect ToPixels(const glm::vec2& pictureSize) const;
    // A GL viewport as fractions; with yUp the origin is bottom left instead.
    static ViewportRect FromPixels(const PixelRect& viewport, const glm::vec2& pictureSize, bool yUp);
};

// The current GL viewport as fractions of the current render buffer's picture.
ViewportRect GetViewportRect(bool yUp);

// The child rectangle placed inside the parent. A child of all zeros means
// "not set" and gives the fallback when there is one; a child of all ones
// is the whole picture, whatever the parent.
ViewportRect ComposeViewportRect(const ViewportRect& parent, const ViewportRect& child, const ViewportRect* fallback);

// max(1, width x scale.x) by max(1, height x scale.y); a NaN scale gives 1.
glm::vec2 PictureSize(int width, int height, const glm::vec2& viewportScale);
