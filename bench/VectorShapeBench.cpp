// Vector shapes.
//
// Sampling: 1000 lengths on a polyline of 100,000 points, each found by
// bisection over the running lengths the shape keeps, against the plain walk
// that sums the segments from the first point until one holds the length.
// Goal: at most 0.01.
//
// Outline fill: one star-shaped ring of 10,000 points with 10 holes of 200,
// triangulated by the engine's ear clipper (ears searched through a z-order
// index of the points) against the same clipper testing every candidate ear
// against every remaining point, holes bridged alike. Goal: at most 0.1.
#include "BenchRatio.h"

#include "support/StarPolygon.h"

#include "nimbar/vector/VectorShape.h"
#include "platform/Triangulator.h"

#include <cmath>
#include <limits>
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

void Triangulate(benchmark::State& state, size_t zOrderFrom) {
    const std::vector<platform::TriangulatorRing> rings = OutlineWithTenHoles();
    platform::Triangulator triangulator(zOrderFrom);
    for (auto _ : state) benchmark::DoNotOptimize(triangulator.Triangulate(rings).data());
}

void BM_EngineTriangulateOutline(benchmark::State& state) { Triangulate(state, platform::Triangulator::kZOrderFrom); }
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

} // namespace

BENCHMARK(BM_EngineSampleShape)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWalkSample)->Unit(benchmark::kMicrosecond); // the same unit on both sides of a ratio
BENCHMARK(BM_EngineTriangulateOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEarClipOutline)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_EngineTriangulateOutline", "BM_PlainEarClipOutline", 0.1},
                                         {"BM_EngineSampleShape", "BM_PlainWalkSample", 0.01}});
}
