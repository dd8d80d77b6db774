/*
 * Builds a k-d tree by partitioning an index array in place, so a node is one contiguous range of
 * that array and the points themselves never move. Nearest walks the boxes through a heap and
 * hands leaves to SearchLeaf, while Take moves a point out of the part SearchLeaf scans and lowers
 * the counts Nearest uses to skip empty subtrees. Both rely on order and position staying inverse
 * to each other. Nearest is const but writes the shared pending buffer, so two queries on one tree
 * must not run at the same time.
 */
#include "nimbar/effects/morph/FreePointTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kLeafSize = 8;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A coordinate that is not a number sorts first, so the order stays strict.
float SortKey(float v) { return std::isnan(v) ? -kInfinity : v; }

// Distance along one axis from the query to the range [low, high]; 0 inside.
float AxisGap(float q, float low, float high) {
    // A NaN fails both comparisons and gives 0, so such a box is visited rather than cut off.
    if (q < low) return low - q;
    if (q > high) return q - high;
    return 0.0f;
}

} // namespace

FreePointTree::FreePointTree(std::span<const glm::vec2> points_)
    : points(points_.begin(), points_.end()), position(points_.size(), 0), leafOf(points_.size(), -1),
      taken(points_.size(), 0) {
    order.resize(points.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    if (!order.empty()) {
        // Only a hint: 18 points reserve 5 nodes but make 7, because each half of 9 splits once
        // more.
        nodes.reserve(2 * order.size() / kLeafSize + 1);
        Build(0, static_cast<int32_t>(order.size()), -1);
    }
}

// The range must not be empty, since its first point seeds the box. The constructor skips an empty
// set, and only ranges of more than kLeafSize points are split, so both halves hold some.
int32_t FreePointTree::Build(int32_t first, int32_t last, int32_t parent) {
    const auto id = static_cast<int32_t>(nodes.size());
    // The slot is claimed before the children are built, which gives the root index 0. The node is
    // filled as a local and stored last, because the recursive calls may reallocate the vector and
    // leave a reference dangling.
    nodes.push_back(Node{});
    Node node;
    node.first = first;
    node.last = last;
    node.free = last - first;
    node.parent = parent;
    node.low = node.high = points[static_cast<size_t>(order[static_cast<size_t>(first)])];
    for (int32_t k = first; k < last; ++k) {
        const glm::vec2& p = points[static_cast<size_t>(order[static_cast<size_t>(k)])];
        node.low = glm::min(node.low, p);
        node.high = glm::max(node.high, p);
    }
    if (last - first <= kLeafSize) {
        for (int32_t k = first; k < last; ++k) {
            leafOf[static_cast<size_t>(order[static_cast<size_t>(k)])] = id;
            position[static_cast<size_t>(order[static_cast<size_t>(k)])] = k;
        }
        nodes[static_cast<size_t>(id)] = node;
        return id;
    }
    // Halves along the box's longer side.
    const int axis = node.high.x - node.low.x >= node.high.y - node.low.y ? 0 : 1;
    // Splits by count, not by coordinate: 9 points become 4 and 5. Even coinciding points are
    // divided, so the recursion ends.
    const int32_t middle = first + (last - first) / 2;
    std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + last, [&](int32_t a, int32_t b) {
        const float ka = SortKey(points[static_cast<size_t>(a)][axis]), kb = SortKey(points[static_cast<size_t>(b)][axis]);
        return ka < kb || (ka == kb && a < b);
    });
    node.left = Build(first, middle, id);
    node.right = Build(middle, last, id);
    nodes[static_cast<size_t>(id)] = node;
    return id;
}

float FreePointTree::BoxDistance(const Node& node, const glm::vec2& query) const {
    const float dx = AxisGap(query.x, node.low.x, node.high.x);
    const float dy = AxisGap(query.y, node.low.y, node.high.y);
    return dx * dx + dy * dy;
}

void FreePointTree::SearchLeaf(const Node& leaf, const glm::vec2& query, Best& best) const {
    for (int32_t k = leaf.first; k < leaf.first + leaf.free; ++k) {
        const int32_t index = order[static_cast<size_t>(k)];
        const glm::vec2 d = points[static_cast<size_t>(index)] - query;
        float distance = d.x * d.x + d.y * d.y;
        // An infinite distance still beats the starting best through its lower index, so a free
        // point with a NaN coordinate is returned when nothing nearer exists.
        if (std::isnan(distance)) distance = kInfinity;
        if (distance < best.distance || (distance == best.distance && index < best.index)) best = {distance, index};
    }
}

int FreePointTree::Nearest(const glm::vec2& query) const {
    if (nodes.empty() || nodes[0].free == 0) return -1;
    // Nodes by box distance, nearest first: a min-heap.
    const auto farther = [](const Pending& a, const Pending& b) { return a.distance > b.distance; };
    Best best{kInfinity, INT_MAX};
    pending.assign(1, Pending{BoxDistance(nodes[0], query), 0});
    while (!pending.empty()) {
        std::pop_heap(pending.begin(), pending.end(), farther);
        const Pending next = pending.back();
        pending.pop_back();
        // Every box left is at least this far: none can hold a nearer point, nor an equal one
        // (a box at the best distance is still visited, for a lower index).
        if (next.distance > best.distance) break;
        const Node& node = nodes[static_cast<size_t>(next.node)];
        if (node.left < 0) {
            SearchLeaf(node, query, best);
            continue;
        }
        for (const int32_t child : {node.left, node.right}) {
            const Node& c = nodes[static_cast<size_t>(child)];
            if (c.free == 0) continue;
            const float distance = BoxDistance(c, query);
            if (distance > best.distance) continue;
            pending.push_back({distance, child});
            std::push_heap(pending.begin(), pending.end(), farther);
        }
    }
    return best.index == INT_MAX ? -1 : best.index;
}

void FreePointTree::Take(int index) {
    // A second Take of one point must stop here, or the free counts would drop twice.
    if (index < 0 || static_cast<size_t>(index) >= taken.size() || taken[static_cast<size_t>(index)]) return;
    taken[static_cast<size_t>(index)] = 1;
    // The point leaves its leaf's free range: swapped with the range's last one.
    const int32_t leafId = leafOf[static_cast<size_t>(index)];
    const Node& leaf = nodes[static_cast<size_t>(leafId)];
    const int32_t from = position[static_cast<size_t>(index)];
    // With first 8 and free 5, a point at slot 9 trades places with slot 12, and the free range
    // becomes 8 to 11. If the point is already last, the swap and both position writes change
    // nothing.
    const int32_t to = leaf.first + leaf.free - 1;
    const int32_t other = order[static_cast<size_t>(to)];
    std::swap(order[static_cast<size_t>(from)], order[static_cast<size_t>(to)]);
    position[static_cast<size_t>(index)] = to;
    position[static_cast<size_t>(other)] = from;
    // The leaf and all its ancestors lose one, up to the root, whose parent is -1.
    for (int32_t id = leafId; id >= 0; id = nodes[static_cast<size_t>(id)].parent) --nodes[static_cast<size_t>(id)].free;
}
