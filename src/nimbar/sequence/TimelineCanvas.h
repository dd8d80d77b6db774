#pragma once
// Where a track draws its row of a timeline view: filled rectangles in screen
// pixels, a clip rectangle and a hover tooltip. An editor implements it over
// its UI library's draw list; the engine's own frames draw no timeline view.
//
//   canvas.PushClipRect(x0, y0, x1, y1);
//   canvas.AddRectFilled(a, b, c, d, 0xff00ff00);          // ABGR, as packed colours are
//   if (canvas.IsMouseOver(a, b, c, d)) canvas.SetTooltip("Frame 12\n60.0 FPS");
//   canvas.PopClipRect();
#include <cstdint>
#include <string>

class TimelineCanvas {
public:
    virtual ~TimelineCanvas() = default;

    virtual void PushClipRect(float x0, float y0, float x1, float y1) = 0;
    virtual void PopClipRect() = 0;
    // Red in the low byte, alpha in the high byte.
    virtual void AddRectFilled(float x0, float y0, float x1, float y1, uint32_t color) = 0;
    virtual bool IsMouseOver(float x0, float y0, float x1, float y1) const = 0;
    virtual void SetTooltip(const std::string& text) = 0;
};
