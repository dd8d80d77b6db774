#pragma once
// Vector text: a string typed into "Text" (or read from "TextFile") built
// into a tree of glyph nodes, one per glyph, and drawn each frame onto the
// current render buffer's vector display, written out from glyph
// "StartChar" to glyph "EndChar".
//
//   fx->SetState(1);        // OnStartDemo: LoadFont, LoadText, BuildShapes
//   fx->ExternalUpdate();   // OnUpdate: colours times the fade, then the glyphs drawn
//   fx->OnAttributeEdited(attribute);   // an edit reloads what the attribute feeds
//
// The glyphs come from the built-in stroke font ("Render Simplex") or from
// the TrueType font "Font" in up to four renderings at once, each appending
// its glyph nodes in this order: filled polygons, outlines, dots, raster
// lines. Glyph i is drawn when "StartChar" <= i <= e (e = "EndChar", or every
// glyph when it is negative), up to the fraction min(1, e - i) of its
// outline length, so a driver on "EndChar" writes the text out: an integer
// e draws glyphs 0 .. e - 1 whole. A polygon glyph's walls come with it; its
// back face once the glyph is whole (e reaches i + 1).
//
// Only an edit rebuilds the tree: values drivers write into the size, the
// scale, the dot size, the depth or the switches wait for the next build,
// while "Transform", "Thickness", the colours and the two glyph bounds apply
// every frame. The tree is the effect's vector scene (other effects sample
// it) and stays until the next build. Main thread only.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <string_view>

class VectorDisplay;
class VectorFont;

class fxText : public FxClass<fxText, fxBase> {
public:
    static constexpr const char* kClassName = "fxText";
    static constexpr uint32_t kEditorColor = 0xff13e151;
    static constexpr const char* kDefaultFont = "Font/Vevodeziz.ttf";

    // What an edit of an attribute makes the effect do, by its full name.
    enum class EditAction { Nothing, BuildShapes, LoadText, LoadFont };

    explicit fxText(FxClassInfo* info);
    ~fxText() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxText& sample);

    void OnStartDemo() override;
    void OnUpdate() override;
    void OnAttributeEdited(FxAttribute& attribute) override;

    // "Render Simplex": the cache's stroke font; otherwise the font read from
    // "Font", or none when it cannot be read (the cache logs why).
    void LoadFont();
    // The bytes of "TextFile" up to its first zero byte; "Text" when the file
    // is missing or empty.
    void LoadText();
    // The glyph nodes of every rendering switched on, sharing "Transform" and
    // "Thickness", simplified at "LOD Epsilon"; an empty tree without a font.
    void BuildShapes();
    // The frame's drawing onto `display`: nothing when hidden, else the colours
    // times the fade and the glyphs from "StartChar" to the end index.
    void Draw(VectorDisplay& display);

    static EditAction GetEditAction(std::string_view fullName);
    // "Size" above 0 and a font loaded.
    bool IsShown() const;
    // "EndChar"; when it is negative, every glyph whole (back faces included).
    float GetEndIndex() const;
    // Every shape takes f x "Color", then front faces f x "Color Poly", walls
    // and back faces f x "Color Depth".
    void ApplyColors(float fade);

    SceneNode root;
    rvTransform3D Transform;
    glm::vec4 Color{0.0f, 0.5f, 1.0f, 1.0f};     // outlines, strokes, dots, lines
    glm::vec4 ColorPoly{1.0f, 1.0f, 1.0f, 1.0f}; // polygon front faces
    glm::vec4 ColorDepth{0.2f, 0.2f, 0.2f, 1.0f}; // polygon walls and back faces
    float Thickness = 0.35f;
    float PolyDepth = 0.0f; // extrusion of the polygons along -z
    VectorTextStyle style;  // "Size", "Scale" and "Dot Size" live in it; the text to draw too
    VectorFont* vectorFont = nullptr; // of the process-wide cache; null: nothing to draw
    float StartChar = 0.0f;
    float EndChar = -1.0f;
    float LodEpsilon = 0.1f;
    std::string Font = kDefaultFont;
    std::string Text = "Hello World !\nWhat's up ?";
    std::string TextFile;
    bool RenderSimplex = false;
    bool RenderOutline = true;
    bool RenderDot = false;
    bool RenderLines = false;
    bool RenderPolys = false;
};
