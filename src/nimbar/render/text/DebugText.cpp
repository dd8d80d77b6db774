#include "nimbar/render/text/DebugText.h"

#include "nimbar/render/text/StashFont.h"

#include <algorithm>

namespace {

constexpr const char* kFontPath = "font/PIXEARG_.TTF";
constexpr float kTextSize = 16.0f;

// The overlay's font. Its atlas holds GL objects: ReleaseDebugText deletes it
// at shutdown; at process exit the context is gone and nothing is left to delete.
struct OverlayFont {
    StashFont font;
    bool loaded = false; // the first DrawDebugText since start-up (or the last release) ran
};

OverlayFont& Overlay() {
    static OverlayFont overlay;
    return overlay;
}

uint32_t Byte(float component) {
    // The comparison is false for NaN, which thus becomes 0.
    const float clamped = component > 0.0f ? std::min(component, 1.0f) : 0.0f;
    return static_cast<uint32_t>(255.0f * clamped);
}

} // namespace

uint32_t PackDebugTextColor(const glm::vec4& color) {
    return Byte(color.r) | Byte(color.g) << 8 | Byte(color.b) << 16 | Byte(color.a) << 24;
}

void DrawDebugText(float x, float y, const glm::vec4& color, const std::string& text) {
    OverlayFont& overlay = Overlay();
    if (!overlay.loaded) {
        overlay.font.LoadFont(kFontPath);
        if (GlyphAtlas* atlas = overlay.font.GetContext()) atlas->SetSize(kTextSize);
        overlay.loaded = true;
    }
    overlay.font.BeginDraw();
    if (GlyphAtlas* atlas = overlay.font.GetContext()) {
        atlas->SetColor(PackDebugTextColor(color));
        if (!text.empty()) atlas->DrawText(x, y, text.data(), text.data() + text.size());
    }
    overlay.font.EndDraw();
}

StashFont& GetDebugTextFont() { return Overlay().font; }

void ReleaseDebugText() {
    OverlayFont& overlay = Overlay();
    overlay.font.DeleteContext();
    overlay.loaded = false;
}
