#pragma once
// Screen-space text in one font: a glyph atlas, the font loaded into it, and
// the GL state for drawing at pixel positions of the current viewport.
//
//   font.CreateContext(1024, 1024);          // optional: LoadFont and BeginDraw
//   font.LoadFont("font/PIXEARG_.TTF");      // make a 512 x 512 atlas when none
//   font.BeginDraw();                        // blending, no depth test, the font
//   font.GetContext()->SetSize(16.0f);  ... ->SetColor(rgba); ->DrawText(x, y, b, e);
//   font.EndDraw();
//
// BeginDraw restores none of the state it sets, and hands the atlas the
// frame counter (a full atlas is emptied once per frame at most). A new
// context starts empty. The context holds GL objects: delete it
// (DeleteContext, or the destructor) while the GL context exists.
#include "nimbar/render/text/GlyphAtlas.h"
#include "nimbar/render/target/ViewportRect.h"

#include <memory>
#include <string>

class StashFont {
public:
    static constexpr int kDefaultAtlasSide = 512;

    StashFont();
    ~StashFont();
    StashFont(const StashFont&) = delete;
    StashFont& operator=(const StashFont&) = delete;

    // Replaces the context (and its glyphs and font) with an empty one; on
    // failure there is none. The font id is -1 until LoadFont.
    void CreateContext(int width, int height);
    // Reads the font file whole through the file system and adds it to the
    // context; true when the context has the font.
    bool LoadFont(const std::string& path);
    // The projection for pixel coordinates of the current viewport (origin top
    // left), blending (colour added, alpha kept at its maximum), all colour
    // channels written, no depth test, the loaded font selected.
    void BeginDraw();
    void EndDraw() { drawing = false; }
    void DeleteContext(); // the font goes with it: the id becomes -1

    GlyphAtlas* GetContext() const { return context.get(); }
    int GetFontId() const { return fontId; }
    bool IsDrawing() const { return drawing; }
    const PixelRect& GetViewport() const { return viewport; } // read by BeginDraw

private:
    std::unique_ptr<GlyphAtlas> context;
    int fontId = -1;
    bool drawing = false;
    PixelRect viewport;
};
