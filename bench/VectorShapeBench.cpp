// Vector shapes.
//
// Sampling: 1000 lengths on a polyline of 100,000 points, each found by
// bisection over the running lengths the shape keeps, against the plain walk
// that sums the segments from the first point until one holds the length.
// Goal: at most 0.01.
//
// Outline fill: one star-shaped ring of 10,000 points with 10 holes of 200,
// triangulated by the engine's ear clipper (ears searched through a k-d tree
// of the points) against the same clipper testing every candidate ear
// against every remaining point, holes bridged alike. Goal: at most 0.1.
//
// Glyph fill: 200 characters of DejaVu Sans flattened as the outline text
// builds them and grouped into faces as the fill groups them (by nesting
// and the nonzero rule), each face triangulated by the same two clippers.
// Goal: at most 0.8.
//
// Growth, the same work at two sizes 16 times apart (n log n gives about
// 21, a square law 256): a comb of 65,536 points against one of 4,096, and
// a star of as many points drawn twice round, which crosses itself all
// over. Goal: at most 24 each. The fill of 8,000 separate outlines against
// 1,000 (n log n gives about 10, a square law 64). Goal: at most 12.
#include "BenchRatio.h"

#include "support/StarPolygon.h"

#include "nimbar/vector/shapes/OutlineNesting.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/shapes/VectorFont.h"
#include "nimbar/vector/shapes/VectorShape.h"
#include "nimbar/vector/shapes/VectorTextStyle.h"
#include "platform/Triangulator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <numbers>
#include <vector>

namespace {

// The star polygon's outer ring with ten holes of 200 points, placed on two
// circles inside it.
std::vector<platform::TriangulatorRing> OutlineWithTenHoles() {
    std::vector<platform::TriangulatorRing> rings = MakeStarPolygon(10000, 0, 0, 3, true, 0.9);
    for (int h = 0; h < 10; ++h) {
        const double angle = h * std::numbers::pi / 5.0;
        const double radius = h % 2 == 0 ? 0.3 : 0.15;
        platform::TriangulatorRing hole;
        for (int k = 0; k < 200; ++k) {
            const double a = -k * 2.0 * std::numbers::pi / 200.0; // clockwise
            const double r = 0.04 + 0.01 * (k % 2);
            hole.push_back({radius * std::cos(angle) + r * std::cos(a), radius * std::sin(angle) + r * std::sin(a)});
        }
        rings.push_back(hole);
    }
    return rings;
}

void Triangulate(benchmark::State& state, size_t indexFrom) {
    const std::vector<platform::TriangulatorRing> rings = OutlineWithTenHoles();
    platform::Triangulator triangulator(indexFrom);
    for (auto _ : state) benchmark::DoNotOptimize(triangulator.Triangulate(rings).data());
}

void BM_EngineTriangulateOutline(benchmark::State& state) { Triangulate(state, platform::Triangulator::kIndexFrom); }
void BM_PlainEarClipOutline(benchmark::State& state) { Triangulate(state, std::numeric_limits<size_t>::max()); }

// A wavy polyline of 100,000 points and 1000 lengths spread over it.
constexpr int kShapePoints = 100000;
constexpr int kSamples = 1000;

VectorShape WavyPolyline() {
    VectorShape shape;
    for (int i = 0; i < kShapePoints; ++i) shape.AddPoint({i * 0.01f, std::sin(i * 0.05f), 0.0f});
    return shape;
}

float SampleLength(const VectorShape& shape, int k) { return shape.length * (k + 0.5f) / kSamples; }

// The walk that recomputes every segment's length from the first point on.
glm::vec3 PlainPointAtLength(const VectorShape& shape, float at) {
    const std::vector<glm::vec3>& p = shape.points;
    float s = 0.0f;
    for (size_t k = 1; k < p.size(); ++k) {
        const float e = s + glm::length(p[k] - p[k - 1]);
        if (s <= at && at <= e) return p[k - 1] + (p[k] - p[k - 1]) * ((at - s) / (e - s));
        s = e;
    }
    return p.empty() ? glm::vec3(0.0f) : p[0];
}

void BM_EngineSampleShape(benchmark::State& state) {
    const VectorShape shape = WavyPolyline();
    for (auto _ : state)
        for (int k = 0; k < kSamples; ++k) benchmark::DoNotOptimize(shape.PointAtLength(nullptr, SampleLength(shape, k)));
}

void BM_PlainWalkSample(benchmark::State& state) {
    const VectorShape shape = WavyPolyline();
    for (auto _ : state)
        for (int k = 0; k < kSamples; ++k) benchmark::DoNotOptimize(PlainPointAtLength(shape, SampleLength(shape, k)));
}

constexpr const char* kBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBenchText =
    "Sphinx of black quartz, judge my vow! The quick brown fox jumps over the lazy dog 0123456789. "
    "Pack my box with five dozen liquor jugs; a good deep probe (ABDOPQR 4689 abdegopq) adds ABDOPQR 4689 dbqp.";

using Region = std::vector<platform::TriangulatorRing>;

// The faces of one glyph's outlines, as the fill finds them.
void AddRegions(const SceneNode& glyph, std::vector<Region>& regions) {
    std::vector<OutlineRing> rings;
    for (const auto& shape : glyph.shapes) {
        OutlineRing& ring = rings.emplace_back();
        for (const glm::vec3& p : shape->points) ring.emplace_back(p.x, p.y);
    }
    const auto triangulatorRing = [](const OutlineRing& ring) {
        platform::TriangulatorRing points;
        for (const glm::dvec2& p : ring) points.push_back({p.x, p.y});
        return points;
    };
    for (const OutlineFace& face : FindFilledFaces(rings, OutlineFillRule_NonZero)) {
        Region region{triangulatorRing(rings[face.outer])};
        for (const size_t hole : face.holes) region.push_back(triangulatorRing(rings[hole]));
        regions.push_back(std::move(region));
    }
}

std::vector<Region> GlyphRegions() {
    std::ifstream file(kBenchFont, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    VectorFont font("bench", platform::TrueTypeFont::Load(std::move(bytes)));
    std::vector<Region> regions;
    if (font.IsStrokeFont()) return regions; // no font file: nothing to measure
    VectorTextStyle style;
    style.text = kBenchText;
    style.text.resize(200, 'x');
    SceneNode root;
    VectorFont::BuildOutlineText(&font, style, root, glm::vec4(1.0f));
    for (const auto& glyph : root.children) AddRegions(*glyph, regions);
    return regions;
}

void TriangulateGlyphs(benchmark::State& state, size_t indexFrom) {
    const std::vector<Region> regions = GlyphRegions();
    platform::Triangulator triangulator(indexFrom);
    for (auto _ : state)
        for (const Region& region : regions) benchmark::DoNotOptimize(triangulator.Triangulate(region).data());
    size_t holes = 0, points = 0;
    for (const Region& region : regions) {
        holes += region.size() - 1;
        for (const platform::TriangulatorRing& ring : region) points += ring.size();
    }
    state.counters["regions"] = static_cast<double>(regions.size());
    state.counters["holes"] = static_cast<double>(holes);
    state.counters["points"] = static_cast<double>(points);
}

void BM_EngineTriangulateGlyphs(benchmark::State& state) {
    TriangulateGlyphs(state, platform::Triangulator::kIndexFrom);
}
void BM_PlainEarClipGlyphs(benchmark::State& state) { TriangulateGlyphs(state, std::numeric_limits<size_t>::max()); }

void TriangulateOne(benchmark::State& state, const platform::TriangulatorRing& ring) {
    const std::vector<platform::TriangulatorRing> rings{ring};
    platform::Triangulator triangulator;
    for (auto _ : state) benchmark::DoNotOptimize(triangulator.Triangulate(rings).data());
    state.counters["triangles"] = static_cast<double>(triangulator.Triangulate(rings).size() / 3);
}

void BM_TriangulateComb64k(benchmark::State& state) { TriangulateOne(state, MakeComb(65536 / 4)); }
void BM_TriangulateComb4k(benchmark::State& state) { TriangulateOne(state, MakeComb(4096 / 4)); }
void BM_TriangulateTangledStar64k(benchmark::State& state) { TriangulateOne(state, MakeTangledStar(65536)); }
void BM_TriangulateTangledStar4k(benchmark::State& state) { TriangulateOne(state, MakeTangledStar(4096)); }

// `count` separate twelve-sided outlines on a square grid, filled as one node.
void FillSeparateOutlines(benchmark::State& state, int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(count)));
    for (auto _ : state) {
        SceneNode node;
        for (int k = 0; k < count; ++k) {
            VectorShape* outline = node.AddShape();
            for (int j = 0; j <= 12; ++j) {
                const float angle = static_cast<float>(j) * std::numbers::pi_v<float> / 6.0f;
                outline->AddPoint({static_cast<float>(k % side) + 0.4f * std::cos(angle),
                                   static_cast<float>(k / side) + 0.4f * std::sin(angle), 0.0f});
            }
        }
        node.BuildFill(glm::vec4(1.0f), 0.0f, glm::vec4(1.0f));
        benchmark::DoNotOptimize(node.shapes.front()->indices.data());
    }
}

void BM_FillOutlines8000(benchmark::State& state) { FillSeparateOutlines(state, 8000); }
void BM_FillOutlines1000(benchmark::State& state) { FillSeparateOutlines(state, 1000); }

} // namespace

BENCHMARK(BM_EngineSampleShape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWalkSample)->Unit(benchmark::kMicrosecond); // the same unit on both sides of a ratio
BENCHMARK(BM_EngineTriangulateOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEarClipOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineTriangulateGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEarClipGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateComb64k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateComb4k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateTangledStar64k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateTangledStar4k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOutlines8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillOutlines1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The fill and the large triangulations allocate and free megabytes per
    // iteration. glibc would hand such blocks back to the system every time,
    // and the larger size of a growth pair would then measure page faults
    // (costly on a loaded machine) more than the work: keep freed memory in
    // the process for both sizes alike.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return RunAndPrintRatio(argc, argv, {{"BM_EngineTriangulateOutline", "BM_PlainEarClipOutline", 0.1},
                                         {"BM_EngineSampleShape", "BM_PlainWalkSample", 0.01},
                                         {"BM_EngineTriangulateGlyphs", "BM_PlainEarClipGlyphs", 0.8},
                                         {"BM_TriangulateComb64k", "BM_TriangulateComb4k", 24.0},
                                         {"BM_TriangulateTangledStar64k", "BM_TriangulateTangledStar4k", 24.0},
                                         {"BM_FillOutlines8000", "BM_FillOutlines1000", 12.0}});
}
