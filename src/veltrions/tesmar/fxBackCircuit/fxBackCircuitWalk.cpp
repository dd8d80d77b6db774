// How electrons find their way on the path image: the neighbour window, the
// random placement and the step along a track.
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"

#include "platform/RuntimeRandom.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr int64_t kRandRange = int64_t{platform::kRuntimeRandMax} + 1;
constexpr float kMinForward = 0.001f; // the least dot product of a way ahead

// rand() x n / 32768, in 64 bits: 0 .. n - 1 for n > 0.
int RandomBelow(int64_t n) { return static_cast<int>(int64_t{platform::RuntimeRand()} * n / kRandRange); }

// ((v % size) + size) % size: C++'s % keeps the sign of negative cells.
int WrapIndex(int64_t v, int size) { return static_cast<int>(((v % size) + size) % size); }

// The cell of a position coordinate, wrapped into 0 .. size - 1. Positions
// are not wrapped, so the truncation runs in double; no finite number reads cell 0.
int WrapCell(float v, int size) {
    double cell = std::trunc(static_cast<double>(v));
    if (!std::isfinite(cell)) cell = 0.0;
    double wrapped = std::fmod(cell, static_cast<double>(size));
    if (wrapped < 0.0) wrapped += size;
    return std::min(static_cast<int>(wrapped), size - 1);
}

constexpr int kSide = 2 * fxBackCircuit::kRadius + 1; // of the largest window

// The unit vector to each cell of the largest window, rows from -kRadius
// (the centre's is unused).
const std::array<glm::vec2, kSide * kSide>& WindowDirections() {
    static const auto table = [] {
        std::array<glm::vec2, kSide * kSide> t{};
        size_t i = 0;
        for (int dy = -fxBackCircuit::kRadius; dy <= fxBackCircuit::kRadius; ++dy)
            for (int dx = -fxBackCircuit::kRadius; dx <= fxBackCircuit::kRadius; ++dx, ++i)
                if (dx != 0 || dy != 0)
                    t[i] = glm::vec2(static_cast<float>(dx), static_cast<float>(dy)) /
                           std::sqrt(static_cast<float>(dx * dx + dy * dy));
        return t;
    }();
    return table;
}

} // namespace

int fxBackCircuit::FindNeighbours(Neighbours& results, const glm::vec2& position, int radius) const {
    if (!pathImage.IsLoaded()) return 0; // no cells to wrap into
    radius = std::clamp(radius, 0, kRadius);
    const int cx = WrapCell(position.x, pathImage.width), cy = WrapCell(position.y, pathImage.height);
    // The window's wrapped rows and columns, once per axis instead of once per
    // cell: every electron searches every frame.
    std::array<const uint8_t*, kSide> rows{};
    std::array<size_t, kSide> columns{};
    for (int d = -radius; d <= radius; ++d) {
        rows[static_cast<size_t>(d + radius)] = pathImage.At(0, WrapIndex(cy + d, pathImage.height));
        columns[static_cast<size_t>(d + radius)] = static_cast<size_t>(WrapIndex(cx + d, pathImage.width)) * 4;
    }
    const auto& directions = WindowDirections();
    int count = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        const uint8_t* row = rows[static_cast<size_t>(dy + radius)];
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const uint8_t* pixel = row + columns[static_cast<size_t>(dx + radius)];
            if (!CircuitPathImage::IsWalkable(pixel)) continue;
            CircuitNeighbour& n = results[static_cast<size_t>(count++)];
            n.direction = directions[static_cast<size_t>((dy + kRadius) * kSide + dx + kRadius)];
            n.visible = !CircuitPathImage::IsHidden(pixel);
        }
    }
    return count;
}

bool fxBackCircuit::SearchLine(int rx, int ry, bool alongRow, glm::vec2& found) const {
    const int length = alongRow ? pathImage.width : pathImage.height;
    const int start = alongRow ? rx : ry;
    for (int step = 0; step < length; ++step) {
        for (const int i : {start - step, start + step}) {
            if (i < 0 || i >= length) continue;
            const int x = alongRow ? i : rx, y = alongRow ? ry : i;
            if (!CircuitPathImage::IsSpawnCandidate(pathImage.At(x, y))) continue;
            found = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        }
    }
    return false;
}

void fxBackCircuit::RespawnAtPathStart(CircuitElectron& electron) {
    if (pathStarts.empty()) return; // it tries again at its next step
    const CircuitElectron& start = pathStarts[static_cast<size_t>(RandomBelow(static_cast<int64_t>(pathStarts.size())))];
    electron.previousPosition = electron.position = start.position;
    electron.direction = start.direction;
    electron.visible = start.visible;
    // One t for all three, so a bright electron is also the fast, thick one.
    const float t = static_cast<float>(platform::RuntimeRand()) / static_cast<float>(kRandRange);
    electron.color = Color0 + (Color1 - Color0) * t;
    electron.speed = Speed01.x + (Speed01.y - Speed01.x) * t;
    electron.thickness = Thickness01.x + (Thickness01.y - Thickness01.x) * t;
}

void fxBackCircuit::SpawnElectron(CircuitElectron& electron, int radius) {
    if (radius > 0 && pathImage.IsLoaded()) {
        const int rx = RandomBelow(pathImage.width);
        const int ry = RandomBelow(pathImage.height - 1);
        glm::vec2 place, inColumn;
        bool hit = SearchLine(rx, ry, true, place);
        if (SearchLine(rx, ry, false, inColumn)) place = inColumn, hit = true; // the column's wins
        if (hit) {
            electron.position = place;
            Neighbours neighbours;
            const int count = FindNeighbours(neighbours, place, radius);
            if (count > 0) {
                electron.previousPosition = electron.position;
                const CircuitNeighbour& way = neighbours[static_cast<size_t>(RandomBelow(count))];
                electron.direction = way.direction;
                electron.visible = way.visible;
                return;
            }
        }
    }
    RespawnAtPathStart(electron);
}

void fxBackCircuit::UpdateScreenPositions(CircuitElectron& electron) const {
    const float k = zoom * calage;
    const glm::vec2 half(static_cast<float>(pathImage.width / 2), static_cast<float>(pathImage.height / 2));
    const auto place = [&](const glm::vec2& p) {
        return glm::vec2(p.x - half.x + offset.x, half.y - p.y + offset.y) * k;
    };
    electron.previousScreen = place(electron.previousPosition);
    electron.screen = place(electron.position);
}

void fxBackCircuit::StepElectron(CircuitElectron& electron, float dt) {
    Neighbours neighbours;
    const int count = FindNeighbours(neighbours, electron.position, kRadius);
    // The most straight-ahead way; among equals the later in scan order.
    int best = -1;
    float bestDot = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float d = glm::dot(neighbours[static_cast<size_t>(i)].direction, electron.direction);
        if (d >= kMinForward && (best < 0 || d >= bestDot)) best = i, bestDot = d;
    }
    if (best < 0) {
        SpawnElectron(electron, -1); // a dead end: straight to a path start
    } else {
        // Never more than two pixels a frame, so that no track is skipped
        // (a speed that is no number moves that far too).
        const float most = 2.0f / dt;
        const float s = std::max(std::min(most, electron.speed), -most);
        const CircuitNeighbour& way = neighbours[static_cast<size_t>(best)];
        electron.previousPosition = electron.position;
        electron.position += way.direction * s * dt;
        electron.direction = way.direction;
        electron.visible = way.visible;
    }
    if (electron.visible) UpdateScreenPositions(electron);
}
