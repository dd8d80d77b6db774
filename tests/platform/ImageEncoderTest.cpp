/*
 * Writes small RGBA pictures as PNG files, decodes them again and compares size and pixels, then
 * checks that unusable sizes and paths are refused. One pixel buffer goes through both row orders,
 * so the expected first row of the decoded picture changes while the input stays the same.
 */
#include "platform/ImageEncoder.h"

#include "support/Picture.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

TEST(ImageEncoder, WritesRowsFromTheTopWhicheverOrderTheyCameIn) {
    // Three pixels wide (rows of 12 bytes), two high: red row over a green one
    // when handed in top down.
    std::vector<uint8_t> pixels;
    for (const std::array<uint8_t, 4> colour : {std::array<uint8_t, 4>{255, 0, 0, 255}, {0, 255, 0, 128}})
        for (int x = 0; x < 3; ++x) pixels.insert(pixels.end(), colour.begin(), colour.end());
    struct Case {
        platform::RowOrder order;
        std::array<uint8_t, 4> top;
    };
    for (const Case& c : std::initializer_list<Case>{{platform::RowOrder_TopDown, {255, 0, 0, 255}},
                                                    {platform::RowOrder_BottomUp, {0, 255, 0, 128}}}) {
        SCOPED_TRACE(c.order);
        const std::string path = TestBinaryDir() + "/ImageEncoder.png";
        // Removes the picture of the previous round, so a write that left no file could not pass
        // by decoding the old one.
        std::remove(path.c_str());
        ASSERT_TRUE(platform::WritePngRgba8(path.c_str(), pixels.data(), 3, 2, c.order));
        const platform::DecodedImage image = ReadPicture(path).image;
        ASSERT_TRUE(image.pixels);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        // Bytes 8 to 11 are the pixel at x = 2 of row 0, since 2 * 4 = 8. The green colour's alpha
        // of 128 must survive the round trip too.
        const std::array<uint8_t, 4> top{image.pixels[8], image.pixels[9], image.pixels[10], image.pixels[11]};
        EXPECT_EQ(top, c.top) << "the last pixel of the first row";
    }
}

TEST(ImageEncoder, RefusesAnEmptyPictureAndAnUnwritablePath) {
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const std::string path = TestBinaryDir() + "/ImageEncoderEmpty.png";
    // The pixel itself is valid in each call, so the refusal must come from the width of 0, the
    // negative height, the null path or the missing folder.
    EXPECT_FALSE(platform::WritePngRgba8(path.c_str(), pixel, 0, 1, platform::RowOrder_TopDown));
    EXPECT_FALSE(platform::WritePngRgba8(path.c_str(), pixel, 1, -1, platform::RowOrder_TopDown));
    EXPECT_FALSE(platform::WritePngRgba8(nullptr, pixel, 1, 1, platform::RowOrder_TopDown));
    EXPECT_FALSE(platform::WritePngRgba8("/nonexistent-folder/x.png", pixel, 1, 1, platform::RowOrder_TopDown));
}
