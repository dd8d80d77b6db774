// Vector shapes.
//
// Outline fill: one star-shaped ring of 10,000 points with 10 holes of 200,
// triangulated by the engine's ear clipper (ears searched through a z-order
// index of the points) against the same clipper testing every candidate ear
// against every remaining point, holes bridged alike. Goal: at most 0.1.
#include "BenchRatio.h"

#include "support/StarPolygon.h"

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

} // namespace

BENCHMARK(BM_EngineTriangulateOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEarClipOutline)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_EngineTriangulateOutline", "BM_PlainEarClipOutline", 0.1}});
}
