/*
 * Sends floats through JsonWrite::Float, the JsonCpp writer and JsonRead, and checks which number
 * comes back. Infinities return as the largest finite float of their sign. NaN is written as null,
 * so the member exists but its read is refused.
 */
#include "nimbar/core/JsonWrite.h"

#include "nimbar/core/JsonRead.h"
#include "support/NonFinite.h"

#include <json/writer.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

TEST(JsonWrite, FloatsAlwaysWriteAsTextThatReadsBack) {
    struct Case {
        float value;
        bool readsBack; // false: written as null, which reads as "absent"
        float expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0.1f, true, 0.1f},
             {-0.0f, true, -0.0f},
             {FLT_MAX, true, FLT_MAX},
             {FLT_TRUE_MIN, true, FLT_TRUE_MIN},
             {kInf, true, FLT_MAX},
             {-kInf, true, -FLT_MAX},
             {std::numeric_limits<float>::quiet_NaN(), false, 0.0f},
         }) {
        SCOPED_TRACE(c.value);
        Json::Value document(Json::objectValue);
        document["v"] = JsonWrite::Float(c.value);
        const std::string text = Json::writeString(Json::StreamWriterBuilder(), document);
        Json::Value back;
        ASSERT_TRUE(JsonRead::Parse(text, back)) << text;
        // No case expects 7, so finding it afterwards shows that the refused read left its target
        // alone.
        float read = 7.0f;
        EXPECT_EQ(JsonRead::Read(back, "v", read), c.readsBack);
        EXPECT_EQ(read, c.readsBack ? c.expected : 7.0f);
        EXPECT_EQ(back["v"].isNull(), !c.readsBack);
    }
}
