#pragma once
// SVG artwork on the vector display, in ten layers, each a file with its own
// transform, colours, thickness and switches. Every path becomes a polyline
// (outline) and, on request, a filled and optionally extruded polygon.
// Layer 0 is the parent: its matrix places every layer, and it carries the
// settings of the whole effect. "DisplayId" names the one layer shown besides
// the persistent ones, so a driver on it flips the layers like pages.
//
//   fx->SetState(1);        // OnStartDemo: each layer's file read into its tree, placed, simplified
//   fx->ExternalUpdate();   // OnUpdate: the shown layers coloured, placed and drawn
//
// The tree of a layer: one child per SVG shape, in document order; with
// both "Render Lines" and "Render Polys", two children per shape (outlines,
// then fill). Shape masks: 1 outline, 2 front face, 4 side walls, 8 back face.
// Layer 0's root is the effect's vector scene for other effects.
//
// Files are read at 0 dots per inch: lengths in physical units read as 0, and
// the art is drawn in unitless coordinates.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/svg/nanoSVGBase.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SvgImage;
struct SvgPath;
class VectorDisplay;

struct SvgLayer {
    SceneNode root;
    rvTransform3D Transform;
    glm::vec4 Color{0.0f, 0.6f, 1.0f, 1.0f};
    glm::vec4 ColorPoly{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 ColorDepth{0.2f, 0.2f, 0.2f, 1.0f};
    std::string SVG;
    float Thickness = 0.5f;
    bool AutoTransform = true; // layer 0 only
    bool AutoNormalize = false;
    bool Persistent = false;
    float PolyDepth = 0.0f;
    bool RenderLines = true;
    bool RenderPolys = false;
};

class fxSVG : public FxClass<fxSVG, fxBase> {
public:
    static constexpr const char* kClassName = "fxSVG";
    static constexpr uint32_t kEditorColor = 0xff046256;
    static constexpr int kLayerCount = 10;
    // Curves are halved at most this many times.
    static constexpr int kMaxFlattenLevel = 12;
    // "Auto Transform" and "Auto Normalize" fit the art to this many units.
    static constexpr float kFitSize = 100.0f;

    explicit fxSVG(FxClassInfo* info);

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxSVG& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // Start steps for one layer: the tree rebuilt from its file, placed, simplified.
    void LoadLayer(int i);
    void BuildLayerTree(SvgLayer& layer, const SvgImage& image);
    // A path of two points or more as a polyline; a closed path ends on its start.
    void AddPathShape(SceneNode& node, const SvgPath& path);
    // Appends the end points of the flat pieces of one cubic segment (not p1),
    // at "Curve Tolerance", within this start's point budget.
    void FlattenCubic(const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3, const glm::vec2& p4, int level,
                      std::vector<glm::vec2>& out);
    // Layer 0's pivot (its "PIVOT" path, else the image centre) and its scale to kFitSize units.
    void ApplyAutoTransform(SvgLayer& layer, const SvgImage& image);
    // The layer's tree centred and scaled to kFitSize units, y turned upward.
    static void Normalize(SceneNode& root);
    // Layer i's root and its whole tree take layer 0's matrix times the layer's own.
    void PlaceLayer(int i);
    // OnUpdate's drawing onto `display`.
    void DrawLayers(VectorDisplay& display);

    std::array<SvgLayer, kLayerCount> layers;
    int32_t DisplayId = 0;
    bool LODEnabled = true;
    float LODEpsilon = 0.1f;
    float CurveTolerance = 1.0f;
    // Points the curves of one start may still add; beyond it a segment adds only its end.
    int64_t pointBudget = kSvgMaxFlattenedPoints;
};
