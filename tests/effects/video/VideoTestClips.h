#pragma once
// Clip states over the test clips, each placed in a cell of a shared atlas,
// for the tests of decode steps and workers (no GL, no file system).
#include "nimbar/effects/video/VideoAtlas.h"
#include "nimbar/effects/video/VideoClipState.h"
#include "platform/BpgClipPattern.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

struct VideoTestAtlas {
    VideoAtlasLayout layout;
    std::vector<uint8_t> pixels;
    std::vector<std::unique_ptr<VideoClipState>> clips;

    VideoTestAtlas(const std::vector<std::string>& files, int cellWidth, int cellHeight)
        : layout(PlanVideoAtlas(static_cast<int>(files.size()), cellWidth, cellHeight, 16384)),
          pixels(layout.byteSize, 0) {
        for (size_t i = 0; i < files.size(); ++i) {
            auto clip = std::make_unique<VideoClipState>();
            std::string error;
            EXPECT_TRUE(clip->Open(bpg_pattern::ReadClip(files[i]), error)) << files[i] << ": " << error;
            EXPECT_TRUE(PlaceInCell(layout, static_cast<int>(i), clip->width, clip->height, clip->cell));
            clip->hasFile = true;
            clip->atlas = pixels.data();
            clips.push_back(std::move(clip));
        }
    }

    // The pixel at (x, y) of clip i's picture, y from its top line.
    std::array<int, 4> Pixel(size_t i, int x, int y) const {
        const VideoClipState& clip = *clips[i];
        const uint8_t* p = pixels.data() + clip.cell.firstRow - static_cast<size_t>(y) * clip.cell.rowStride +
                           static_cast<size_t>(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // Which pattern picture clip i's cell shows at its centre (-1: black or
    // none), matched against the palette.
    int ShownPicture(size_t i) const {
        const VideoClipState& clip = *clips[i];
        const std::array<int, 4> p = Pixel(i, clip.width / 2, clip.height / 2 + 4);
        for (int k = 0; k < 12; ++k) {
            const bpg_pattern::Rgb& c = bpg_pattern::kPalette[k];
            if (std::abs(p[0] - c[0]) <= 12 && std::abs(p[1] - c[1]) <= 12 && std::abs(p[2] - c[2]) <= 12) return k;
        }
        return -1;
    }
};
