#include "nimbar/vector/vectordisplay/VectorViewHints.h"

#include <algorithm>
#include <cmath>

namespace {

// The farthest a widened corner gets from its point, in thicknesses: a mitre
// at the sharpest corner the line program still mitres (2.83), a dot or a
// zero-length segment (2, in screen units of the viewport's height).
constexpr float kReachInThicknesses = 3.0f;
constexpr float kSlackPixels = 1.0f;

// A point as the expander sees it: screen position (clip xy / w x viewport
// height), and how far its corners may reach from it.
struct ScreenPoint {
    glm::vec2 screen{0.0f};
    float reach = 0.0f;
    bool inDepth = false; // in front of the eye and between the near and far planes
};

ScreenPoint ToScreen(const VectorVertex& point, const VectorQuadInputs& in) {
    ScreenPoint p;
    const glm::vec4 clip = in.mvp * glm::vec4(point.position, 1.0f);
    if (!(clip.w > 0.0f) || !std::isfinite(clip.w)) return p;
    const float thickness =
        std::clamp(2.0f * in.viewport.y * point.thickness * in.thicknessFactor / clip.w, in.thicknessRange.x,
                   in.thicknessRange.y);
    const float stretch = std::max(1.0f, in.viewport.y / in.viewport.x); // a square's half width
    p.screen = glm::vec2(clip) / clip.w * in.viewport.y;
    p.reach = kReachInThicknesses * thickness * stretch + kSlackPixels;
    p.inDepth = std::abs(clip.z) < clip.w * (1.0f - 1e-5f);
    return p;
}

// Whether every corner around `p` lies inside the view (NaN: no).
bool StaysInside(const ScreenPoint& p, float half) {
    const float limit = half - p.reach;
    return p.inDepth && std::abs(p.screen.x) < limit && std::abs(p.screen.y) < limit;
}

// Whether the line program drops the segment a-b as beyond one side of the
// view (it then writes a quad without area at the centre), with a margin.
bool BeyondOneSide(const ScreenPoint& a, const ScreenPoint& b, float half) {
    const float limit = half + std::max(a.reach, b.reach);
    for (int axis = 0; axis < 2; ++axis) {
        if (a.screen[axis] > limit && b.screen[axis] > limit) return true;
        if (a.screen[axis] < -limit && b.screen[axis] < -limit) return true;
    }
    return false;
}

// The screen points of strip vertices, each worked out once while the pieces
// go by in ascending order: a piece's two vertices are the next piece's first
// one and the one before it, and an extra piece repeats its piece's.
class ScreenPoints {
public:
    ScreenPoints(std::span<const VectorVertex> s, const VectorQuadInputs& in) : strips(s), inputs(in) {}

    ScreenPoint At(size_t index) {
        for (const Entry& entry : entries)
            if (entry.key == index + 1) return entry.point;
        // The pieces ascend: the lower index is not asked for again (an empty entry goes first).
        Entry& oldest = entries[0].key < entries[1].key ? entries[0] : entries[1];
        oldest = {index + 1, ToScreen(strips[index], inputs)};
        return oldest.point;
    }

private:
    struct Entry {
        size_t key = 0; // the vertex's index + 1; 0: empty
        ScreenPoint point;
    };
    std::span<const VectorVertex> strips;
    const VectorQuadInputs& inputs;
    Entry entries[2];
};

// Turns the 0/1 flags in `places` into places, inside first; returns how many are inside.
int PlaceFlaggedFirst(std::vector<int32_t>& places) {
    int inside = 0;
    for (const int32_t flag : places) inside += flag;
    int nextInside = 0, nextOther = inside;
    for (int32_t& place : places) place = place ? nextInside++ : nextOther++;
    return inside;
}

} // namespace

bool IsDrawOrderFree(const VectorDepthState& depth, const VectorBlendState& blend) {
    if (depth.write || !blend.enabled) return false;
    return blend.rgbEquation == GL_MAX ||
           ((blend.rgbEquation == GL_FUNC_ADD || blend.rgbEquation == GL_FUNC_REVERSE_SUBTRACT) &&
            blend.destinationFactor == GL_ONE);
}

int PlaceStripPiecesInsideFirst(std::span<const VectorVertex> strips, std::span<const uint32_t> pieces,
                                const VectorQuadInputs& inputs, std::vector<int32_t>& places) {
    places.resize(pieces.size());
    const float half = inputs.viewport.y;
    ScreenPoints screen(strips, inputs);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t first = pieces[i] & ~kStripExtraPiece;
        const ScreenPoint a = screen.At(first + 1), b = screen.At(first + 2);
        places[i] = (StaysInside(a, half) && StaysInside(b, half)) || BeyondOneSide(a, b, half) ? 1 : 0;
    }
    return PlaceFlaggedFirst(places);
}

int PlaceDotsInsideFirst(std::span<const VectorVertex> dots, const VectorQuadInputs& inputs,
                         std::vector<int32_t>& places) {
    places.resize(dots.size());
    for (size_t i = 0; i < dots.size(); ++i) {
        // A dot in the projection plane is widened in that plane: no bound here.
        const bool projected = (dots[i].flags & PTF_PROJECTED_ON_PLAN) != 0;
        places[i] = !projected && StaysInside(ToScreen(dots[i], inputs), inputs.viewport.y) ? 1 : 0;
    }
    return PlaceFlaggedFirst(places);
}
