// One frame of formula work: 1000 expression drivers applied to 1000 float
// attributes of one effect, cycling through four formulas, each driver with
// its own a, b and c; against the same formulas written as plain float C++
// over plain parameter records. The ratio is the cost of a parsed formula
// (evaluated in double through the formula adapter) and of the driver
// machinery around it. Goal: at most 50.
#include "BenchRatio.h"
#include "ManyValuesEffect.h"

#include "nimbar/drivers/ExpressionDriver.h"
#include "nimbar/effects/framework/fxBase.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCount = fxManyValues::kCount;
constexpr float kFrameStep = 1.0f / 60.0f;

const char* const kFormulas[] = {
    "sin(x*a)*0.5+b",
    "a*x+b",
    "sin(x*a)*cos(x*b)+c/(1+x*x)",
    "abs(sin(x*a+b))^2*c",
};
constexpr int kFormulaCount = 4;

struct Parameters {
    float a, b, c;
};
Parameters ParametersOf(int i) {
    return {0.5f + static_cast<float>(i % 7) * 0.25f, static_cast<float>(i % 5) * 0.1f,
            1.0f + static_cast<float>(i % 3)};
}

std::unique_ptr<NoneDriver> MakeDriver(fxManyValues& effect, int i) {
    auto driver = std::make_unique<ExpressionDriver>(&effect, effect.Attribute(i));
    driver->_sExpression = kFormulas[i % kFormulaCount];
    float unused = 0.0f;
    driver->Evaluate(0.0f, unused); // lists a, b (and c) in name order
    const Parameters p = ParametersOf(i);
    for (ExpressionDriver::UserVariable& variable : driver->userVariables)
        variable.value = variable.name == "a" ? p.a : variable.name == "b" ? p.b : p.c;
    return driver;
}

void BM_ExpressionDrivers(benchmark::State& state) {
    fxManyValues effect;
    for (int i = 0; i < kCount; ++i) effect.AddDriver(MakeDriver(effect, i));
    for (auto _ : state) {
        effect.localTime += kFrameStep;
        effect.ApplyDrivers();
        benchmark::DoNotOptimize(effect.values);
    }
}

float PlainValue(int formula, const Parameters& p, float x) {
    switch (formula) {
    case 0: return std::sin(x * p.a) * 0.5f + p.b;
    case 1: return p.a * x + p.b;
    case 2: return std::sin(x * p.a) * std::cos(x * p.b) + p.c / (1.0f + x * x);
    default: return std::pow(std::abs(std::sin(x * p.a + p.b)), 2.0f) * p.c;
    }
}

void BM_PlainFormulas(benchmark::State& state) {
    std::vector<Parameters> parameters;
    for (int i = 0; i < kCount; ++i) parameters.push_back(ParametersOf(i));
    float values[kCount] = {};
    float t = 0.0f;
    for (auto _ : state) {
        t += kFrameStep;
        for (int i = 0; i < kCount; ++i)
            values[i] = PlainValue(i % kFormulaCount, parameters[static_cast<size_t>(i)], t);
        benchmark::DoNotOptimize(values);
    }
}

BENCHMARK(BM_ExpressionDrivers);
BENCHMARK(BM_PlainFormulas);

} // namespace

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_ExpressionDrivers", "BM_PlainFormulas", 50.0}});
}
