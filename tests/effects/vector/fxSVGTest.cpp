/*
 * Exercises the layered SVG effect from its declared attributes through to the vertices it draws.
 * Most tests make an effect through its factory, turn SVG text or hand-made points into a layer's
 * scene tree, and then check the tree or what DrawLayers puts into a VectorDisplay. The tree is
 * fixed when a layer is built, while colours, thickness, matrices and the LOD tolerance are taken
 * up at drawing. Layer 0 has a double role: its root is the effect's scene and its matrix also
 * carries the other layers. Two tests go through OnStartDemo and so need the SVG files on disk.
 */
#include "nimbar/effects/vector/fxSVG.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/vector/svg/SvgParseFile.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "sequence/SequenceTestEffects.h"
#include "support/NearChecks.h"
#include "support/NonFinite.h"
#include "support/VectorShapeChecks.h"
#include "vector/svg/SvgTestSupport.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// Owns an effect made by the class's own factory and gives typed access to it. The cast is to a
// reference, so a factory that made another class would throw std::bad_cast instead of handing out
// a null pointer. References taken through it, such as a layer, end with this object.
struct Svg {
    Svg() : effect(fxSVG::CreateInstance(fxSVG::DeclareAttributes())) {}
    fxSVG& operator*() const { return dynamic_cast<fxSVG&>(*effect); }
    fxSVG* operator->() const { return &**this; }
    std::unique_ptr<fxBase> effect;
};

// The attribute rows of one layer, in declaration order.
void AddLayerRows(std::vector<AttributeRow>& rows, std::vector<std::string>& names, int layer) {
    // Layer 0 uses bare names and the others a group prefix, so layer 3's thickness is
    // "child3/Thickness".
    const std::string prefix = layer == 0 ? "" : "child" + std::to_string(layer) + "/";
    struct Row {
        const char* name;
        Type type;
        float value, min, max;
    };
    std::vector<Row> own = {{"Transform", Type::Transform3D, 0, 0, 0},  {"Poly Depth", Type::Float, 0, 0, 1},
                            {"Render Lines", Type::Bool, 1, 0, 0},      {"Render Polys", Type::Bool, 0, 0, 0},
                            {"Color", Type::ColorRGBA, 0, 0, 0},        {"Color Poly", Type::ColorRGBA, 1, 0, 0},
                            {"Color Depth", Type::ColorRGBA, 0.2f, 0, 0}, {"SVG", Type::File, 0, 0, 0},
                            {"Auto Normalize", Type::Bool, 0, 0, 0}};
    // The position of this row matters, because the list has to follow the declaration order: it
    // stands between Auto Normalize and Thickness, and for layer 0 only. Layer 0 ends up with 16
    // rows and each other layer with 11.
    if (layer == 0) own.push_back({"Auto Transform", Type::Bool, 1, 0, 0});
    own.push_back({"Thickness", Type::Float, 0.5f, 0, 2});
    own.push_back({"Persistent", Type::Bool, 0, 0, 0});
    if (layer == 0) {
        own.push_back({"DisplayId", Type::Int, 0, 0, 0});
        own.push_back({"LOD Enabled", Type::Bool, 1, 0, 0});
        own.push_back({"LOD Epsilon", Type::Float, 0.1f, 0, 1});
        own.push_back({"Curve Tolerance", Type::Float, 1, 0, 1});
    }
    for (const Row& r : own) {
        const bool whole = std::string(r.name) == "DisplayId" || std::string(r.name).rfind("LOD", 0) == 0 ||
                           std::string(r.name) == "Curve Tolerance";
        names.push_back(whole ? r.name : prefix + r.name);
        // The name stays null here because `names` is still growing. A reallocation moves its
        // strings, and a c_str() taken now could be left dangling; the caller fills the names in
        // once all layers are added.
        rows.push_back({nullptr, r.type, r.value, r.min, r.max});
    }
}

// Parses `body` in a 100 x 100 document and builds it into `layer` as a start would.
void Build(fxSVG& svg, SvgLayer& layer, const std::string& body) {
    SvgImagePtr image = ParseSvgText(SvgDocument(body));
    // A fatal assertion returns from this helper only, not from the calling test. After a failed
    // parse the layer therefore keeps its old tree, and the test goes on to its own checks.
    ASSERT_NE(image, nullptr);
    layer.root.Clear();
    svg.BuildLayerTree(layer, *image);
}

std::vector<glm::vec3> PointsOf(const VectorShape& shape) { return shape.points; }

// A one-line tree: a child holding the polyline from a to b.
void Line(SvgLayer& layer, glm::vec3 a, glm::vec3 b) {
    // Clearing first leaves exactly one child with one shape, so the drawn points can be traced
    // back to their layer.
    layer.root.Clear();
    VectorShape& shape = *layer.root.AddChild()->AddShape();
    shape.AddPoint(a);
    shape.AddPoint(b);
}

// The quarter circle of radius 100 about the origin, from (100, 0) to (0, 100).
const glm::vec2 kArc[4] = {{100, 0}, {100, 55.22848f}, {55.22848f, 100}, {0, 100}};

} // namespace

TEST(fxSVG, DeclaresTenLayersLayerZeroWithTheSettingsOfTheWholeEffect) {
    std::vector<AttributeRow> rows;
    std::vector<std::string> names;
    for (int layer = 0; layer < fxSVG::kLayerCount; ++layer) AddLayerRows(rows, names, layer);
    // Only now is `names` complete, so the pointers stay valid for the comparison. Both lists were
    // filled in step, one name for each row, which makes the shared index right.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].name = names[i].c_str();
    ExpectOwnAttributes(*fxSVG::DeclareAttributes(), rows);
    const FxClassInfo& info = *fxSVG::GetClassInfo();
    EXPECT_EQ(info.className, "fxSVG");
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    EXPECT_EQ(info.group, "Vector");
    EXPECT_EQ(info.editorColor, 0xff046256u);
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxSVG"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 24);
    EXPECT_EQ(info.FindAttribute("child3/Thickness")->groupName, "child3");
    EXPECT_EQ(info.FindAttribute("child3/Auto Transform"), nullptr) << "layer 0 only";
    EXPECT_EQ(info.FindAttribute("child3/DisplayId"), nullptr);
    EXPECT_EQ(info.FindAttribute("SVG")->fileFilter, ".svg");
    EXPECT_EQ(info.FindAttribute("child9/SVG")->defaultFolder, "svg/");

    Svg svg;
    EXPECT_EQ(svg->layers[0].SVG, "svg/LumenArchive/Machinery_Of_Time.svg");
    EXPECT_EQ(svg->layers[1].SVG, "");
    // These compare addresses, not values: the base class's scene and transform pointers must
    // refer to layer 0 itself, so that a change through either side is seen by the other.
    EXPECT_EQ(svg->sceneRoot, &svg->layers[0].root) << "layer 0 is the effect's scene";
    EXPECT_EQ(svg->transform, &svg->layers[0].Transform);
}

TEST(fxSVG, SavedValuesLoadBackTheSame) {
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxSVG", "Properties": {
        "Transform.Pos.x": 3, "Poly Depth": 0.5, "Render Polys": true, "SVG": "svg/a.svg", "Auto Transform": false,
        "child3/Thickness": 1.5, "child3/Persistent": true, "child9/Color.g": 0.25, "DisplayId": 4,
        "LOD Enabled": false, "LOD Epsilon": 0.5, "Curve Tolerance": 0.25}})");
}

TEST(fxSVG, PathsBecomePolylinesAClosedOneEndingOnItsStart) {
    Svg svg;
    SvgLayer layer;
    // The closed path names three corners and yields four points, its start being repeated at the
    // end. The open one keeps its three. Coordinates come through unscaled, with z set to 0.
    Build(*svg, layer, R"(<path d="M10 10 L20 10 L20 20 Z"/><path d="M30 30 L40 30 L40 40"/>)");
    ASSERT_EQ(layer.root.children.size(), 2u);
    ASSERT_EQ(layer.root.children[0]->shapes.size(), 1u);
    EXPECT_EQ(PointsOf(*layer.root.children[0]->shapes[0]),
              (std::vector<glm::vec3>{{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 10, 0}}));
    EXPECT_EQ(PointsOf(*layer.root.children[1]->shapes[0]),
              (std::vector<glm::vec3>{{30, 30, 0}, {40, 30, 0}, {40, 40, 0}}));
    EXPECT_EQ(layer.root.children[0]->shapes[0]->mask, kShapeMaskOutline);

    // One point makes no line, so AddPathShape must leave the node without a shape instead of
    // adding a degenerate one.
    SvgPath lone;
    lone.points = {{5, 5}};
    SceneNode node;
    svg->AddPathShape(node, lone);
    EXPECT_TRUE(node.shapes.empty()) << "a path of one point";
}

TEST(fxSVG, RenderSwitchesGiveOutlinesFillsBothOrEmptyChildren) {
    struct Case {
        const char* what;
        bool lines, polys;
        float depth;
        // An outline has mask 1 and a fill mask 2; depth adds 4 and 8 on two grandchildren of the
        // fill. With both switches on, each SVG shape gives two children, outline first, so two
        // shapes make four. With both off, each shape still gets its child, but an empty one.
        std::vector<std::vector<uint32_t>> masks; // of the shapes of each child, then of the grandchildren
    };
    const std::string twoShapes = R"(<path d="M10 10 L30 10 L30 30 L10 30 Z"/><path d="M50 50 L70 50 L60 70 Z"/>)";
    for (const Case& c : std::initializer_list<Case>{
             {"lines only", true, false, 0, {{1}, {1}}},
             {"polys only", false, true, 0, {{2}, {2}}},
             {"polys with depth", false, true, 0.5f, {{2, 4, 8}, {2, 4, 8}}},
             {"both", true, true, 0.5f, {{1}, {2, 4, 8}, {1}, {2, 4, 8}}},
             {"neither", false, false, 0.5f, {{}, {}}}}) {
        SCOPED_TRACE(c.what);
        Svg svg;
        SvgLayer layer;
        // The switches and the depth have to be set before Build, since they decide which nodes
        // BuildLayerTree makes.
        layer.RenderLines = c.lines;
        layer.RenderPolys = c.polys;
        layer.PolyDepth = c.depth;
        layer.ColorPoly = {0, 1, 0, 1};
        layer.ColorDepth = {0, 0, 1, 1};
        Build(*svg, layer, twoShapes);
        ASSERT_EQ(layer.root.children.size(), c.masks.size());
        for (size_t i = 0; i < c.masks.size(); ++i) {
            std::vector<uint32_t> masks;
            const SceneNode& child = *layer.root.children[i];
            // The child's own masks are collected before those of its grandchildren, so the
            // expected lists also pin where each shape hangs in the tree.
            for (const auto& shape : child.shapes) masks.push_back(shape->mask);
            for (const auto& grandchild : child.children)
                for (const auto& shape : grandchild->shapes) masks.push_back(shape->mask);
            EXPECT_EQ(masks, c.masks[i]) << i;
            for (const auto& shape : child.shapes) {
                if (shape->mask == kShapeMaskFront) {
                    EXPECT_EQ(shape->color, layer.ColorPoly);
                    EXPECT_FALSE(shape->indices.empty()) << "triangles";
                }
            }
        }
    }
}

TEST(fxSVG, FlatteningAddsTheEndOfEveryPieceWithinTheTolerance) {
    Svg svg;
    std::vector<glm::vec2> out;
    // FlattenCubic appends end points only, never the start, so whoever calls it must already have
    // the start in its list. The 0 is the level at which the subdivision begins.
    svg->FlattenCubic({0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, out);
    EXPECT_EQ(out, std::vector<glm::vec2>{glm::vec2(3, 0)}) << "a straight segment adds its end";

    struct Case {
        float tolerance;
        size_t pieces;
    };
    // Pieces come from repeated halving, so the counts are powers of two. Four pieces of this arc
    // would bulge 1.92 from their chords, above 1, while eight bulge 0.48. For 0.01, 32 pieces
    // give 0.030 and 64 give 0.0075.
    for (const Case& c : std::initializer_list<Case>{{1.0f, 8}, {0.01f, 64}}) {
        SCOPED_TRACE(c.tolerance);
        svg->CurveTolerance = c.tolerance;
        out.clear();
        svg->FlattenCubic(kArc[0], kArc[1], kArc[2], kArc[3], 0, out);
        EXPECT_EQ(out.size(), c.pieces);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), kArc[3]);
        // The output lacks the start of the curve, so the first chord has to be measured from it
        // explicitly.
        glm::vec2 previous = kArc[0];
        for (const glm::vec2& q : out) {
            EXPECT_NEAR(glm::length(q), 100.0f, 0.05f) << "on the curve";
            // The middle of a chord lies inside the circle, and its distance to radius 100 is the
            // error that the tolerance limits. The one percent on top leaves room for rounding and
            // for the arc not being an exact circle.
            EXPECT_LE(100.0f - glm::length((previous + q) * 0.5f), c.tolerance * 1.01f) << "the chord stays close";
            previous = q;
        }
    }
}

TEST(fxSVG, ATolerenceOfZeroOrNaNKeepsTheCurveWithinItsLevelsAndThePointBudget) {
    // Neither value can stop the halving in the normal way: a comparison with NaN is false, and a
    // bulge is hardly ever exactly 0. The level limit and the point budget are what end the
    // recursion.
    for (const float tolerance : {0.0f, kNaN}) {
        SCOPED_TRACE(tolerance);
        Svg svg;
        svg->CurveTolerance = tolerance;
        std::vector<glm::vec2> out;
        svg->FlattenCubic(kArc[0], kArc[1], kArc[2], kArc[3], 0, out);
        // NaN never meets the test; 0 only where a piece's middle lies exactly on its chord.
        if (std::isnan(tolerance)) {
            // Segments of levels 0 to kMaxFlattenLevel all split, which makes kMaxFlattenLevel + 1
            // halvings and two to that power as the number of end points.
            EXPECT_EQ(out.size(), size_t{1} << (fxSVG::kMaxFlattenLevel + 1));
        }
        EXPECT_LE(out.size(), size_t{1} << (fxSVG::kMaxFlattenLevel + 1)) << "pieces of the last level at most";
        EXPECT_GT(out.size(), 1000u);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), kArc[3]) << "the curve still ends where it ends";
        for (const glm::vec2& q : out) EXPECT_NEAR(glm::length(q), 100.0f, 0.05f);
        // The budget is a member of the effect and goes down by one for each point added, so
        // successive curves draw on the same amount.
        EXPECT_EQ(svg->pointBudget, kSvgMaxFlattenedPoints - static_cast<int64_t>(out.size()));

        // With nothing left, the whole curve shrinks to its end point. That still connects the
        // path to whatever follows, which adding no point would not do.
        svg->pointBudget = 0;
        out.clear();
        svg->FlattenCubic(kArc[0], kArc[1], kArc[2], kArc[3], 0, out);
        EXPECT_EQ(out, std::vector<glm::vec2>{kArc[3]}) << "past the budget a segment adds its end";
    }
}

TEST(fxSVG, AutoTransformPivotsOnThePivotPathOrTheCentreAndFitsTheLargerSide) {
    struct Case {
        const char* what;
        std::string document;
        glm::vec3 pivot, scale;
    };
    // Unusual starting values show what is overwritten: the pivot's z of 9 must survive in every
    // case, and the scale must stay untouched when the image has no extent.
    const glm::vec3 before(7, 8, 9), unscaled(2, 3, 4);
    // The larger side is fitted to 100 units, so a 200 x 400 image gets 100 / 400 = 0.25 in x and
    // y, and 1 in z. The pivot is the first point of the first path whose id begins with PIVOT,
    // even inside a group; without one it is the centre, (100, 200).
    for (const Case& c : std::initializer_list<Case>{
             {"a pivot path", R"(<svg width="200" height="400" viewBox="0 0 200 400"><path d="M1 1 L9 9"/>
                 <g><path id="PIVOTaxle" d="M50 60 L51 60"/><path id="PIVOT2" d="M70 80 L71 80"/></g></svg>)",
              {50, 60, 9}, {0.25f, 0.25f, 1}},
             {"no pivot path", R"(<svg width="200" height="400" viewBox="0 0 200 400"><path d="M1 1 L9 9"/></svg>)",
              {100, 200, 9}, {0.25f, 0.25f, 1}},
             {"no extent: left as it was", R"(<svg width="0" height="0"><path id="PIVOT" d="M5 5 L5 5"/></svg>)",
              before, unscaled},
             {"nothing at all", R"(<svg></svg>)", before, unscaled}}) {
        SCOPED_TRACE(c.what);
        SvgImagePtr image = ParseSvgText(c.document);
        ASSERT_NE(image, nullptr);
        Svg svg;
        SvgLayer& layer = svg->layers[0];
        layer.Transform.pivot = before;
        layer.Transform.scale = unscaled;
        svg->ApplyAutoTransform(layer, *image);
        EXPECT_EQ(layer.Transform.pivot, c.pivot);
        EXPECT_EQ(layer.Transform.scale, c.scale);
        layer.Transform.Compose();
        // A side of 0 must never be divided by, as an infinite scale would spread through the
        // composed matrix. This check covers the cases without extent, where even a pivot path is
        // ignored.
        for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(glm::value_ptr(layer.Transform.matrix)[k]));
    }
}

TEST(fxSVG, AutoNormalizeCentresFitsAndTurnsYUpwardAndOnlyCentresArtWithoutExtent) {
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
        std::vector<glm::vec3> normalized;
    };
    // The box has its centre at (30, 20) and a larger side of 40, so the factor is 100 / 40 = 2.5.
    // The corner (10, 10) becomes (-20, -10) x 2.5 = (-50, -25), and turning y over gives (-50,
    // 25). Equal points have no side to divide by and are only moved to the origin.
    for (const Case& c : std::initializer_list<Case>{
             {"a box 40 x 20", {{10, 10, 0}, {50, 30, 0}}, {{-50, 25, 0}, {50, -25, 0}}},
             {"every point the same", {{7, 9, 0}, {7, 9, 0}}, {{0, 0, 0}, {0, 0, 0}}}}) {
        SCOPED_TRACE(c.what);
        SceneNode root;
        VectorShape& shape = *root.AddChild()->AddShape();
        for (const glm::vec3& p : c.points) shape.AddPoint(p);
        fxSVG::Normalize(root);
        EXPECT_EQ(shape.points, c.normalized);
    }
    // A tree without any points has no bounds to centre on, and must come through unchanged.
    SceneNode empty;
    fxSVG::Normalize(empty);
    EXPECT_TRUE(empty.children.empty());
}

TEST(fxSVG, DisplayIdShowsItsLayerThroughLayerZerosMatrixAndPersistentLayersAlways) {
    Svg svg;
    // The second point carries the layer's index in x, so the drawn strip tells which layer it
    // came from.
    for (int i = 0; i < fxSVG::kLayerCount; ++i) Line(svg->layers[i], {1, 1, 0}, {static_cast<float>(i), 0, 0});
    svg->layers[0].Transform.position = {10, 0, 0};
    svg->layers[3].Transform.scale = {2, 2, 2};
    struct Case {
        int displayId;
        bool persistentFive;
        std::vector<glm::vec3> points;
    };
    // Layer 3 first scales (1, 1) to (2, 2), then layer 0's shift of 10 makes it (12, 2); its end
    // (3, 0) becomes (16, 0). Layer 5 has no transform of its own and is only shifted. When layer
    // 0 itself is shown its matrix counts once: its end (0, 0) lands on 10, not on 20.
    for (const Case& c : std::initializer_list<Case>{
             {3, false, {{12, 2, 0}, {16, 0, 0}}},                           // layer 0 x layer 3 only
             {12, false, {}},                                                // no such layer
             {3, true, {{12, 2, 0}, {16, 0, 0}, {11, 1, 0}, {15, 0, 0}}},    // and the persistent layer
             {5, true, {{11, 1, 0}, {15, 0, 0}}},                            // the persistent layer once
             {12, true, {{11, 1, 0}, {15, 0, 0}}},                           // persistent layers only
             {0, true, {{11, 1, 0}, {10, 0, 0}, {11, 1, 0}, {15, 0, 0}}}}) { // in layer order
        SCOPED_TRACE(testing::Message() << c.displayId << " " << c.persistentFive);
        svg->DisplayId = c.displayId;
        svg->layers[5].Persistent = c.persistentFive;
        // Each case needs a new display, because strips from an earlier draw would otherwise be
        // counted again.
        VectorDisplay display;
        svg->DrawLayers(display);
        const std::vector<glm::vec3> drawn = StripPoints(display);
        ASSERT_EQ(drawn.size(), c.points.size());
        for (size_t k = 0; k < drawn.size(); ++k) ExpectNear(drawn[k], c.points[k]);
    }
    EXPECT_EQ(svg->layers[3].root.children[0]->GetTransform(), svg->layers[3].root.children[0].get())
        << "every node takes the matrix as its own";
}

TEST(fxSVG, AChangedLodEpsilonSimplifiesTheShownLayersOnce) {
    Svg svg;
    SvgLayer& layer = svg->layers[0];
    layer.root.Clear();
    VectorShape& shape = *layer.root.AddChild()->AddShape();
    // The middle point lies 0.05 off the line between its neighbours. A tolerance of 0.1 drops it
    // and one of 0.01 keeps it.
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(5, 0.05f, 0), glm::vec3(10, 0, 0)}) shape.AddPoint(p);
    // Points added by hand are not simplified by themselves. The value equals the effect's default
    // LOD Epsilon, so the first draw finds nothing changed and leaves the indices alone.
    layer.root.SetLodEpsilon(0.1f);
    ASSERT_EQ(shape.simplifiedIndices, (std::vector<int32_t>{0, 2}));
    VectorDisplay display;
    svg->DrawLayers(display);
    EXPECT_EQ(StripPoints(display).size(), 2u) << "drawn through the simplified points";

    // DrawLayers compares this setting with the epsilon stored in the layer's root. As they
    // differ, it simplifies again from the full points, so the dropped middle point comes back.
    svg->LODEpsilon = 0.01f;
    svg->DrawLayers(display);
    EXPECT_EQ(shape.simplifiedIndices, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(layer.root.lodEpsilon, 0.01f);
    // The indices are falsified on purpose: another simplification at 0.01 would restore all
    // three, so finding two afterwards proves that none took place.
    shape.simplifiedIndices = {0, 2}; // a second frame at the same epsilon keeps what is there
    svg->DrawLayers(display);
    EXPECT_EQ(shape.simplifiedIndices, (std::vector<int32_t>{0, 2}));

    // Turning LOD off skips the indices while drawing but does not clear them; the three points
    // appear although the list still names two.
    svg->LODEnabled = false;
    VectorDisplay whole;
    svg->DrawLayers(whole);
    EXPECT_EQ(StripPoints(whole).size(), 3u) << "every point without LOD";
}

TEST(fxSVG, LayersTakeTheirColoursTimesTheFadeAndTheirThickness) {
    const ScopedTickRate rate(60.0f);
    Svg svg;
    SvgLayer& layer = svg->layers[0];
    layer.RenderPolys = true;
    layer.PolyDepth = 0.5f;
    Build(*svg, layer, R"(<path d="M10 10 L30 10 L30 30 Z"/>)");
    // The colours and thickness are set after Build, so the values found below can only have come
    // from the draw.
    layer.Color = {1, 0.5f, 0.25f, 1};
    layer.ColorPoly = {0, 1, 0, 1};
    layer.ColorDepth = {0, 0, 1, 0.5f};
    layer.Thickness = 1.25f;
    // FadeIn counts ticks: 60 of them at 60 per second last one second, and 0.5 seconds in gives a
    // fade of 0.5.
    svg->FadeIn = 60;
    svg->localTime = 0.5f; // half-way up
    VectorDisplay display;
    svg->DrawLayers(display);
    const SceneNode& outlines = *layer.root.children[0];
    const SceneNode& fill = *layer.root.children[1];
    // The fade multiplies all four components, alpha included. The depth colour's alpha thus goes
    // from 0.5 to 0.25.
    EXPECT_EQ(outlines.shapes[0]->color, glm::vec4(0.5f, 0.25f, 0.125f, 0.5f));
    EXPECT_EQ(fill.shapes[0]->color, glm::vec4(0, 0.5f, 0, 0.5f));
    EXPECT_EQ(fill.children[0]->shapes[0]->color, glm::vec4(0, 0, 0.5f, 0.25f));
    EXPECT_EQ(fill.children[1]->shapes[0]->color, glm::vec4(0, 0, 0.5f, 0.25f));
    for (const float thickness : {outlines.shapes[0]->thickness, fill.shapes[0]->thickness}) EXPECT_EQ(thickness, 1.25f);
    const auto& strips = display.drawList.strips;
    ASSERT_GT(strips.count, 0);
    EXPECT_EQ(strips.items[1].thickness, 1.25f);
    // A strip vertex holds only red, green and blue, but they are the faded values.
    EXPECT_EQ(strips.items[1].color, glm::vec3(0.5f, 0.25f, 0.125f));
    EXPECT_GT(display.drawList.triangles.count, 0);
}

TEST(fxSVG, StartsEveryLayerFromItsFileAndLeavesMissingFilesEmpty) {
    Svg svg;
    svg->layers[0].SVG = "svg/effect/square.svg";
    svg->layers[1].SVG = "svg/effect/missing.svg";
    svg->layers[2].SVG = "svg/effect/circle.svg";
    svg->layers[2].AutoNormalize = true;
    // This child must be gone after the start, which shows that a layer is emptied even when its
    // file cannot be read.
    svg->layers[1].root.AddChild(); // from an earlier start
    svg->OnStartDemo();
    EXPECT_EQ(svg->layers[0].root.children.size(), 1u);
    EXPECT_TRUE(svg->layers[1].root.children.empty());
    EXPECT_EQ(svg->layers[2].root.children.size(), 1u);
    // Nothing switches Auto Transform on here: it is on by default, and exists for layer 0 alone.
    // A side of 2 gives the factor 100 / 2 = 50.
    EXPECT_EQ(svg->layers[0].Transform.scale, glm::vec3(50, 50, 1)) << "100 units over a 2-unit image";
    EXPECT_EQ(svg->layers[0].Transform.pivot, glm::vec3(1, 1, 0)) << "the image's centre";
    // The limits start reversed and far outside the drawing, so that the first point replaces
    // both.
    glm::vec2 low(1e9f), high(-1e9f);
    for (const glm::vec3& p : svg->layers[2].root.children[0]->shapes[0]->points) {
        low = glm::min(low, glm::vec2(p));
        high = glm::max(high, glm::vec2(p));
    }
    EXPECT_NEAR(high.x - low.x, 100.0f, 0.01f) << "normalized";
    EXPECT_NEAR(high.y + low.y, 0.0f, 0.01f) << "centred";
    const std::vector<int32_t>& kept = svg->layers[2].root.children[0]->shapes[0]->simplifiedIndices;
    EXPECT_FALSE(kept.empty()) << "simplified at the start";
    // The nodes of layer 2 already hold layer 0's matrix after the start, before anything has been
    // drawn.
    EXPECT_EQ(svg->layers[2].root.children[0]->matrix, svg->layers[0].Transform.matrix);
}

// Four public-domain drawings, one per layer, outlines only: one child per shape.
TEST(fxSVG, RealDrawingsGiveOneChildPerShape) {
    // The expected number of SVG shapes is also the number of children, because by default only
    // outlines are made. With fills switched on as well it would double.
    struct Case {
        const char* path;
        size_t shapes;
    };
    const Case cases[] = {{"svg/openclipart/recreation/games/cards/simple/simple_c_7.svg", 15},
                          {"svg/openclipart/food/breads_and_carbs/muffin3_bw.svg", 19},
                          {"svg/openclipart/recreation/party/cone_alt1_bw.svg", 25},
                          {"svg/openclipart/buildings/homes/home10.svg", 61}};
    Svg svg;
    for (int i = 0; i < 4; ++i) svg->layers[static_cast<size_t>(i)].SVG = cases[i].path;
    svg->OnStartDemo();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].path);
        const size_t children = svg->layers[static_cast<size_t>(i)].root.children.size();
        std::printf("svg layer %d %s %zu\n", i, cases[i].path, children);
        EXPECT_EQ(children, cases[i].shapes);
        size_t polylines = 0;
        for (const auto& child : svg->layers[static_cast<size_t>(i)].root.children) polylines += child->shapes.size();
        // One SVG shape may consist of several subpaths, each its own polyline, hence at least and
        // not exactly as many.
        EXPECT_GE(polylines, cases[i].shapes) << "every shape has a path";
    }
}
