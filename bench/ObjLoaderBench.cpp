// An OBJ model naming one material library again on 2,000 lines, the library
// holding 2,000 materials, against the same model naming it once. Each
// library path is read once per model, so the two cost about the same; were
// every line to read the library again, the first would gather four million
// materials. The first is also held to a budget of one second.
#include "BenchRatio.h"

#include "nimbar/scene3d/ObjLoader.h"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>

namespace {

constexpr int kMaterials = 2000;
constexpr int kLibraryLines = 2000;

const std::string& Library() {
    static const std::string text = [] {
        std::string library;
        for (int i = 0; i < kMaterials; ++i) library += "newmtl m" + std::to_string(i) + "\nKd 1 0.5 0.25\n";
        return library;
    }();
    return text;
}

std::string Model(int libraryLines) {
    std::string text;
    for (int i = 0; i < libraryLines; ++i) text += "mtllib a.mtl\n";
    return text + "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m1999\nf 1 2 3\n";
}

void Load(benchmark::State& state, int libraryLines) {
    const std::string model = Model(libraryLines);
    const ObjLoader::FileReader read = [](const std::string&) { return std::string_view(Library()); };
    for (auto _ : state) {
        ObjLoader loader;
        if (!loader.LoadText(model, "a.obj", glm::vec3(1.0f), 1.0f, read)) state.SkipWithError("the model did not load");
        benchmark::DoNotOptimize(loader.materials.size());
    }
}

void BM_LibraryNamedOnEveryLine(benchmark::State& state) { Load(state, kLibraryLines); }
void BM_LibraryNamedOnce(benchmark::State& state) { Load(state, 1); }

} // namespace

BENCHMARK(BM_LibraryNamedOnEveryLine)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(BM_LibraryNamedOnce)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_LibraryNamedOnEveryLine", "BM_LibraryNamedOnce", 1.5}},
                            {{"BM_LibraryNamedOnEveryLine", "OBJ of 2,000 library lines", 1e6}});
}
