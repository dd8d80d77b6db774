// Counts far outside their declared ranges, from files and from drivers: each
// object sizes and loops within its clamp, draws, and saves what it holds.
#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include "effects/EffectClassChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {

struct Count {
    const char* className;
    const char* attribute;
    int32_t min, max;
    int64_t (*triangles)(int64_t count); // drawn with the other counts at their defaults
    bool writtenBack;                    // the object stores the clamped count
};

const Count kCounts[] = {
    {"fxObjBoing", "NbColorPerCircle", 4, 32, [](int64_t c) { return BallTriangles(c); }, false},
    {"fxObjBoing", "NbCellPerColor", 1, 4, [](int64_t c) { return BallTriangles(16 * c); }, false},
    {"fxObjVumeter", "NbVumeterX", 4, 32, [](int64_t c) { return 12 * c * 4; }, false},
    {"fxObjVumeter", "NbVumeterZ", 4, 32, [](int64_t c) { return 12 * 4 * c; }, false},
    {"fxObjCubemap", "Cubes", 1, 16, [](int64_t c) { return 12 * c * c * c; }, true},
};

struct Value {
    const char* what;
    std::string json;      // the attribute's value in the file, or empty
    std::string formula;   // an expression driver's formula on it, or empty
    int32_t stored;        // what the attribute holds once read
};

const Value kValues[] = {{"0", "0", "", 0},
                         {"-5", "-5", "", -5},
                         {"3", "3", "", 3},
                         {"a million", "1000000", "", 1000000},
                         // A driven integer stores INT32_MIN for what is no number or beyond its range.
                         {"NaN through a driver", "", "sqrt(-1)", INT32_MIN},
                         {"1e30 through a driver", "", "1e30", INT32_MIN}};

std::string Properties(const Count& count, const Value& value) {
    if (!value.json.empty()) return "\"" + std::string(count.attribute) + "\": " + value.json;
    return R"("_apAttribDrivers": [{"_eType": 5, "_attribName": ")" + std::string(count.attribute) +
           R"(", "_sExpression": ")" + value.formula + "\"}]";
}

class VectorObjectsGl : public VectorObjectGl {};

} // namespace

TEST_F(VectorObjectsGl, CountsFarOutsideTheirRangesBuildWithinTheirClampDrawAndSaveWhatTheyHold) {
    for (const Count& count : kCounts)
        for (const Value& value : kValues) {
            SCOPED_TRACE(testing::Message() << count.className << " " << count.attribute << ": " << value.what);
            auto sequence = PlayedSequence(Tracks({Item(count.className, Properties(count, value))}));
            PlayStartFrame(*sequence);
            // Initialised again with what the driver wrote: the lists are built then.
            fxBase& effect = *sequence->FindEffect(nullptr, count.className, false);
            fxBase::RequestReInit(&effect);
            PlayFrame(*sequence, 1.0f / 60);
            const int32_t clamped = std::clamp(value.stored, count.min, count.max);
            EXPECT_EQ(static_cast<int64_t>(DrawnTriangles().size()), count.triangles(clamped));
            EndFrame();

            const FxAttribute& attribute = *effect.classInfo->FindAttribute(count.attribute);
            const int32_t held = attribute.ValueIn<int32_t>(&effect);
            EXPECT_EQ(held, count.writtenBack ? clamped : value.stored);
            const Json::Value saved = effect_checks::SavedJson(effect)["Properties"];
            if (value.json.empty()) {
                EXPECT_FALSE(saved.isMember(count.attribute)) << "the driver's value is not the attribute's own";
                EXPECT_EQ(saved["_apAttribDrivers"].size(), 1u);
            } else {
                EXPECT_EQ(saved[count.attribute].asInt(), held);
            }
        }
}
