#pragma once
// A PNG file read back for checks of what a program drew: where and how often
// a colour appears.
//
//   const Picture picture = ReadPicture(path);
//   ASSERT_TRUE(picture.image.pixels);
//   EXPECT_GT(picture.Find({28, 38, 43}).count, picture.PixelCount() / 2);
#include "platform/ImageDecoder.h"

#include <array>
#include <string>

struct Picture {
    using Rgb = std::array<int, 3>;

    // The rectangle holding every pixel within `tolerance` levels of a colour, and their count.
    struct Area {
        int count = 0;
        int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    };

    Rgb At(int x, int y) const; // y from the top
    Area Find(const Rgb& colour, int tolerance = 2) const;
    int PixelCount() const { return image.width * image.height; }

    platform::DecodedImage image; // null pixels when the file did not decode
};

Picture ReadPicture(const std::string& path);
