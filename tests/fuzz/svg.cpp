// The SVG reader at 96 dpi, then every later step of opening without GL on a
// 1920 x 1080 buffer (with a smaller point budget): the fit, markers, layers, shape groups with their
// circles, the cache layers' triangles, and the points and edges. Every
// coordinate kept is finite, every path a start point and whole cubic
// segments, every edge within its arrays. Each shape's paths, taken as
// outlines, are also filled by its fill rule, every triangle within the
// front's points. An outline of up to 20,000 edges is paired with a triangle
// for a morph: every row names points of the two outlines.
#include "FuzzSupport.h"
#include "nimbar/effects/morph/EdgeMorph.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/svg/SvgImage.h"
#include "nimbar/vector/svg/nanoSVG2Edge.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void CheckImage(const SvgImage& image) {
    FUZZ_CHECK(std::isfinite(image.width) && std::isfinite(image.height));
    for (const SvgShape* shape = image.shapes; shape; shape = shape->next) {
        FUZZ_CHECK(shape->paths != nullptr);
        FUZZ_CHECK(std::isfinite(shape->strokeWidth));
        for (const SvgPath* path = shape->paths; path; path = path->next) {
            FUZZ_CHECK(path->PointCount() > 0 && (path->PointCount() - 1) % 3 == 0);
            for (const SvgPoint& p : path->points) FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
            for (const float b : path->bounds) FUZZ_CHECK(std::isfinite(b));
        }
    }
}

void CheckEdges(const nanoSVG2Edge& svg) {
    FUZZ_CHECK(svg.pointCount == static_cast<int>(svg.points.size()));
    FUZZ_CHECK(svg.edgeCount == static_cast<int>(svg.edges.size()));
    for (int i = 0; i < svg.edgeCount; ++i) {
        const EdgeRecord& e = svg.edges[i];
        FUZZ_CHECK(e.start >= 0 && e.start < svg.pointCount && e.end >= 0 && e.end < svg.pointCount);
    }
    for (const auto& group : svg.groups) {
        for (const float v : group->circle) FUZZ_CHECK(std::isfinite(v));
    }
}

void CheckFill(const SvgImage& image) {
    for (const SvgShape* shape = image.shapes; shape; shape = shape->next) {
        SceneNode node;
        for (const SvgPath* path = shape->paths; path; path = path->next) {
            VectorShape* outline = node.AddShape();
            for (const SvgPoint& p : path->points) outline->AddPoint({p.x, p.y, 0.0f});
        }
        const OutlineFillRule rule =
            shape->fillRule == SvgFillRule_EvenOdd ? OutlineFillRule_EvenOdd : OutlineFillRule_NonZero;
        node.BuildFill(glm::vec4(1.0f), 0.0f, glm::vec4(1.0f), rule);
        const VectorShape& front = *node.shapes.front();
        FUZZ_CHECK(front.indices.size() % 3 == 0);
        for (const int32_t index : front.indices) FUZZ_CHECK(index >= 0 && size_t(index) < front.points.size());
    }
}

// Pairing costs about n log n; past this the morph check would only slow the fuzzer.
constexpr int kMaxMorphEdges = 20000;
// The points an open may flatten and cut, a sixteenth of the engine's
// budget: an input that spends the whole of it (twenty huge arcs in a tiny
// view box) took seconds under the sanitizers, past the run's time limit.
// Running out of it is the same path either way.
constexpr int64_t kFuzzFlattenedPoints = kSvgMaxFlattenedPoints / 16;

void CheckMorph(const nanoSVG2Edge& svg) {
    if (svg.edgeCount <= 0 || svg.edgeCount > kMaxMorphEdges) return;
    EdgeMorph morph;
    nanoSVG2Edge& source = morph.Outline(EdgeMorphSide_Source);
    source.points = svg.points;
    source.edges = svg.edges;
    source.pointCount = svg.pointCount;
    source.edgeCount = svg.edgeCount;
    morph.PlaceSvgOutline(EdgeMorphSide_Source, {0.0f, 0.0f}, 1.0f, true);
    nanoSVG2Edge& triangle = morph.Outline(EdgeMorphSide_Destination);
    const EdgePoint corners[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    for (int k = 0; k < 3; ++k) {
        triangle.points.push_back(corners[k]);
        triangle.points.push_back(corners[(k + 1) % 3]);
        triangle.edges.push_back(EdgeRecord{2.0f * k, 2.0f * k + 1.0f, 0.0f});
    }
    triangle.pointCount = 6;
    triangle.edgeCount = 3;
    morph.Pair();
    FUZZ_CHECK(morph.N == std::max(svg.edgeCount, 3));
    FUZZ_CHECK(static_cast<int>(morph.pairs.size()) == morph.N);
    for (const EdgePair& row : morph.pairs) {
        FUZZ_CHECK(row.sourceStart >= 0 && row.sourceStart < source.pointCount);
        FUZZ_CHECK(row.sourceEnd >= 0 && row.sourceEnd < source.pointCount);
        FUZZ_CHECK(row.destinationStart >= 0 && row.destinationStart < triangle.pointCount);
        FUZZ_CHECK(row.destinationEnd >= 0 && row.destinationEnd < triangle.pointCount);
    }
}

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    SvgImage* image = SvgParse(text.data(), 96.0f);
    FUZZ_CHECK(image != nullptr);
    CheckImage(*image);
    CheckFill(*image);
    nanoSVG2Edge svg;
    svg.maxFlattenedPoints = kFuzzFlattenedPoints;
    FUZZ_CHECK(svg.OpenImage(image, 1920, 1080) == 0);
    CheckEdges(svg);
    CheckMorph(svg);
    svg.Clear();
}
