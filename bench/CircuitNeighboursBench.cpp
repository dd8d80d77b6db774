// The circuit's electrons each search the 5 x 5 window around their cell every
// frame: fxBackCircuit::FindNeighbours, which wraps each axis once and reads
// its directions from a table, against the same search wrapping and
// normalising cell by cell (CircuitNeighbourScan.h), on a seeded board of the
// production's path image's size at 2,000 positions (the most electrons).
// No GL.
#include "BenchRatio.h"

#include "veltrions/tesmar/CircuitNeighbourScan.h"

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 2492, kHeight = 1200; // mood/Circuit/circuitPath.png

struct Board {
    Board() : effect(fxBackCircuit::CreateInstance(fxBackCircuit::DeclareAttributes())) {
        circuit().SetPathImage(kWidth, kHeight, SeededBoard(kWidth, kHeight, 46));
        std::mt19937 random(46);
        std::uniform_real_distribution<float> x(0.0f, kWidth), y(0.0f, kHeight);
        for (int i = 0; i < fxBackCircuit::kMaxElectrons; ++i) positions.emplace_back(x(random), y(random));
    }
    fxBackCircuit& circuit() const { return dynamic_cast<fxBackCircuit&>(*effect); }
    std::unique_ptr<fxBase> effect;
    std::vector<glm::vec2> positions;
};

const Board& SharedBoard() {
    static const Board board;
    return board;
}

void BM_CircuitFindNeighbours(benchmark::State& state) {
    const Board& board = SharedBoard();
    fxBackCircuit::Neighbours found;
    for (auto _ : state) {
        int total = 0;
        for (const glm::vec2& at : board.positions) total += board.circuit().FindNeighbours(found, at, fxBackCircuit::kRadius);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_CircuitScanNeighbours(benchmark::State& state) {
    const Board& board = SharedBoard();
    fxBackCircuit::Neighbours found;
    for (auto _ : state) {
        int total = 0;
        for (const glm::vec2& at : board.positions)
            total += ScanNeighbours(board.circuit().pathImage, found, at, fxBackCircuit::kRadius);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(found.data());
    }
}

} // namespace

BENCHMARK(BM_CircuitFindNeighbours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CircuitScanNeighbours)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_CircuitFindNeighbours", "BM_CircuitScanNeighbours", 0.60}});
}
