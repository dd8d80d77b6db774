// The SVG reader.
//
// Parse and flatten: a generated artwork of about 2 MB (5,000 paths of 10
// curved and straight segments in 100 transformed groups, with ids and
// classes) read by SvgParse from a fresh copy, every segment flattened at the
// tolerance of a 1920 x 1080 fit, and the image freed; against std::from_chars
// over every number of the same bytes. Goal: at most 8.
//
// Smallest circle: 2^20 points uniform in a disc as one set, against the same
// points as 1,024 sets of 1,024. Goal: at most 2.
#include "BenchRatio.h"

#include "nimbar/vector/svg/SvgImage.h"
#include "nimbar/vector/svg/nanoSVGBase.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The generator is seeded with a constant, so repeated runs of one build measure the same text.
// Each path holds 42 coordinates: 2 for the move, 5 curves of 6 and 5 lines of 2.
std::string GenerateArtwork() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 500.0);
    // Three decimals of a value up to 500 take at most seven characters, so the 32-byte buffer is
    // ample.
    auto number = [&] {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", coordinate(random));
        return std::string(text);
    };
    std::string svg = "<svg width=\"1000\" height=\"800\" viewBox=\"0 0 1000 800\">\n";
    for (int g = 0; g < 100; ++g) {
        svg += "<g id=\"group" + std::to_string(g) + "\" class=\"cls-" + std::to_string(g % 8 + 1) +
               "\" transform=\"translate(" + number() + " " + number() + ") rotate(" + std::to_string(g * 7) +
               ") scale(0.75)\">\n";
        for (int p = 0; p < 50; ++p) {
            std::string d = "M" + number() + " " + number();
            for (int s = 0; s < 10; ++s) {
                // Even steps are cubics and odd steps are lines, so s = 0, 2, 4, 6, 8 give the
                // five curves of a path.
                if (s % 2 == 0) {
                    d += " C" + number() + " " + number() + " " + number() + " " + number() + " " + number() + " " + number();
                } else {
                    d += " L" + number() + " " + number();
                }
            }
            svg += "<path id=\"ENG" + std::to_string(g) + "." + std::to_string(p) + "\" class=\"cls-3\" d=\"" + d +
                   " Z\" stroke=\"#ff8800\" stroke-width=\"2\"/>\n";
        }
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

// The text is built once, on the first call, and both benchmarks read these same bytes. They hold
// it by const reference, so nothing may alter it between them.
const std::string& Artwork() {
    static const std::string text = GenerateArtwork();
    return text;
}

void BM_SvgParseAndFlatten(benchmark::State& state) {
    const std::string& text = Artwork();
    std::vector<char> copy(text.size() + 1);
    std::vector<glm::vec2> points;
    size_t emitted = 0;
    for (auto _ : state) {
        // SvgParse gets a writable buffer, so every iteration restores the bytes and the
        // terminating zero first. The copy lies inside the timed loop and counts towards the parse
        // side.
        std::copy(text.begin(), text.end(), copy.begin());
        copy.back() = 0;
        SvgImage* image = SvgParse(copy.data(), 96.0f);
        const float tolerance = 1.5f * ComputeSvgFit(image->width / 2, image->height / 2, 1920, 1080).pixelSize;
        nanoSVGBase flattener; // a fresh point budget per image
        for (const SvgShape* shape = image->shapes; shape; shape = shape->next) {
            for (const SvgPath* path = shape->paths; path; path = path->next) {
                // Neighbouring cubics share an end point, so n of them take 3n + 1 points. With 7
                // points, i = 0 and i = 3 are flattened and i = 6 fails the test, as 9 is not
                // below 7.
                for (int i = 0; i + 3 < path->PointCount(); i += 3) {
                    const SvgPoint* p = &path->points[i];
                    points.clear();
                    flattener.FlattenCubic({p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y},
                                           tolerance, 0, points);
                    emitted += points.size();
                }
            }
        }
        // Freeing is part of the measured work. It has to follow the walk, which reads shapes,
        // paths and points through the image.
        SvgDelete(image);
    }
    benchmark::DoNotOptimize(emitted);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Every digit run is converted, including those in ids, classes and colours: "cls-3" yields -3 and
// "#ff8800" yields 8800.
void BM_PlainNumberPass(benchmark::State& state) {
    const std::string& text = Artwork();
    double sum = 0.0;
    for (auto _ : state) {
        const char* s = text.data();
        const char* end = s + text.size();
        while (s < end) {
            const char c = *s;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
                float value = 0.0f;
                const std::from_chars_result result = std::from_chars(s, end, value);
                // When nothing converts, from_chars returns its start pointer, as for the hyphen
                // in "stroke-width". The scan then steps one character on; without that step it
                // would stay there forever.
                if (result.ptr != s) {
                    sum += value;
                    s = result.ptr;
                    continue;
                }
            }
            ++s;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const std::vector<glm::dvec2>& DiscPoints() {
    static const std::vector<glm::dvec2> points = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<glm::dvec2> result;
        for (int i = 0; i < (1 << 20); ++i) {
            // The square root makes the density even over the area: a draw of 0.25 gives radius
            // 0.5, and the disc within that radius holds a quarter of the unit disc's area. A
            // plain uniform radius would crowd the centre.
            const double r = std::sqrt(unit(random)), a = 6.283185307179586 * unit(random);
            result.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        return result;
    }();
    return points;
}

void BM_MinEnclosingCircleLargeSet(benchmark::State& state) {
    const std::vector<glm::dvec2>& points = DiscPoints();
    double x = 0, y = 0, r = 0;
    for (auto _ : state) {
        MinEnclosingCircle(points, x, y, r);
        benchmark::DoNotOptimize(r);
    }
}

void BM_MinEnclosingCircleSmallSets(benchmark::State& state) {
    const std::vector<glm::dvec2>& points = DiscPoints();
    std::vector<std::vector<glm::dvec2>> sets(1024);
    // Points 0 to 1023 go to set 0, 1024 to 2047 to set 1, and so on. The total equals the large
    // set's, so time that grows linearly with set size would give a ratio near 1.
    for (size_t i = 0; i < points.size(); ++i) sets[i / 1024].push_back(points[i]);
    double x = 0, y = 0, r = 0;
    for (auto _ : state) {
        for (const std::vector<glm::dvec2>& set : sets) {
            MinEnclosingCircle(set, x, y, r);
            benchmark::DoNotOptimize(r);
        }
    }
}

} // namespace

BENCHMARK(BM_SvgParseAndFlatten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNumberPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinEnclosingCircleLargeSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinEnclosingCircleSmallSets)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The strings must match the registered function names; the number after each pair is its
    // limit.
    return RunAndPrintRatio(argc, argv,
                            {{"BM_SvgParseAndFlatten", "BM_PlainNumberPass", 8.0},
                             {"BM_MinEnclosingCircleLargeSet", "BM_MinEnclosingCircleSmallSets", 2.0}});
}
