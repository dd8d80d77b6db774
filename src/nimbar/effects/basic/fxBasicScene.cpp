/*
 * Turns the effect's local time and attributes into vector primitives, handed to the vector
 * display of the current render buffer anew at each update. A start prepares what outlives a
 * frame: the ceiling's file name and the glyph tree. OnUpdate finds the display and the ceiling's
 * texture, and AddPrimitives then calls the Add methods in a fixed order. Two pieces of state tie
 * those steps together: the transform, which must hold this frame's swing before DrawText copies
 * it, and the display's pen, which AddColumns sets for its own strokes and AddPrimitives sets
 * again afterwards.
 */
#include "nimbar/effects/basic/fxBasicScene.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <glm/ext/scalar_constants.hpp>

#include <array>
#include <cmath>

namespace {

// Half sizes, so a box spans 10 x 60 x 10: the one at (-20, 0, 0) covers x -25..-15, y -30..30 and
// z -5..5 before it is turned.
constexpr glm::vec3 kBoxHalf{5.0f, 30.0f, 5.0f};
constexpr glm::vec3 kBoxCentres[] = {{-20, 0, 0}, {0, 0, 20}, {0, 0, -20}, {20, 0, 0}};
constexpr glm::vec3 kBoxColor{0.0f, 0.5f, 1.0f};
constexpr glm::vec3 kFloorColor{0.5f, 0.5f, 0.0f};
constexpr glm::vec3 kDotColor{1.0f, 0.5f, 0.0f};
constexpr glm::vec4 kColumnPen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kLeftPen{1.0f, 0.0f, 1.0f, 1.0f};
constexpr glm::vec4 kTextColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kNegativePenThickness = 0.5f;

// Corner k of a box: x, y and z from its low (-1) or high (+1) side.
constexpr std::array<glm::vec3, 8> kBoxCorners = {{{-1, -1, 1},
                                                   {-1, -1, -1},
                                                   {1, -1, -1},
                                                   {1, -1, 1},
                                                   {-1, 1, 1},
                                                   {-1, 1, -1},
                                                   {1, 1, -1},
                                                   {1, 1, 1}}};

// The ceiling's corners and their texture coordinates (0 or 1 each way).
struct CeilingCorner {
    glm::vec3 position;
    // Whole numbers, since TextureFlags scales them by 255 and packs them into bytes.
    int u, v;
};
constexpr CeilingCorner kCeiling[] = {
    {{70, 40, 20}, 0, 0}, {{-70, 40, 20}, 1, 0}, {{-70, 40, -500}, 0, 1}, {{70, 40, -500}, 1, 1}};

VectorVertex Vertex(const glm::vec3& position, const glm::vec3& color, float thickness, int32_t flags = 0) {
    VectorVertex v;
    v.position = position;
    v.color = color;
    v.flags = flags;
    v.thickness = thickness;
    return v;
}

// The pen is state of the display and holds for the strokes that follow until it is set again. A
// thickness of 0 is passed on as it is; below 0 it becomes 0.5.
void SetPen(VectorDisplay& display, const glm::vec4& color, float thickness) {
    display.params.penColor = color;
    display.params.penThickness = thickness < 0.0f ? kNegativePenThickness : thickness;
}

// A 2D-mapped vertex carries its texture coordinates, 0..255 each, in the flag word's upper bytes.
int32_t TextureFlags(int u, int v) {
    // The shifts are done unsigned, because 255 << 24 does not fit a signed 32-bit int. With u = 1
    // and v = 0 the upper bytes are 0xFF and 0x00; with both 1 they are 0xFF and 0xFF. The 3D
    // mapping bits are masked out of the mapping flags.
    return static_cast<int32_t>(static_cast<uint32_t>(u * 255) << 24 | static_cast<uint32_t>(v * 255) << 16) |
           (PTF_TEXTURE_MAPPING & ~PTF_TEXTURE_MAPPING3D);
}

// Falls back to the default buffer while no render buffer is current, so callers get a usable
// reference either way.
RenderBuffer& CurrentBuffer() { return RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default; }

} // namespace

// The tree refers to thicknessWhite through its thickness source; it is emptied here, in the
// destructor's body, while the members are still alive.
fxBasicScene::~fxBasicScene() { textRoot.Clear(); }

void fxBasicScene::DeclareRecord(FxClassInfo& info) {
    info.group = "Debug";
    info.editorColor = 0;
}

void fxBasicScene::DeclareOwnAttributes(FxClassInfo& info, const fxBasicScene& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Transform2D, "Transform", s, &fxBasicScene::transform);
    // One helper gives the six thicknesses the same range, 0 to 2.
    const auto thickness = [&](const char* name, float fxBasicScene::*field) {
        info.AddAttribute(Type::Float, name, s, field)->SetRange(0.0f, 2.0f);
    };
    thickness("ThicknessBlue", &fxBasicScene::thicknessBlue);
    thickness("ThicknessGreen", &fxBasicScene::thicknessGreen);
    thickness("ThicknessOrange", &fxBasicScene::thicknessOrange);
    thickness("ThicknessPurple", &fxBasicScene::thicknessPurple);
    thickness("ThicknessYellow", &fxBasicScene::thicknessYellow);
    thickness("ThicknessWhite", &fxBasicScene::thicknessWhite);
    info.AddAttribute(Type::Bool, "DrawDots", s, &fxBasicScene::drawDots);
    info.AddAttribute(Type::Bool, "DrawLines", s, &fxBasicScene::drawLines);
    info.AddAttribute(Type::Bool, "DrawTriangles", s, &fxBasicScene::drawTriangles);
    info.AddAttribute(Type::Bool, "DrawQuadmaps", s, &fxBasicScene::drawQuadmaps);
}

void fxBasicScene::OnStartDemo() {
    LoadCeiling();
    BuildText();
}

// The image itself loads at the first update, which resolves the texture
// before drawing: a start touches no GL.
void fxBasicScene::LoadCeiling() {
    if (ceiling.params.fileName == kCeilingFile) return;
    // The new name is written after Clear, so it stands whatever Clear does to the parameters.
    ceiling.Clear();
    ceiling.params.fileName = kCeilingFile;
}

void fxBasicScene::BuildText() {
    // The old glyphs go first, so that a restart does not stack a second word on them. If the font
    // then cannot be had, the tree stays empty and DrawText has no glyphs to draw.
    textRoot.Clear();
    font = VectorFont::GetOrLoad(kFontFile);
    textStyle.size = 20.0f;
    textStyle.text = kText;
    if (font) VectorFont::BuildOutlineText(font, textStyle, textRoot, kTextColor);
    // The text's thickness follows the attribute every frame without a rebuild.
    textRoot.SetThicknessSource(&thicknessWhite);
}

void fxBasicScene::OnUpdate() {
    // The cast gives null both for a missing display and for one of another type; the frame is
    // then skipped, and the transform and pen stay as they were.
    auto* display = dynamic_cast<VectorDisplay*>(CurrentBuffer().GetDisplay(DisplayKind_Vector, true));
    if (!display) return;
    // The texture is asked for while the quad switch is on, so a switched-off ceiling does not
    // cause its image to load. The 0 passed otherwise goes unused, as AddPrimitives tests the same
    // switch.
    AddPrimitives(*display, drawQuadmaps ? ceiling.GetGLTexture() : 0);
}

void fxBasicScene::AddPrimitives(VectorDisplay& display, uint32_t ceilingTexture) {
    if (drawTriangles)
        for (const glm::vec3& centre : kBoxCentres) AddSpinningBox(display, centre, kBoxHalf);
    // The swing: plus and minus 20 degrees every 2 seconds, whatever was loaded or driven.
    transform.rotation = 20.0f * std::cos(glm::pi<float>() * localTime);
    // Written before DrawText, which composes the transform; position y is left as the attribute
    // gives it.
    transform.position.x = -40.0f;
    if (drawLines) {
        DrawText(display);
        AddFloor(display);
    }
    if (drawDots) AddDots(display);
    // Called without a test here because AddColumns checks the line, dot and triangle switches
    // itself.
    AddColumns(display);
    SetPen(display, kLeftPen, thicknessPurple); // left for what draws after this effect
    if (drawQuadmaps) AddCeiling(display, ceilingTexture);
}

void fxBasicScene::AddSpinningBox(VectorDisplay& display, const glm::vec3& centre, const glm::vec3& half) const {
    // A quarter turn every 2 seconds, about the scene's vertical axis (not the box's own).
    const float a = localTime * (glm::pi<float>() / 2.0f) * 0.1f * 5.0f;
    // The factors come to pi/4 per second. At 2 seconds c = 0 and s = 1, so the centre (20, 0, 0)
    // moves to (0, 0, 20).
    const float c = std::cos(a), s = std::sin(a);
    std::array<VectorVertex, 8> corners;
    for (size_t k = 0; k < corners.size(); ++k) {
        // The centre is added before the turn, which is what makes the box travel round the
        // origin. Corner 0 of the box at (-20, 0, 0) starts at (-25, -30, 5).
        const glm::vec3 p = centre + kBoxCorners[k] * half;
        corners[k] = Vertex({p.x * c - p.z * s, p.y, p.x * s + p.z * c}, kBoxColor, thicknessBlue);
    }
    // Corners 0 to 3 are the bottom and 4 to 7 the top, corner k + 4 standing above corner k; a
    // change to the corner table must keep what AddCube expects.
    display.AddCube(corners);
}

void fxBasicScene::DrawText(VectorDisplay& display) {
    // Composed before the copy, so that the tree's root takes this frame's rotation and position
    // rather than the last ones.
    transform.Compose();
    textRoot.CopyTransform(&transform, false);
    textRoot.Draw(display);
}

void fxBasicScene::AddFloor(VectorDisplay& display) const {
    // An integer counter keeps the 20-unit steps exact over the whole range.
    for (int n = 50; n >= -1930; n -= 20) {
        const auto z = static_cast<float>(n);
        display.AddSegment(Vertex({-100, -40, z}, kFloorColor, thicknessYellow),
                           Vertex({100, -40, z}, kFloorColor, thicknessYellow));
    }
}

void fxBasicScene::AddDots(VectorDisplay& display) const {
    for (int i = 0; i < 100; ++i) {
        const auto f = static_cast<float>(i);
        // x and y run at different rates over the index, so the dots do not lie on one circle. z
        // depends on the index alone, from -30 at i = 0 through 0 at i = 50 to 29.4 at i = 99.
        display.AddDot(Vertex({30.0f * std::cos(0.1234f * f + localTime), 30.0f * std::sin(0.4321f * f + localTime),
                               30.0f * (f - 50.0f) / 50.0f},
                              kDotColor, thicknessOrange));
    }
}

// The left column's bars and dot pairs, then the right column's bars and
// flags, in the green pen.
void fxBasicScene::AddColumns(VectorDisplay& display) const {
    const auto bar = [&display](float x, float z) {
        display.MoveTo(x, 10, z);
        display.LineTo(x, -10, z);
        // Ends the strip so that the next bar's stroke is separate from this one.
        display.EndStrip();
    };
    SetPen(display, kColumnPen, thicknessGreen);
    // 21 rows, z from 40 down to -40.
    for (int n = 40; n >= -40; n -= 4) {
        const auto z = static_cast<float>(n);
        if (drawLines) bar(-50, z);
        if (drawDots)
            for (const float y : {11.0f, -11.0f}) {
                // A strip of one point makes a dot, here one unit beyond either end of the bar.
                display.MoveTo(-50, y, z);
                display.EndStrip();
            }
    }
    SetPen(display, kColumnPen, thicknessGreen);
    for (int n = 40; n >= -40; n -= 4) {
        const auto z = static_cast<float>(n);
        if (drawLines) bar(50, z);
        if (!drawTriangles) continue;
        // Three triangles fill x 51..60, y -10..10, pointing at (60, 0).
        display.AddPenTriangle({51, -10, z}, {60, 0, z}, {51, 10, z});
        display.AddPenTriangle({60, -10, z}, {60, 0, z}, {51, -10, z});
        display.AddPenTriangle({51, 10, z}, {60, 0, z}, {60, 10, z});
    }
}

void fxBasicScene::AddCeiling(VectorDisplay& display, uint32_t ceilingTexture) const {
    std::array<VectorVertex, 4> corners;
    // Position and flags are set here; colour and thickness keep the defaults of VectorVertex.
    for (size_t i = 0; i < corners.size(); ++i) {
        corners[i].position = kCeiling[i].position;
        corners[i].flags = TextureFlags(kCeiling[i].u, kCeiling[i].v);
    }
    VectorTextureSetup setup;
    setup.batchKey = TexturedQuadCounter++; // this quad never shares a draw call
    setup.texture = ceilingTexture;
    setup.secondTexture = 0;
    setup.uvSetup = glm::vec4(1.0f);
    setup.materialSetup = glm::vec4(1.0f);
    display.AddTexturedQuad(corners[0], corners[1], corners[2], corners[3], setup);
}
