#pragma once
// The record of the circuit background's electrons, of the path starts they
// respawn at, and of the path image they walk.
//
// Positions count path-image pixels (x to the right, y downwards) and are not
// wrapped: the image repeats, and every look-up wraps the cell it reads.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

struct CircuitElectron {
    glm::vec2 previousPosition{0.0f};
    glm::vec2 position{0.0f};
    glm::vec2 previousScreen{0.0f}; // screen units, at the last visible step
    glm::vec2 screen{0.0f};
    glm::vec2 direction{0.0f}; // a unit vector in pixel space
    glm::vec3 color{0.0f};
    float speed = 100.0f;     // pixels per second
    float thickness = 0.5f;
    bool visible = true;
};

// A walkable pixel around an electron: the way to it, and whether an electron
// standing there shows.
struct CircuitNeighbour {
    glm::vec2 direction{0.0f};
    bool visible = false;
};

// The colour-coded path image, 8-bit RGBA, row 0 the file's top row. A
// channel is "high" above 154:
//   seed     red and blue high, green not: a source of path starts (magenta)
//   walkable red high: electrons move onto it (red tracks show them)
//   hidden   walkable with blue high: an electron on it is not drawn (white, magenta)
//   spawn    red or blue high: where the random search may place an electron
struct CircuitPathImage {
    static constexpr uint8_t kHigh = 154; // the largest value that is not high

    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width x height x 4

    bool IsLoaded() const { return width > 0 && height > 0; }
    // The pixel at a cell inside the image.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }

    static bool IsHigh(uint8_t channel) { return channel > kHigh; }
    static bool IsSeed(const uint8_t* p) { return IsHigh(p[0]) && !IsHigh(p[1]) && IsHigh(p[2]); }
    static bool IsWalkable(const uint8_t* p) { return IsHigh(p[0]); }
    static bool IsHidden(const uint8_t* p) { return IsWalkable(p) && IsHigh(p[2]); }
    static bool IsSpawnCandidate(const uint8_t* p) { return IsHigh(p[0]) || IsHigh(p[2]); }
};
