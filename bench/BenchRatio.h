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
//
// A benchmark that fails (SkipWithError: a picture the program would not
// show, a missing file) prints no figure: its ratios and budgets are left
// out, a line "no figure for <name>: <why>" says so, and the program exits
// with 1.
//
// A smoke run (NIMBAR_BENCH_SMOKE=1 in the environment, as each benchmark's
// CTest test sets it) plays every benchmark for one short repetition to show
// that it runs to its end; its times mean nothing, so it prints no ratio.
// Benchmarks give their own measuring time through BenchMinTime and
// BenchIterations, which a smoke run shortens.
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
#include <utility>
#include <vector>

// Whether this is a smoke run: NIMBAR_BENCH_SMOKE set, and not to "0".
inline bool IsSmokeRun() {
    const char* value = std::getenv("NIMBAR_BENCH_SMOKE");
    return value && *value && std::strcmp(value, "0") != 0;
}

// A benchmark's least measuring time in seconds (->MinTime), one moment in a smoke run.
inline double BenchMinTime(double seconds) { return IsSmokeRun() ? 1e-6 : seconds; }

// A benchmark's fixed iteration count (->Iterations), one in a smoke run.
inline benchmark::IterationCount BenchIterations(benchmark::IterationCount count) { return IsSmokeRun() ? 1 : count; }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) Record(run);
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the repetitions when they were aggregated, else the
    // median of the single runs seen; 0 when the benchmark did not run.
    double GetTimePerIteration(const std::string& name) const { return Median(real, name); }
    // The same of the CPU time of the benchmark's thread (the main thread).
    double GetCpuTimePerIteration(const std::string& name) const { return Median(cpu, name); }

    // Each failed benchmark's name and why it failed, in the order they failed.
    const std::vector<std::pair<std::string, std::string>>& GetFailures() const { return failures; }
    // The results reported without an error (0: nothing ran).
    int GetRunCount() const { return runCount; }

private:
    struct Times {
        std::map<std::string, std::vector<double>> runs;
        std::map<std::string, double> medians;
    };

    static double Median(const Times& times, const std::string& name) {
        if (const auto median = times.medians.find(name); median != times.medians.end()) return median->second;
        const auto found = times.runs.find(name);
        if (found == times.runs.end() || found->second.empty()) return 0.0;
        std::vector<double> values = found->second;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }

    void Record(const Run& run) {
        const std::string& name = run.run_name.function_name;
        if (run.error_occurred) {
            failures.emplace_back(name, run.error_message);
            return;
        }
        ++runCount; // a repetition, or the aggregate of a benchmark whose repetitions are not shown
        if (run.run_type == Run::RT_Iteration) {
            real.runs[name].push_back(run.GetAdjustedRealTime());
            cpu.runs[name].push_back(run.GetAdjustedCPUTime());
        } else if (run.aggregate_name == "median") { // mean, stddev and cv are not times of a run
            real.medians[name] = run.GetAdjustedRealTime();
            cpu.medians[name] = run.GetAdjustedCPUTime();
        }
    }

    Times real, cpu;
    std::vector<std::pair<std::string, std::string>> failures;
    int runCount = 0;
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
// plain alternative, printed as "budget <label>: <ms> ms (goal: ...)" with
// the main thread's CPU time beside it. The goal holds for the wall time, or
// for that CPU time with `cpuGoal`. The benchmark reports microseconds
// (->Unit(benchmark::kMicrosecond)).
struct BenchBudget {
    std::string bench;
    std::string label;
    double microseconds; // the most an iteration may take
    bool cpuGoal = false; // the goal holds for the main thread's CPU time
};

inline void PrintBudgets(const RatioReporter& reporter, const std::vector<BenchBudget>& budgets) {
    for (const BenchBudget& budget : budgets) {
        const double wall = reporter.GetTimePerIteration(budget.bench);
        const double cpu = reporter.GetCpuTimePerIteration(budget.bench);
        if (wall <= 0.0) continue;
        const double measured = budget.cpuGoal ? cpu : wall;
        std::printf("budget %s: %.2f ms, main thread %.2f ms CPU (goal: at most %.2f ms%s) %s\n",
                    budget.label.c_str(), wall / 1000.0, cpu / 1000.0, budget.microseconds / 1000.0,
                    budget.cpuGoal ? " CPU" : "", measured <= budget.microseconds ? "met" : "NOT met");
    }
}

// The failed benchmarks, one line each; whether every benchmark ran and none failed.
inline bool ReportFailures(const RatioReporter& reporter) {
    for (const auto& [name, why] : reporter.GetFailures()) std::printf("no figure for %s: %s\n", name.c_str(), why.c_str());
    if (reporter.GetRunCount() == 0 && reporter.GetFailures().empty()) std::printf("no benchmark ran\n");
    return reporter.GetFailures().empty() && reporter.GetRunCount() > 0;
}

inline int RunAndPrintRatio(int argc, char** argv, std::initializer_list<BenchPair> pairs,
                            const std::vector<BenchBudget>& budgets = {}) {
    std::vector<char*> args{argv[0]};
    const bool smoke = IsSmokeRun();
    std::vector<std::string> defaults;
    if (smoke)
        defaults = {"--benchmark_repetitions=1", "--benchmark_min_time=0.000001"};
    else
        defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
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
    const bool ran = ReportFailures(reporter);
    if (smoke) {
        std::printf("smoke run: %s\n", ran ? "every benchmark ran to its end" : "FAILED");
        return ran ? 0 : 1;
    }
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
    return ran ? 0 : 1;
}
