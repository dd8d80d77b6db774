// The cube grid's count, clamped and written back by each update, also one
// without a render buffer to draw into (no GL), and logged when it was wild.
#include "veltrions/tesmar/fxObjCubemap/fxObjCubemap.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

TEST(fxObjCubemap, ClampsCubesIntoOneToSixteenAndWritesItBack) {
    struct Case {
        int32_t given, kept;
    };
    ASSERT_EQ(RenderBuffer::Current, nullptr);
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{INT32_MIN, 1}, Case{1, 1}, Case{7, 7}, Case{16, 16},
                          Case{17, 16}, Case{1000, 16}, Case{INT32_MAX, 16}}) {
        SCOPED_TRACE(c.given);
        FxClassInfo* info = fxObjCubemap::DeclareAttributes();
        std::unique_ptr<fxBase> effect = info->factory(info);
        auto& cubes = static_cast<fxObjCubemap&>(*effect);
        cubes.Cubes = c.given;
        cubes.OnUpdate();
        EXPECT_EQ(cubes.Cubes, c.kept);
    }
}

TEST(fxObjCubemap, LogsACountOutsideItsRangeOnceWhileItStaysTheSame) {
    FxClassInfo* info = fxObjCubemap::DeclareAttributes();
    std::unique_ptr<fxBase> effect = info->factory(info);
    auto& cubes = static_cast<fxObjCubemap&>(*effect);
    Log::Get().Clear();
    for (int32_t given : {1000, 1000, 1000, -2}) { // as a driver writing every frame would
        cubes.Cubes = given;
        cubes.OnUpdate();
    }
    const std::string log = Log::Get().GetText();
    EXPECT_EQ(CountOf(log, "[fxObjCubemap] Cubes 1000 outside 1..16: 16 used\n"), 1) << log;
    EXPECT_EQ(CountOf(log, "[fxObjCubemap] Cubes -2 outside 1..16: 1 used\n"), 1) << log;
    EXPECT_EQ(CountOf(log, "[fxObjCubemap]"), 2) << log;
}
