#pragma once
// Collects the benchmark results of one run and prints how our path compares
// with the plain alternative measured beside it.
//
//   int main(int argc, char** argv) {
//       return RunAndPrintRatio(argc, argv, "BM_Engine", "BM_Plain", 1.05);
//   }
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) timePerIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> timePerIteration;
};

inline int RunAndPrintRatio(int argc, char** argv, const std::string& ours, const std::string& plain, double goal) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto a = reporter.timePerIteration.find(ours);
    const auto b = reporter.timePerIteration.find(plain);
    if (a == reporter.timePerIteration.end() || b == reporter.timePerIteration.end() || b->second <= 0.0) return 0;
    const double ratio = a->second / b->second;
    std::printf("ratio %s / %s = %.3f (goal: at most %.2f) %s\n", ours.c_str(), plain.c_str(), ratio, goal,
                ratio <= goal ? "met" : "NOT met");
    return 0;
}
