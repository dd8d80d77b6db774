#include "vector/svg/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Box {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// The bounds of every shape of `image` together; false when it has none.
bool ImageBounds(const SvgImage& image, Box& box) {
    const std::vector<const SvgShape*> shapes = ShapesOf(image);
    if (shapes.empty()) return false;
    box = {shapes[0]->bounds[0], shapes[0]->bounds[1], shapes[0]->bounds[2], shapes[0]->bounds[3]};
    for (const SvgShape* shape : shapes) {
        box.minX = std::min(box.minX, shape->bounds[0]);
        box.minY = std::min(box.minY, shape->bounds[1]);
        box.maxX = std::max(box.maxX, shape->bounds[2]);
        box.maxY = std::max(box.maxY, shape->bounds[3]);
    }
    return true;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(SvgPathData, ReadsArcFlagsWrittenWithoutSeparators) {
    struct Case {
        const char* d;
        Box bounds;     // of the drawn curve
        float endX, endY;
    };
    // Half circles of radius 5 (or 7) from the origin; the sweep flag picks
    // the side (set: towards negative y, the way angles grow with y down).
    for (const Case& c : std::initializer_list<Case>{
             {"M0 0 a5 5 0 0 0 10 0", {0, 0, 10, 5}, 10, 0},
             {"M0 0 a5 5 0 0010 0", {0, 0, 10, 5}, 10, 0},
             {"M0 0 a5 5 0 0110 0", {0, -5, 10, 0}, 10, 0},
             {"M0 0 a5 5 0 01-10 0", {-10, 0, 0, 5}, -10, 0},
             {"M0 0 a5,5,0,1,1,10,0", {0, -5, 10, 0}, 10, 0},
             {"M0 0 a7 7 0 100 14", {-7, 0, 0, 14}, 0, 14},
             {"M0 0 a7 7 0 1 0 0 14", {-7, 0, 0, 14}, 0, 14},
             {"M0 0 A5 5 0 00.5 0", {0, 0, 0.5f, 0.00625f}, 0.5f, 0}, // the end x may begin with a point
             {"M0 0 a5 5 0 0010 0 5 5 0 0010 0", {0, 0, 20, 5}, 20, 0}, // a second arc, flags packed alike
         }) {
        SCOPED_TRACE(c.d);
        SvgImagePtr image = ParseSvgText(SvgDocument(std::string("<path d=\"") + c.d + "\"/>"));
        ASSERT_TRUE(image && image->shapes && image->shapes->paths);
        const SvgPath& path = *image->shapes->paths;
        ASSERT_GE(path.SegmentCount(), 1);
        EXPECT_NEAR(path.points.back().x, c.endX, 1e-3f);
        EXPECT_NEAR(path.points.back().y, c.endY, 1e-3f);
        EXPECT_NEAR(path.bounds[0], c.bounds.minX, 0.02f);
        EXPECT_NEAR(path.bounds[1], c.bounds.minY, 0.02f);
        EXPECT_NEAR(path.bounds[2], c.bounds.maxX, 0.02f);
        EXPECT_NEAR(path.bounds[3], c.bounds.maxY, 0.02f);
    }
}

TEST(SvgPathData, ReadsAnIconWithPackedArcFlagsWithinItsPage) {
    // A 16 x 16 face drawn inside 1..15, its arcs written "a7 7 0 100 14".
    const std::string text = ReadText(NIMBAR_SOURCE_DIR "/tests/fuzz/corpus/svg/adwaita-face-smirk-symbolic.svg");
    ASSERT_FALSE(text.empty());
    SvgImagePtr image = ParseSvgText(text);
    ASSERT_TRUE(image);
    Box box;
    ASSERT_TRUE(ImageBounds(*image, box));
    EXPECT_NEAR(box.minX, 1.0f, 0.05f);
    EXPECT_NEAR(box.minY, 1.0f, 0.05f);
    EXPECT_NEAR(box.maxX, 15.0f, 0.05f);
    EXPECT_NEAR(box.maxY, 15.0f, 0.05f);
}
