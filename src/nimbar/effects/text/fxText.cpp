/*
 * Turns a string and a font into a tree of vector shapes and draws part of it each frame. Loading
 * runs in a chain, font, then text, then shapes, and an edit enters the chain at the step its
 * attribute feeds. Drawing never rebuilds: it recolours the existing tree and passes the glyph
 * bounds to it. The tree points at this effect's own transform and thickness, so it must not
 * outlive them.
 */
#include "nimbar/effects/text/fxText.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <string_view>

namespace {

constexpr uint32_t kAllMasks = ~0u;
// Walls and back faces share one colour, so a single mask covers both.
constexpr uint32_t kDepthMasks = kShapeMaskWalls | kShapeMaskBack;

struct EditRow {
    const char* name;
    fxText::EditAction action;
};

// Every attribute whose edit changes the tree; the others apply each frame.
constexpr EditRow kEditRows[] = {
    {"Font", fxText::EditAction::LoadFont},
    {"Render Simplex", fxText::EditAction::LoadFont},
    {"Text", fxText::EditAction::LoadText},
    {"TextFile", fxText::EditAction::LoadText},
    {"LOD Epsilon", fxText::EditAction::BuildShapes},
    {"Size", fxText::EditAction::BuildShapes},
    {"Scale", fxText::EditAction::BuildShapes},
    {"Dot Size", fxText::EditAction::BuildShapes},
    {"Poly Depth", fxText::EditAction::BuildShapes},
    {"Render Dot", fxText::EditAction::BuildShapes},
    {"Render Outline", fxText::EditAction::BuildShapes},
    {"Render Lines", fxText::EditAction::BuildShapes},
    {"Render Polys", fxText::EditAction::BuildShapes},
};

} // namespace

fxText::fxText(FxClassInfo* info) : FxClass(info) {
    // Both pointers lead to members of this object, so they are valid just as long as the effect.
    sceneRoot = &root;
    transform = &Transform;
}

// root is declared before Transform and Thickness and would be destroyed after them, so the nodes
// are released here while what they point at still exists.
fxText::~fxText() { root.Clear(); }

void fxText::DeclareRecord(FxClassInfo& info) {
    info.group = "Vector";
    info.editorColor = kEditorColor;
}

void fxText::DeclareOwnAttributes(FxClassInfo& info, const fxText& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::File, "Font", s, &fxText::Font)->SetFileFilter(".otf|.ttf")->SetFileFolder("font");
    info.AddAttribute(Type::String, "Text", s, &fxText::Text)->SetMultiLine();
    info.AddAttribute(Type::File, "TextFile", s, &fxText::TextFile)->SetFileFilter(".txt")->SetFileFolder("txt");
    info.AddAttribute(Type::Float, "LOD Epsilon", s, &fxText::LodEpsilon)->SetRange(0.0f, 1.0f);
    // Size, scale and dot size sit inside the nested style, which a pointer to an fxText member
    // cannot name, hence the field itself is passed.
    info.AddAttributeAt(Type::Float, "Size", s, s.style.size)->SetRange(0.0f, 40.0f);
    info.AddAttributeAt(Type::Float, "Scale", s, s.style.scale)->SetRange(0.05f, 3.0f);
    info.AddAttributeAt(Type::Float, "Dot Size", s, s.style.dotSize)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "Poly Depth", s, &fxText::PolyDepth)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Bool, "Render Dot", s, &fxText::RenderDot);
    info.AddAttribute(Type::Bool, "Render Outline", s, &fxText::RenderOutline);
    info.AddAttribute(Type::Bool, "Render Lines", s, &fxText::RenderLines);
    info.AddAttribute(Type::Bool, "Render Polys", s, &fxText::RenderPolys);
    info.AddAttribute(Type::Bool, "Render Simplex", s, &fxText::RenderSimplex);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Transform3D, "Transform", s, &fxText::Transform);
    info.AddAttribute(Type::Float, "Thickness", s, &fxText::Thickness)->SetRange(0.0f, 1.5f);
    info.AddAttribute(Type::ColorRGBA, "Color", s, &fxText::Color);
    info.AddAttribute(Type::ColorRGBA, "Color Poly", s, &fxText::ColorPoly);
    info.AddAttribute(Type::ColorRGBA, "Color Depth", s, &fxText::ColorDepth);
    info.AddAttribute(Type::Float, "StartChar", s, &fxText::StartChar)->SetRange(0.0f, 40.0f);
    info.AddAttribute(Type::Float, "EndChar", s, &fxText::EndChar)->SetRange(0.0f, 40.0f);
}

void fxText::OnStartDemo() {
    LoadFont();
    LoadText();
    BuildShapes();
}

// The match is on the exact full name; a name without a row, such as "Color", needs no rebuild
// because its value is read while drawing.
fxText::EditAction fxText::GetEditAction(std::string_view fullName) {
    for (const EditRow& row : kEditRows)
        if (fullName == row.name) return row.action;
    return EditAction::Nothing;
}

void fxText::OnAttributeEdited(FxAttribute& attribute) {
    // Each action runs the steps after it too: a new font rereads the text.
    switch (GetEditAction(attribute.fullName)) {
    case EditAction::LoadFont:
        LoadFont();
        [[fallthrough]];
    case EditAction::LoadText:
        LoadText();
        [[fallthrough]];
    case EditAction::BuildShapes:
        BuildShapes();
        break;
    case EditAction::Nothing:
        break;
    }
}

void fxText::LoadFont() {
    VectorFont::Cache& cache = VectorFont::GetCache();
    // The stroke font is the first cache entry, so the cache must not be empty here. The pointer
    // is borrowed: the cache keeps the font.
    vectorFont = RenderSimplex ? cache.front().get() : VectorFont::GetOrLoad(Font);
}

void fxText::LoadText() {
    int length = 0;
    const char* bytes = FileSystem::Get().ReadFile(TextFile, length);
    if (!bytes || length <= 0) {
        style.text = Text;
        return;
    }
    // The explicit length means the bytes need no terminator. "ab", a zero byte, then "cd" (length
    // 5) gives "ab"; without a zero, find returns npos and substr keeps everything. A file that
    // starts with a zero byte gives an empty text, not the fallback.
    const std::string_view file(bytes, static_cast<size_t>(length));
    style.text = file.substr(0, file.find('\0'));
}

void fxText::BuildShapes() {
    // Clearing comes before the font check, so losing the font leaves no old glyphs behind.
    root.Clear();
    if (!vectorFont) return;
    if (RenderSimplex) {
        // The stroke font has a single rendering; the four switches below count for the TrueType
        // font alone.
        VectorFont::BuildStrokeText(vectorFont, style, root, Color);
    } else {
        if (RenderPolys) VectorFont::BuildPolyText(vectorFont, style, root, ColorPoly, PolyDepth, ColorDepth);
        if (RenderOutline) VectorFont::BuildOutlineText(vectorFont, style, root, Color);
        if (RenderDot) VectorFont::BuildDotText(vectorFont, style, root, Color);
        if (RenderLines) VectorFont::BuildLineText(vectorFont, style, root, Color);
    }
    root.SetTransformSource(&Transform);
    // Shapes read the thickness through the pointer: a driven value applies without a rebuild.
    root.SetThicknessSource(&Thickness);
    root.SetLodEpsilon(LodEpsilon);
}

// A NaN size fails the comparison and hides the text as well.
bool fxText::IsShown() const { return style.size > 0.0f && vectorFont; }

float fxText::GetEndIndex() const {
    // The child count is one past the last index: with 12 nodes the end is 12, and node 11 gets
    // min(1, 12 - 11) = 1, so it is whole. An end of exactly 0 is not negative and stays 0, the
    // start of a write-out.
    return EndChar < 0.0f ? static_cast<float>(root.children.size()) : EndChar;
}

void fxText::ApplyColors(float fade) {
    // The order matters: the first call colours everything, and the next two overwrite the polygon
    // parts. The fade scales alpha along with the colour, so the default Color at fade 0.5 becomes
    // (0, 0.25, 0.5, 0.5).
    root.SetColorByMask(fade * Color, kAllMasks);
    root.SetColorByMask(fade * ColorPoly, kShapeMaskFront);
    root.SetColorByMask(fade * ColorDepth, kDepthMasks);
}

void fxText::Draw(VectorDisplay& display) {
    // Tested here as well as in OnUpdate, since Draw can be called directly with a display.
    if (!IsShown()) return;
    ApplyColors(GetFade());
    root.DrawPartial(display, StartChar, GetEndIndex());
}

void fxText::OnUpdate() {
    if (!IsShown()) return; // before the display is asked for: a hidden text creates none
    if (VectorDisplay* display = GetCurrentVectorDisplay()) Draw(*display);
}
