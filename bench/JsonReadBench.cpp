// Reading the members of a driver-sized JSON object through the checked
// JsonRead accessors, against JsonCpp's unchecked operator[] and asX() (which
// throw on a malformed document) on the same object.
#include "BenchRatio.h"

#include "nimbar/core/JsonRead.h"

#include <string>

namespace {

// Parses one small object per benchmark, outside the timed loop, then reads six floats, four
// integers and a string from it in each iteration, once through JsonRead and once through JsonCpp
// directly. Both loops walk the same key tables in the same order, so they differ only in the way
// of access.
const char* const kKeys[] = {"_fMin", "_fMax", "_fPeriod", "_fPhase", "_fPersistence", "_fFreezeRatio"};
const char* const kIntKeys[] = {"_eType", "_nOctaves", "_nFreezePerPeriod", "_iFreezeEasing"};

Json::Value MakeDriverObject() {
    Json::Value root;
    // Some of the float members are written as whole numbers, such as _fPeriod, so both sides also
    // convert integers to float.
    JsonRead::Parse(R"({"_eType": 4, "_attribName": "Group/Leaf", "_fMin": 0, "_fMax": 1, "_fPeriod": 2,
                        "_fPhase": 0.25, "_nOctaves": 4, "_fPersistence": 0.5, "_nFreezePerPeriod": 0,
                        "_fFreezeRatio": 0.5, "_iFreezeEasing": 1})",
                    root);
    return root;
}

void BM_JsonReadChecked(benchmark::State& state) {
    const Json::Value object = MakeDriverObject();
    // The array sizes and loop bounds are literals and must follow the lengths of kKeys and
    // kIntKeys.
    float floats[6] = {};
    int32_t ints[4] = {};
    std::string name;
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i) JsonRead::Read(object, kKeys[i], floats[i]);
        for (int i = 0; i < 4; ++i) JsonRead::Read(object, kIntKeys[i], ints[i]);
        JsonRead::Read(object, "_attribName", name);
        // Nothing else uses the values, so without these calls the compiler could drop the reads.
        benchmark::DoNotOptimize(floats);
        benchmark::DoNotOptimize(ints);
        benchmark::DoNotOptimize(name);
    }
}

void BM_JsonCppUnchecked(benchmark::State& state) {
    const Json::Value object = MakeDriverObject();
    float floats[6] = {};
    int32_t ints[4] = {};
    std::string name;
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i) floats[i] = object[kKeys[i]].asFloat();
        for (int i = 0; i < 4; ++i) ints[i] = object[kIntKeys[i]].asInt();
        name = object["_attribName"].asString();
        benchmark::DoNotOptimize(floats);
        benchmark::DoNotOptimize(ints);
        benchmark::DoNotOptimize(name);
    }
}

} // namespace

BENCHMARK(BM_JsonReadChecked);
BENCHMARK(BM_JsonCppUnchecked);

int main(int argc, char** argv) {
    return RunAndPrintRatio(argc, argv, {{"BM_JsonReadChecked", "BM_JsonCppUnchecked", 1.2}});
}
