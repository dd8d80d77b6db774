#pragma once
// The circuit's neighbour search written the plainest way, for the tests and
// the benchmark to hold fxBackCircuit::FindNeighbours against: each cell of
// the window wrapped on its own, each direction normalised where it is found.
// And a seeded path image of random tracks to search on.
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

inline int ScanNeighbours(const CircuitPathImage& image, fxBackCircuit::Neighbours& results, glm::vec2 position,
                          int radius) {
    if (!image.IsLoaded()) return 0;
    radius = std::clamp(radius, 0, fxBackCircuit::kRadius);
    const auto wrapIndex = [](int64_t v, int size) { return static_cast<int>(((v % size) + size) % size); };
    const auto wrapCell = [](float v, int size) {
        double cell = std::trunc(static_cast<double>(v));
        if (!std::isfinite(cell)) cell = 0.0;
        double wrapped = std::fmod(cell, static_cast<double>(size));
        if (wrapped < 0.0) wrapped += size;
        return std::min(static_cast<int>(wrapped), size - 1);
    };
    const int cx = wrapCell(position.x, image.width), cy = wrapCell(position.y, image.height);
    int count = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const uint8_t* pixel = image.At(wrapIndex(cx + dx, image.width), wrapIndex(cy + dy, image.height));
            if (!CircuitPathImage::IsWalkable(pixel)) continue;
            CircuitNeighbour& n = results[static_cast<size_t>(count++)];
            n.direction = glm::vec2(static_cast<float>(dx), static_cast<float>(dy)) /
                          std::sqrt(static_cast<float>(dx * dx + dy * dy));
            n.visible = !CircuitPathImage::IsHidden(pixel);
        }
    }
    return count;
}

// `width` x `height` RGBA pixels from `seed`: black, red tracks, white
// (hidden) tracks and blue, about a third of them walkable.
inline std::vector<uint8_t> SeededBoard(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int i = 0; i < width * height; ++i) {
        switch (random() % 6) {
        case 0: rgba.insert(rgba.end(), {255, 0, 0, 255}); break;
        case 1: rgba.insert(rgba.end(), {255, 255, 255, 255}); break;
        case 2: rgba.insert(rgba.end(), {0, 0, 255, 255}); break;
        default: rgba.insert(rgba.end(), {0, 0, 0, 255}); break;
        }
    }
    return rgba;
}
