// The cube grid's count, clamped and written back by each update, also one
// without a render buffer to draw into (no GL).
#include "veltrions/tesmar/fxObjCubemap/fxObjCubemap.h"

#include "nimbar/render/buffer/RenderBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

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
