#pragma once
// Collects the benchmark results of one run and prints how our path compares
// with the plain alternative measured beside it.
//
//   int main(int argc, char** argv) {
//       return RunAndPrintRatio(argc, argv, {{"BM_Engine", "BM_Plain", 1.05}});
//   }
//
// Each benchmark runs in several repetitions, interleaved at random with the
// others, and the ratio compares medians: a burst of load from another process
// then hits both sides alike instead of skewing whichever ran at that moment.
// Command-line flags given to the program override these defaults.
// "--benchmark_color" (auto, the default, colours only a terminal) holds for
// the table too, so piped output has no escape codes and "^ratio" finds the
// ratio lines.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) Record(run);
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the repetitions when they were aggregated, else the
    // median of the single runs seen; 0 when the benchmark did not run.
    double GetTimePerIteration(const std::string& name) const {
        if (const auto median = medians.find(name); median != medians.end()) return median->second;
        const auto found = runTimes.find(name);
        if (found == runTimes.end() || found->second.empty()) return 0.0;
        std::vector<double> times = found->second;
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    }

private:
    void Record(const Run& run) {
        if (run.error_occurred) return;
        const std::string& name = run.run_name.function_name;
        if (run.run_type == Run::RT_Iteration)
            runTimes[name].push_back(run.GetAdjustedRealTime());
        else if (run.aggregate_name == "median") // mean, stddev and cv are not times of a run
            medians[name] = run.GetAdjustedRealTime();
    }

    std::map<std::string, std::vector<double>> runTimes;
    std::map<std::string, double> medians;
};

// Whether the table is coloured, as the library decides for its own
// reporter: the last "--benchmark_color=" wins; "auto" colours a terminal
// only, and "false", "no", "off" or "0" (and the like) never colour.
inline bool WantsColor(const std::vector<char*>& args) {
    static constexpr const char kFlag[] = "--benchmark_color=";
    std::string value = "auto";
    for (const char* arg : args)
        if (std::strncmp(arg, kFlag, sizeof(kFlag) - 1) == 0) value = arg + sizeof(kFlag) - 1;
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    if (value == "auto") {
        const char* term = std::getenv("TERM");
        return isatty(fileno(stdout)) && term && *term && std::strcmp(term, "dumb") != 0;
    }
    return !(value == "false" || value == "no" || value == "off" || value == "0" || value == "f" || value == "n");
}

struct BenchPair {
    const char* ours;
    const char* plain;
    double goal; // the largest acceptable ratio ours / plain; 0: printed as context, no goal
};

// A benchmark measured against a budget of time per iteration instead of a
// plain alternative, printed as "budget <label>: <ms> ms (goal: ...)". The
// benchmark reports microseconds (->Unit(benchmark::kMicrosecond)).
struct BenchBudget {
    const char* bench;
    const char* label;
    double microseconds; // the most an iteration may take
};

inline void PrintBudgets(const RatioReporter& reporter, const std::vector<BenchBudget>& budgets) {
    for (const BenchBudget& budget : budgets) {
        const double time = reporter.GetTimePerIteration(budget.bench);
        if (time <= 0.0) continue;
        std::printf("budget %s: %.2f ms (goal: at most %.2f ms) %s\n", budget.label, time / 1000.0,
                    budget.microseconds / 1000.0, time <= budget.microseconds ? "met" : "NOT met");
    }
}

inline int RunAndPrintRatio(int argc, char** argv, std::initializer_list<BenchPair> pairs,
                            const std::vector<BenchBudget>& budgets = {}) {
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true"};
    for (std::string& flag : defaults) args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc); // later flags win
    // The library sets a reporter's colour only for the reporter it makes
    // itself: read the flag before Initialize takes it out of the list.
    RatioReporter reporter(WantsColor(args) ? benchmark::ConsoleReporter::OO_ColorTabular
                                            : benchmark::ConsoleReporter::OO_Tabular);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const BenchPair& pair : pairs) {
        const double a = reporter.GetTimePerIteration(pair.ours);
        const double b = reporter.GetTimePerIteration(pair.plain);
        if (a <= 0.0 || b <= 0.0) continue;
        const double ratio = a / b;
        if (pair.goal <= 0.0) {
            std::printf("ratio %s / %s = %.3f (context)\n", pair.ours, pair.plain, ratio);
            continue;
        }
        std::printf("ratio %s / %s = %.3f (goal: at most %.2f) %s\n", pair.ours, pair.plain, ratio, pair.goal,
                    ratio <= pair.goal ? "met" : "NOT met");
    }
    PrintBudgets(reporter, budgets);
    return 0;
}
