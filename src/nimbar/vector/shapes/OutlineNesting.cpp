#include "nimbar/vector/shapes/OutlineNesting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

struct RingBox {
    glm::dvec2 min{0.0};
    glm::dvec2 max{0.0};

    bool Holds(const RingBox& inner) const {
        return inner.min.x >= min.x && inner.min.y >= min.y && inner.max.x <= max.x && inner.max.y <= max.y;
    }
};

// What the nesting needs of one usable outline.
struct RingInfo {
    size_t ring = 0;
    double area = 0.0; // unsigned, twice the area
    int direction = 0; // +1 counter-clockwise, -1 clockwise
    RingBox box;
    size_t parent = kNone; // position in the area order
    int depth = 0;
    int winding = 0;
};

bool IsUsable(const OutlineRing& ring, double signedArea) {
    if (ring.size() < 3 || signedArea == 0.0 || !std::isfinite(signedArea)) return false;
    return std::all_of(ring.begin(), ring.end(),
                       [](const glm::dvec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

RingBox BoxOf(const OutlineRing& ring) {
    RingBox box{ring.front(), ring.front()};
    for (const glm::dvec2& p : ring) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

// For the crossing count of a ray from p to +x: 1 when the edge from a to b
// crosses it, 0 when p lies on the edge, -1 otherwise.
int EdgeAgainstPoint(const glm::dvec2& a, const glm::dvec2& b, const glm::dvec2& p) {
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross == 0.0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
        p.y <= std::max(a.y, b.y))
        return 0;
    // An edge across the line through p counts when it passes to the right of p.
    return (a.y > p.y) != (b.y > p.y) && (cross > 0.0) == (b.y > a.y) ? 1 : -1;
}

// A long outline's edges sorted into horizontal bands, so a point is tested
// against the edges of its band only. Made for outlines that many others
// are tested against (a coastline around thousands of lakes).
class BandedRing {
public:
    explicit BandedRing(const OutlineRing& ring) : ring(ring) {
        const RingBox box = BoxOf(ring);
        origin = box.min.y;
        bands = std::max<size_t>(1, ring.size() / 4);
        perY = box.max.y > box.min.y ? bands / (box.max.y - box.min.y) : 0.0;
        starts.assign(bands + 1, 0);
        ForEachEdgeBand([&](size_t, size_t band) { ++starts[band + 1]; });
        for (size_t b = 1; b <= bands; ++b) starts[b] += starts[b - 1];
        edges.resize(starts.back());
        std::vector<size_t> filled(starts.begin(), starts.end() - 1);
        ForEachEdgeBand([&](size_t edge, size_t band) { edges[filled[band]++] = edge; });
    }

    int Test(const glm::dvec2& p) const {
        bool inside = false;
        const size_t band = Band(p.y);
        for (size_t k = starts[band]; k < starts[band + 1]; ++k) {
            const size_t i = edges[k];
            const int side = EdgeAgainstPoint(ring[i], ring[(i + 1) % ring.size()], p);
            if (side == 0) return 0;
            if (side > 0) inside = !inside;
        }
        return inside ? 1 : -1;
    }

private:
    size_t Band(double y) const {
        const double band = std::floor((y - origin) * perY);
        return static_cast<size_t>(std::clamp(band, 0.0, static_cast<double>(bands - 1)));
    }

    template <class Visit>
    void ForEachEdgeBand(Visit&& visit) const {
        for (size_t i = 0; i < ring.size(); ++i) {
            const double y0 = ring[i].y, y1 = ring[(i + 1) % ring.size()].y;
            for (size_t b = Band(std::min(y0, y1)); b <= Band(std::max(y0, y1)); ++b) visit(i, b);
        }
    }

    const OutlineRing& ring;
    double origin = 0.0;
    double perY = 0.0;
    size_t bands = 1;
    std::vector<size_t> starts; // per band, and one past the last
    std::vector<size_t> edges;
};

// Point tests against outlines, each outline banded once it has been asked
// often enough for that to pay.
class RingProbes {
public:
    explicit RingProbes(std::span<const OutlineRing> rings) : rings(rings), asked(rings.size(), 0), banded(rings.size()) {}

    int Test(size_t ring, const glm::dvec2& p) {
        if (!banded[ring] && rings[ring].size() >= kBandFrom && ++asked[ring] > kAskedBeforeBanding)
            banded[ring] = std::make_unique<BandedRing>(rings[ring]);
        return banded[ring] ? banded[ring]->Test(p) : PointInRing(rings[ring], p);
    }

private:
    static constexpr size_t kBandFrom = 64;
    static constexpr int kAskedBeforeBanding = 8;

    std::span<const OutlineRing> rings;
    std::vector<int> asked;
    std::vector<std::unique_ptr<BandedRing>> banded;
};

// Whether `inner` lies inside `outer`. A few of its points spread along it
// are tried: the first one off `outer`'s edge decides, so rings that touch
// at a point still nest. A ring lying along the other's edge throughout
// counts as inside: two copies of one outline then cancel under even-odd.
bool RingInside(const OutlineRing& inner, size_t outer, RingProbes& probes) {
    constexpr size_t kTries = 8;
    const size_t step = std::max<size_t>(1, inner.size() / kTries);
    for (size_t k = 0; k < inner.size(); k += step) {
        const int side = probes.Test(outer, inner[k]);
        if (side != 0) return side > 0;
    }
    return true;
}

// Outline boxes in a uniform grid over all of them, about one cell per
// outline, built at once into one table (cell starts, then ids). A box
// spanning many cells goes to a list every lookup reads instead, so nested
// large outlines do not fill every cell.
class BoxGrid {
public:
    explicit BoxGrid(std::span<const RingBox> boxes) {
        RingBox extent = boxes.front();
        for (const RingBox& box : boxes) {
            extent.min = glm::min(extent.min, box.min);
            extent.max = glm::max(extent.max, box.max);
        }
        origin = extent.min;
        side = std::clamp<size_t>(static_cast<size_t>(std::sqrt(static_cast<double>(boxes.size()))), 1, 1024);
        const glm::dvec2 size = extent.max - extent.min;
        scale = glm::dvec2(size.x > 0.0 ? side / size.x : 0.0, size.y > 0.0 ? side / size.y : 0.0);
        starts.assign(side * side + 1, 0);
        for (size_t id = 0; id < boxes.size(); ++id)
            if (CellCount(boxes[id]) > kMaxCells) wide.push_back(id);
        ForEachCell(boxes, [&](size_t, size_t cell) { ++starts[cell + 1]; });
        for (size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
        ids.resize(starts.back());
        std::vector<size_t> filled(starts.begin(), starts.end() - 1);
        ForEachCell(boxes, [&](size_t id, size_t cell) { ids[filled[cell]++] = id; });
    }

    // The ids below `before` whose box may hold the point, highest first,
    // until `visit` returns true. Both lists hold ids in rising order.
    template <class Visit>
    void ForEachBelow(const glm::dvec2& p, size_t before, Visit&& visit) const {
        const size_t cell = Cell(p.y, origin.y, scale.y) * side + Cell(p.x, origin.x, scale.x);
        const auto cellBegin = ids.begin() + static_cast<ptrdiff_t>(starts[cell]);
        auto inCell = std::lower_bound(cellBegin, ids.begin() + static_cast<ptrdiff_t>(starts[cell + 1]), before);
        auto inWide = std::lower_bound(wide.begin(), wide.end(), before);
        while (inCell != cellBegin || inWide != wide.begin()) {
            const bool fromCell = inWide == wide.begin() || (inCell != cellBegin && *(inCell - 1) > *(inWide - 1));
            if (visit(fromCell ? *--inCell : *--inWide)) return;
        }
    }

private:
    static constexpr size_t kMaxCells = 16;

    size_t CellCount(const RingBox& box) const {
        return (Cell(box.max.x, origin.x, scale.x) - Cell(box.min.x, origin.x, scale.x) + 1) *
               (Cell(box.max.y, origin.y, scale.y) - Cell(box.min.y, origin.y, scale.y) + 1);
    }

    // Calls visit(id, cell) for every cell of every box not too wide.
    template <class Visit>
    void ForEachCell(std::span<const RingBox> boxes, Visit&& visit) const {
        for (size_t id = 0; id < boxes.size(); ++id) {
            const RingBox& box = boxes[id];
            if (CellCount(box) > kMaxCells) continue;
            const size_t x0 = Cell(box.min.x, origin.x, scale.x), x1 = Cell(box.max.x, origin.x, scale.x);
            for (size_t y = Cell(box.min.y, origin.y, scale.y); y <= Cell(box.max.y, origin.y, scale.y); ++y)
                for (size_t x = x0; x <= x1; ++x) visit(id, y * side + x);
        }
    }

    size_t Cell(double v, double start, double perUnit) const {
        const double cell = std::floor((v - start) * perUnit);
        return static_cast<size_t>(std::clamp(cell, 0.0, static_cast<double>(side - 1)));
    }

    glm::dvec2 origin{0.0};
    glm::dvec2 scale{0.0};
    size_t side = 1;
    std::vector<size_t> starts; // per cell, and one past the last
    std::vector<size_t> ids;
    std::vector<size_t> wide;
};

// The usable outlines in order of falling area, the later outline first
// among equals.
std::vector<RingInfo> SortByArea(std::span<const OutlineRing> rings) {
    std::vector<RingInfo> infos;
    infos.reserve(rings.size());
    for (size_t k = 0; k < rings.size(); ++k) {
        const double area = RingSignedArea(rings[k]);
        if (!IsUsable(rings[k], area)) continue;
        infos.push_back({k, std::abs(area), area > 0.0 ? 1 : -1, BoxOf(rings[k])});
    }
    std::sort(infos.begin(), infos.end(), [](const RingInfo& a, const RingInfo& b) {
        return a.area > b.area || (a.area == b.area && a.ring > b.ring);
    });
    return infos;
}

// Gives each outline the smallest larger outline that holds it, its depth
// and its winding number.
void Nest(std::span<const OutlineRing> rings, std::vector<RingInfo>& infos) {
    if (infos.empty()) return;
    std::vector<RingBox> boxes;
    boxes.reserve(infos.size());
    for (const RingInfo& info : infos) boxes.push_back(info.box);
    const BoxGrid grid(boxes);
    RingProbes probes(rings);
    for (size_t pos = 0; pos < infos.size(); ++pos) {
        RingInfo& info = infos[pos];
        const OutlineRing& ring = rings[info.ring];
        // Only a larger outline, one earlier in the order, can hold this
        // one; the smallest holder, the latest, is the one directly around.
        grid.ForEachBelow(ring.front(), pos, [&](size_t id) {
            if (!infos[id].box.Holds(info.box) || !RingInside(ring, infos[id].ring, probes)) return false;
            info.parent = id;
            info.depth = infos[id].depth + 1;
            info.winding = infos[id].winding;
            return true;
        });
        info.winding += info.direction;
    }
}

bool IsFilled(const RingInfo& info, OutlineFillRule rule) {
    return rule == OutlineFillRule_EvenOdd ? info.depth % 2 == 0 : info.winding != 0;
}

} // namespace

double RingSignedArea(const OutlineRing& ring) {
    double sum = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
    return sum;
}

int PointInRing(const OutlineRing& ring, const glm::dvec2& p) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const int side = EdgeAgainstPoint(ring[j], ring[i], p);
        if (side == 0) return 0;
        if (side > 0) inside = !inside;
    }
    return inside ? 1 : -1;
}

std::vector<OutlineFace> FindFilledFaces(std::span<const OutlineRing> rings, OutlineFillRule rule) {
    std::vector<RingInfo> infos = SortByArea(rings);
    Nest(rings, infos);
    std::vector<size_t> faceOf(infos.size(), kNone);
    std::vector<OutlineFace> faces;
    faces.reserve(infos.size());
    for (size_t pos = 0; pos < infos.size(); ++pos) {
        const RingInfo& info = infos[pos];
        if (info.parent != kNone && faceOf[info.parent] != kNone)
            faces[faceOf[info.parent]].holes.push_back(info.ring);
        if (!IsFilled(info, rule)) continue;
        faceOf[pos] = faces.size();
        faces.push_back({info.ring, {}});
    }
    return faces;
}
