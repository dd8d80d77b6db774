// The outline morph's pairing (EdgeMorph::Pair): halving the smaller
// outline's longest edges, sorting, pairing each source edge with the
// nearest free destination edge.
//
// One pairing of a ring-like outline of 5,000 edges against one of 2,500,
// against ten pairings of 500 against 250 of the same shapes: the same
// number of edges, in sets ten times smaller. Every edge owns its two points
// and ends a little before the next one starts, as outlines opened from SVG
// files do, so the pairs do not grow into runs. A pairing whose cost grew
// with the square of the edge count would make the ratio about 10; n log n
// makes it about 1.4. Goal: at most 3.
#include "BenchRatio.h"

#include "nimbar/effects/morph/EdgeMorph.h"

#include <malloc.h>

#include <cmath>
#include <vector>

namespace {

// A wavy ring of `edges` edges about the origin, each edge with points of
// its own, the next one starting a little beyond its end.
nanoSVG2Edge& Ring(nanoSVG2Edge& outline, int edges, float radius, float phase) {
    outline.Clear();
    const float step = 6.2831853f / static_cast<float>(edges);
    auto at = [&](float angle) {
        const float r = radius * (1.0f + 0.1f * std::sin(5.0f * angle) + 0.03f * std::sin(17.0f * angle + phase));
        return EdgePoint{r * std::cos(angle), r * std::sin(angle), 0};
    };
    for (int k = 0; k < edges; ++k) {
        const float a = step * static_cast<float>(k);
        outline.points.push_back(at(a));
        outline.points.push_back(at(a + 0.9f * step));
        outline.edges.push_back(EdgeRecord{2.0f * k, 2.0f * k + 1.0f, 0.0f});
    }
    outline.pointCount = static_cast<int>(outline.points.size());
    outline.edgeCount = edges;
    return outline;
}

struct Shapes {
    Shapes(int sourceEdges, int destinationEdges) {
        Ring(source, sourceEdges, 40.0f, 0.0f);
        Ring(destination, destinationEdges, 30.0f, 1.0f);
    }
    nanoSVG2Edge source;
    nanoSVG2Edge destination;
};

void Load(EdgeMorph& morph, const Shapes& shapes) {
    for (auto [side, outline] : {std::pair{EdgeMorphSide_Source, &shapes.source},
                                 std::pair{EdgeMorphSide_Destination, &shapes.destination}}) {
        nanoSVG2Edge& target = morph.Outline(side);
        target.points = outline->points;
        target.edges = outline->edges;
        target.pointCount = outline->pointCount;
        target.edgeCount = outline->edgeCount;
    }
}

void PairSets(benchmark::State& state, int sourceEdges, int destinationEdges, int sets) {
    const Shapes shapes(sourceEdges, destinationEdges);
    for (auto _ : state) {
        for (int s = 0; s < sets; ++s) {
            EdgeMorph morph;
            Load(morph, shapes);
            morph.Pair();
            benchmark::DoNotOptimize(morph.pairs.data());
        }
    }
}

void BM_EdgeMorphPairLarge(benchmark::State& state) { PairSets(state, 5000, 2500, 1); }
void BM_EdgeMorphPairSmallSets(benchmark::State& state) { PairSets(state, 500, 250, 10); }

BENCHMARK(BM_EdgeMorphPairLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeMorphPairSmallSets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // A pairing allocates and frees its work arrays each time. glibc would
    // hand the larger blocks back to the system every time, and the large
    // pairing would then measure page faults more than the work: keep freed
    // memory in the process for both sizes alike.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return RunAndPrintRatio(argc, argv, {{"BM_EdgeMorphPairLarge", "BM_EdgeMorphPairSmallSets", 3.0}});
}
