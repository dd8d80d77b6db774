/*
 * Turns SVG files into trees of polylines and filled polygons at start, and afterwards draws those
 * trees without reading the files again. Loading a layer flattens its curves, builds the fills,
 * fits the art if asked, places it and simplifies it. Layers load from 0 upwards, because layer
 * 0's composed matrix places the others, and all of them draw on one point budget. Colours,
 * thickness, transforms and the simplification epsilon are taken afresh when a layer is drawn,
 * while flattening and fills keep the values they had at the start.
 */
#include "nimbar/effects/vector/fxSVG.h"

#include "nimbar/vector/svg/SvgParseFile.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kDefaultArt = "svg/LumenArchive/Machinery_Of_Time.svg";
constexpr uint32_t kAllMasks = 0xffffffffu;
constexpr uint32_t kDepthMasks = kShapeMaskWalls | kShapeMaskBack;

// Frees the parsed image when LoadLayer returns. The tree must therefore hold copies of its
// points, as AddPathShape makes them, and no pointers into the image.
struct ImageDeleter {
    void operator()(SvgImage* image) const { SvgDelete(image); }
};

// "child3/" for layer 3; layer 0's names have no prefix.
std::string LayerPrefix(int i) { return i == 0 ? std::string() : "child" + std::to_string(i) + "/"; }

glm::vec2 ToVec(const SvgPoint& p) { return {p.x, p.y}; }

// The first point of the first path whose id begins with "PIVOT", in document order.
const SvgPoint* FindPivotPoint(const SvgImage& image) {
    // The match is case-sensitive and on the first five letters: "PIVOT_2" counts, "pivot" does
    // not. The result points into the image and is valid only as long as it.
    for (const SvgShape* shape = image.shapes; shape; shape = shape->next)
        for (const SvgPath* path = shape->paths; path; path = path->next)
            if (std::strncmp(path->id, "PIVOT", 5) == 0 && !path->points.empty()) return &path->points[0];
    return nullptr;
}

OutlineFillRule FillRuleOf(const SvgShape& shape) {
    return shape.fillRule == SvgFillRule_EvenOdd ? OutlineFillRule_EvenOdd : OutlineFillRule_NonZero;
}

// kFitSize over the extent; none (0) when that is not a positive finite scale.
float FitScale(float extent) {
    // An extent of 200 gives 0.5. An extent of 0 gives infinity and an infinite one gives 0; both
    // come back as 0, which callers take as "do not scale".
    const float scale = fxSVG::kFitSize / extent;
    return std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

// Epsilons that are not numbers count as equal, or every frame would simplify again.
bool SameEpsilon(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

fxSVG::fxSVG(FxClassInfo* info) : FxClass(info) {
    layers[0].SVG = kDefaultArt;
    // Both pointers aim into this object's own array, whose elements keep their address, so they
    // stay valid when a layer is loaded again.
    sceneRoot = &layers[0].root;
    transform = &layers[0].Transform;
}

void fxSVG::DeclareRecord(FxClassInfo& info) {
    info.group = "Vector";
    info.editorColor = kEditorColor;
}

void fxSVG::DeclareOwnAttributes(FxClassInfo& info, const fxSVG& s) {
    using Type = FxAttributeType;
    for (int i = 0; i < kLayerCount; ++i) {
        const SvgLayer& layer = s.layers[static_cast<size_t>(i)];
        const std::string prefix = LayerPrefix(i);
        info.AddAttributeAt(Type::Transform3D, prefix + "Transform", s, layer.Transform);
        info.AddAttributeAt(Type::Float, prefix + "Poly Depth", s, layer.PolyDepth)->SetRange(0.0f, 1.0f);
        info.AddAttributeAt(Type::Bool, prefix + "Render Lines", s, layer.RenderLines);
        info.AddAttributeAt(Type::Bool, prefix + "Render Polys", s, layer.RenderPolys);
        info.AddAttributeAt(Type::ColorRGBA, prefix + "Color", s, layer.Color);
        info.AddAttributeAt(Type::ColorRGBA, prefix + "Color Poly", s, layer.ColorPoly);
        info.AddAttributeAt(Type::ColorRGBA, prefix + "Color Depth", s, layer.ColorDepth);
        info.AddAttributeAt(Type::File, prefix + "SVG", s, layer.SVG)->SetFileFilter(".svg")->SetFileFolder("svg");
        info.AddAttributeAt(Type::Bool, prefix + "Auto Normalize", s, layer.AutoNormalize);
        if (i == 0) info.AddAttributeAt(Type::Bool, "Auto Transform", s, layer.AutoTransform);
        info.AddAttributeAt(Type::Float, prefix + "Thickness", s, layer.Thickness)->SetRange(0.0f, 2.0f);
        info.AddAttributeAt(Type::Bool, prefix + "Persistent", s, layer.Persistent);
        // The settings of the whole effect follow layer 0's own, ahead of the attributes of
        // "child1/".
        if (i != 0) continue;
        info.AddAttribute(Type::Int, "DisplayId", s, &fxSVG::DisplayId);
        info.AddAttribute(Type::Bool, "LOD Enabled", s, &fxSVG::LODEnabled);
        info.AddAttribute(Type::Float, "LOD Epsilon", s, &fxSVG::LODEpsilon)->SetRange(0.0f, 1.0f);
        info.AddAttribute(Type::Float, "Curve Tolerance", s, &fxSVG::CurveTolerance)->SetRange(0.0f, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Start

void fxSVG::OnStartDemo() {
    // Filled once per start and shared by all layers in order: a heavy early layer can leave the
    // later ones with nothing but the end points of their curves.
    pointBudget = kSvgMaxFlattenedPoints;
    for (int i = 0; i < kLayerCount; ++i) LoadLayer(i);
}

void fxSVG::LoadLayer(int i) {
    SvgLayer& layer = layers[static_cast<size_t>(i)];
    // Emptied before the file is read, so a failed load does not leave the art of the previous
    // start on show.
    layer.root.Clear();
    // A layer whose file is missing or unreadable stays empty, without a message.
    const std::unique_ptr<SvgImage, ImageDeleter> image(layer.SVG.empty() ? nullptr : SvgParseFile(layer.SVG, 0.0f));
    if (image) {
        BuildLayerTree(layer, *image);
        if (i == 0 && layer.AutoTransform) ApplyAutoTransform(layer, *image);
    }
    // Has to follow ApplyAutoTransform, which writes the pivot and scale composed here, and
    // precede PlaceLayer, which reads the resulting matrix.
    layer.Transform.Compose();
    PlaceLayer(i);
    if (layer.AutoNormalize) Normalize(layer.root);
    // Last, so that the simplification works from the points at the size Normalize gave them.
    layer.root.SetLodEpsilon(LODEpsilon);
}

void fxSVG::BuildLayerTree(SvgLayer& layer, const SvgImage& image) {
    for (const SvgShape* shape = image.shapes; shape; shape = shape->next) {
        // Added even when neither lines nor polygons are wanted, so that each shape still has its
        // child in the tree.
        SceneNode& outlines = *layer.root.AddChild();
        if (!layer.RenderLines && !layer.RenderPolys) continue;
        for (const SvgPath* path = shape->paths; path; path = path->next) AddPathShape(outlines, *path);
        if (!layer.RenderPolys) continue;
        // With polygons alone, the node that holds the outlines becomes the fill itself and no
        // copies are needed.
        SceneNode* fill = &outlines;
        if (layer.RenderLines) {
            // The fill consumes its outlines: it gets copies, the outlines stay.
            fill = layer.root.AddChild();
            for (const auto& outline : outlines.shapes) fill->shapes.push_back(std::make_unique<VectorShape>(*outline));
        }
        // All outlines of a shape are filled in one call, so the fill rule can make a hole of an
        // inner path.
        fill->BuildFill(layer.ColorPoly, layer.PolyDepth, layer.ColorDepth, FillRuleOf(*shape));
    }
}

void fxSVG::AddPathShape(SceneNode& node, const SvgPath& path) {
    if (path.PointCount() < 2) return;
    VectorShape& shape = *node.AddShape();
    const glm::vec2 start = ToVec(path.points[0]);
    shape.AddPoint({start, 0.0f});
    std::vector<glm::vec2> flat;
    // Points are stored as a start followed by three per cubic, neighbours sharing an end point: 7
    // points give the cubics at 0 and 3. An incomplete group at the end is left out.
    for (int i = 0; i + 3 < path.PointCount(); i += 3) {
        const SvgPoint* p = &path.points[static_cast<size_t>(i)];
        flat.clear();
        FlattenCubic(ToVec(p[0]), ToVec(p[1]), ToVec(p[2]), ToVec(p[3]), 0, flat);
        for (const glm::vec2& q : flat) shape.AddPoint({q, 0.0f});
    }
    // The reader closes a path with a segment back to its start: the start
    // is added only when that left it open, never as a segment without length.
    if (path.closed && glm::vec2(shape.points.back()) != start) shape.AddPoint({start, 0.0f});
}

void fxSVG::FlattenCubic(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, const glm::vec2& p4, int level,
                         std::vector<glm::vec2>& out) {
    // Past the budget, or past the last level (a tolerance of 0 or NaN is
    // never met), a piece is its end point: the outline keeps every end point.
    if ((level == 0 && pointBudget <= 0) || level > kMaxFlattenLevel) {
        // Every point added costs one, but the budget is tested only at level 0: a curve begun
        // within it is finished at full detail, so the count can drop below zero.
        --pointBudget;
        out.push_back(p4);
        return;
    }
    // De Casteljau's halving: p1234 lies on the curve at its middle, and the points on either side
    // of it are the controls of the two halves.
    const glm::vec2 p12 = (p1 + p2) * 0.5f, p23 = (p2 + p3) * 0.5f, p34 = (p3 + p4) * 0.5f;
    const glm::vec2 p123 = (p12 + p23) * 0.5f, p234 = (p23 + p34) * 0.5f;
    const glm::vec2 p1234 = (p123 + p234) * 0.5f;
    // Flat enough when the curve's middle is within the tolerance of the chord, compared as
    // squares to save a root. For (0,0), (0,4), (8,4), (8,0) the middle is (4,3): 9 > 1, so it is
    // split at tolerance 1. With controls only 1 high the distance is 0.75 and one piece does.
    if (SegmentDistanceSquared(p1234, p1, p4) <= CurveTolerance * CurveTolerance) {
        --pointBudget;
        out.push_back(p4);
        return;
    }
    // First half first, so the points come out in order from p1 to p4.
    FlattenCubic(p1, p12, p123, p1234, level + 1, out);
    FlattenCubic(p1234, p234, p34, p4, level + 1, out);
}

void fxSVG::ApplyAutoTransform(SvgLayer& layer, const SvgImage& image) {
    // An image without extent has no scale to fit: pivot and scale stay.
    const float scale = FitScale(std::max(image.width, image.height));
    if (scale == 0.0f) return;
    const SvgPoint* pivot = FindPivotPoint(image);
    const glm::vec2 point = pivot ? ToVec(*pivot) : glm::vec2(image.width, image.height) * 0.5f;
    layer.Transform.pivot.x = point.x;
    layer.Transform.pivot.y = point.y;
    // Replaces the layer's own scale. The larger side sets both axes, which keeps the proportions:
    // 400 x 200 gives 0.25 with the pivot at (200, 100) when there is no "PIVOT" path. Depth keeps
    // its size.
    layer.Transform.scale = {scale, scale, 1.0f};
}

void fxSVG::Normalize(SceneNode& root) {
    Bounds2D box;
    root.GrowBounds(box);
    const glm::vec2 centre = box.IsEmpty() ? glm::vec2(0.0f) : (box.min + box.max) * 0.5f;
    const glm::vec2 size = box.IsEmpty() ? glm::vec2(0.0f) : box.max - box.min;
    // Art without extent (every point the same) is only centred.
    float k = FitScale(std::max(size.x, size.y));
    if (k == 0.0f) k = 1.0f;
    // Centring comes before scaling: a box from (50, 0) to (250, 100) has centre (150, 50) and k =
    // 0.5, and ends as -50..50 by -25..25. The minus sign is there because y runs down in SVG.
    root.TranslateScale(-centre, {k, -k});
}

void fxSVG::PlaceLayer(int i) {
    rvTransform placement;
    placement.matrix = layers[0].Transform.matrix;
    // Points pass through the layer's own matrix first, then layer 0's. Both must have been
    // composed before; layer 0 takes its matrix only once.
    if (i != 0) placement.matrix = placement.matrix * layers[static_cast<size_t>(i)].Transform.matrix;
    layers[static_cast<size_t>(i)].root.CopyTransform(&placement, false);
}

// ---------------------------------------------------------------------------
// Frame

void fxSVG::DrawLayers(VectorDisplay& display) {
    const float f = GetFade();
    for (int i = 0; i < kLayerCount; ++i) {
        SvgLayer& layer = layers[static_cast<size_t>(i)];
        // Every layer, shown or not: layer 0's matrix places them all.
        layer.Transform.Compose();
        // A "DisplayId" outside 0..9 matches no layer, so only the persistent ones are shown.
        if (!layer.Persistent && i != DisplayId) continue;
        // The order matters: this colours every part, and the next two calls override the front
        // faces and then the walls and back faces, so this colour remains on the outlines.
        layer.root.SetColorByMask(f * layer.Color, kAllMasks);
        layer.root.SetColorByMask(f * layer.ColorPoly, kShapeMaskFront);
        layer.root.SetColorByMask(f * layer.ColorDepth, kDepthMasks);
        layer.root.SetThickness(layer.Thickness);
        PlaceLayer(i);
        if (!LODEnabled) {
            layer.root.Draw(display);
            continue;
        }
        // Simplifying again is done only after the epsilon has changed. A change made while "LOD
        // Enabled" is off is picked up here once it is on again.
        if (!SameEpsilon(layer.root.lodEpsilon, LODEpsilon)) layer.root.SetLodEpsilon(LODEpsilon);
        layer.root.DrawSimplified(display);
    }
}

void fxSVG::OnUpdate() {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) DrawLayers(*display);
}
