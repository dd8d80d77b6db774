#pragma once
// A fixed set of 2-D points from which points are taken one by one, answering
// which point still free lies nearest a query: the one of smallest squared
// distance, the lowest index among equal distances (as a walk over the
// indices in order that keeps a strictly nearer point would find).
//
//   FreePointTree tree(midpoints);
//   int j = tree.Nearest(q);   // -1 once every point is taken
//   tree.Take(j);
//
// A k-d tree whose nodes keep the box of their points and how many of them
// are free; a leaf keeps its free points first, so taken points cost nothing
// later. A query visits nodes nearest box first and stops at the first box
// farther than the best point found. The box distance is computed from the
// same differences as a point's, so it never exceeds the distance of a point
// inside: ties are never cut off.
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

class FreePointTree {
public:
    explicit FreePointTree(std::span<const glm::vec2> points);

    // The nearest free point's index; -1 when none is free.
    int Nearest(const glm::vec2& query) const;
    // Marks the point taken; a taken or unknown index changes nothing.
    void Take(int index);

private:
    struct Node {
        glm::vec2 low{0.0f};
        glm::vec2 high{0.0f};
        int32_t first = 0; // range in `order`
        int32_t last = 0;
        int32_t free = 0;
        int32_t left = -1; // children; -1 for a leaf
        int32_t right = -1;
        int32_t parent = -1;
    };
    struct Best {
        float distance;
        int index;
    };
    struct Pending {
        float distance; // of the node's box
        int32_t node;
    };

    int32_t Build(int32_t first, int32_t last, int32_t parent);
    void SearchLeaf(const Node& leaf, const glm::vec2& query, Best& best) const;
    float BoxDistance(const Node& node, const glm::vec2& query) const;

    std::vector<glm::vec2> points;
    std::vector<int32_t> order;    // point indices, each node's in one range; a leaf's free ones first
    std::vector<int32_t> position; // of each point in `order`
    std::vector<Node> nodes;
    std::vector<int32_t> leafOf;   // the leaf holding each point
    std::vector<uint8_t> taken;
    mutable std::vector<Pending> pending; // a query's nodes to visit, kept between queries
};
