/*
 * Checks the morph between two edge outlines, and the search for the nearest free point, in two
 * ways: small hand-built outlines with known results, and seeded random ones against a slow
 * reference pairing written out here. Both sides of a morph are filled first, by a loader or a
 * helper; pairing then evens out the edge counts by halving and gives one row to each source edge;
 * drawing blends the paired ends by a ratio. That order matters, because the rows hold indices
 * into the outlines as pairing leaves them. The tests share no fixture.
 */
#include "nimbar/effects/morph/EdgeMorph.h"

#include "nimbar/effects/morph/FreePointTree.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "sequence/SequenceTestEffects.h"
#include "support/NearChecks.h"
#include "support/NonFinite.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace {

// An outline as plain lists: what the reference below works on.
struct PlainOutline {
    std::vector<glm::vec2> points;
    std::vector<std::array<int, 2>> edges;
};

// Indices go into EdgeRecord as floats, which hold whole numbers exactly up to 2^24, far above the
// outlines built here. The counts are fields apart from the vectors and have to be set with them,
// because Plain, for one, reads by count.
void Fill(nanoSVG2Edge& outline, const PlainOutline& plain) {
    outline.Clear();
    for (const glm::vec2& p : plain.points) outline.points.push_back(EdgePoint{p.x, p.y, 0});
    for (const auto& e : plain.edges)
        outline.edges.push_back(EdgeRecord{static_cast<float>(e[0]), static_cast<float>(e[1]), 0.0f});
    outline.pointCount = static_cast<int>(outline.points.size());
    outline.edgeCount = static_cast<int>(outline.edges.size());
}

PlainOutline Plain(const nanoSVG2Edge& outline) {
    PlainOutline plain;
    for (int i = 0; i < outline.pointCount; ++i) plain.points.push_back({outline.points[i].x, outline.points[i].y});
    for (int i = 0; i < outline.edgeCount; ++i)
        plain.edges.push_back({static_cast<int>(outline.edges[i].start), static_cast<int>(outline.edges[i].end)});
    return plain;
}

// Edges that each own their two points.
PlainOutline Segments(std::initializer_list<std::array<glm::vec2, 2>> segments) {
    PlainOutline plain;
    for (const auto& s : segments) {
        // Taken before the two pushes, so it is the index of s[0]; the second segment gets {2, 3}.
        // Edges that meet share a position but no index.
        const int n = static_cast<int>(plain.points.size());
        plain.points.push_back(s[0]);
        plain.points.push_back(s[1]);
        plain.edges.push_back({n, n + 1});
    }
    return plain;
}

// ---------------------------------------------------------------------------
// The reference: the pairing walked step by step as plainly as it reads.

glm::vec2 PlainCentroid(const PlainOutline& o) {
    // No points give the origin instead of a division by zero. Each stored point counts once, so a
    // joint stored twice weighs double. The sums run in double and are rounded to float once,
    // which matters because the results are later compared exactly.
    if (o.points.empty()) return {0.0f, 0.0f};
    double x = 0.0, y = 0.0;
    for (const glm::vec2& p : o.points) x += p.x, y += p.y;
    return {static_cast<float>(x / o.points.size()), static_cast<float>(y / o.points.size())};
}

void PlainTranslate(PlainOutline& o, glm::vec2 offset) {
    for (glm::vec2& p : o.points) p.x += offset.x, p.y += offset.y;
}

// Halves the longest edge, count times over, taking the first among equals. The midpoint is
// appended, so point indices stay valid, while the second half is inserted behind the first, so
// later edge indices move up by one. With count above 0 there must be at least one edge.
void PlainSplit(PlainOutline& o, int count) {
    std::vector<float> lengths;
    for (const auto& e : o.edges) {
        const float dx = o.points[e[1]].x - o.points[e[0]].x, dy = o.points[e[1]].y - o.points[e[0]].y;
        lengths.push_back(dx * dx + dy * dy);
    }
    for (int k = 0; k < count; ++k) {
        size_t c = 0;
        for (size_t i = 1; i < lengths.size(); ++i)
            if (lengths[i] > lengths[c]) c = i;
        const int a = o.edges[c][0], b = o.edges[c][1];
        const int m = static_cast<int>(o.points.size());
        o.points.push_back({(o.points[a].x + o.points[b].x) * 0.5f, (o.points[a].y + o.points[b].y) * 0.5f});
        o.edges[c] = {a, m};
        o.edges.insert(o.edges.begin() + static_cast<ptrdiff_t>(c) + 1, {m, b});
        // Half the length is a quarter of its square: 16 becomes 4 and 4. Both halves take the
        // derived value rather than one measured from rounded midpoints, so they stay exactly
        // equal and the tie goes to the first.
        lengths[c] *= 0.25f;
        lengths.insert(lengths.begin() + static_cast<ptrdiff_t>(c) + 1, lengths[c]);
    }
}

glm::vec2 PlainMidpoint(const PlainOutline& o, int edge) {
    const glm::vec2 a = o.points[o.edges[edge][0]], b = o.points[o.edges[edge][1]];
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}

// Position decides, not index, so two copies of one joint count as the same point; the tolerance
// is per axis.
bool Coincide(glm::vec2 a, glm::vec2 b) { return std::abs(a.x - b.x) <= 1e-6f && std::abs(a.y - b.y) <= 1e-6f; }

bool PlainJoined(const PlainOutline& o, int a, int c) {
    for (int i : o.edges[a])
        for (int j : o.edges[c])
            if (Coincide(o.points[i], o.points[j])) return true;
    return false;
}

// Returns one row per source edge, indexed by that edge. The outlines are changed in place: the
// one with fewer edges keeps its added midpoints, so callers can compare them afterwards too.
// Either both sides have edges or neither has, since an empty one cannot be split.
std::vector<EdgePair> PlainPair(PlainOutline& source, PlainOutline& destination) {
    const int n = static_cast<int>(std::max(source.edges.size(), destination.edges.size()));
    const glm::vec2 cs = PlainCentroid(source), cd = PlainCentroid(destination);
    // Both centroids go to the origin, so that nearness compares shape and not placement.
    PlainTranslate(source, -cs);
    PlainTranslate(destination, -cd);
    if (static_cast<int>(source.edges.size()) < n) PlainSplit(source, n - static_cast<int>(source.edges.size()));
    else if (static_cast<int>(destination.edges.size()) < n)
        PlainSplit(destination, n - static_cast<int>(destination.edges.size()));

    struct Record {
        glm::vec2 midpoint;
        float distance;
        int edge;
    };
    std::vector<Record> records;
    for (int i = 0; i < n; ++i) {
        const glm::vec2 m = PlainMidpoint(source, i);
        records.push_back({m, m.x * m.x + m.y * m.y, i});
    }
    // A bubble sort from the farthest midpoint to the nearest, so outer edges choose their
    // partners first. Only a strictly smaller distance moves back, so equal ones keep edge order:
    // distances 1, 4, 4 end as edges 1, 2, 0.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < records.size(); ++i)
            if (records[i].distance < records[i + 1].distance) std::swap(records[i], records[i + 1]), swapped = true;
    }
    std::vector<EdgePair> table(static_cast<size_t>(n));
    std::vector<bool> sourcePaired(static_cast<size_t>(n)), destinationPaired(static_cast<size_t>(n));
    // Tries to pair source edge c with destination edge d, coming from the pair a and b. It
    // refuses an index outside 0 to n - 1, an edge already taken, and a step whose edges do not
    // touch on both sides. With a equal to c it is a seed and needs no neighbour.
    auto tryPair = [&](int a, int b, int c, int d) {
        for (int v : {a, b, c, d})
            if (v < 0 || v >= n) return false;
        if (sourcePaired[c] || destinationPaired[d]) return false;
        if (a != c && !(PlainJoined(source, a, c) && PlainJoined(destination, b, d))) return false;
        const int f = source.edges[c][0], g = source.edges[c][1];
        int h = destination.edges[d][0], l = destination.edges[d][1];
        const glm::vec2 u = source.points[g] - source.points[f], v = destination.points[l] - destination.points[h];
        // A negative dot product means the edges run against each other, so the destination ends
        // change places and the drawn segment does not flip over while morphing. At 0, across or
        // without length, the order stays.
        if (u.x * v.x + u.y * v.y < 0.0f) std::swap(h, l);
        table[c] = {f, h, g, l};
        sourcePaired[c] = destinationPaired[d] = true;
        return true;
    };
    for (const Record& r : records) {
        int j = -1;
        float best = 0.0f;
        for (int k = 0; k < n; ++k) {
            if (destinationPaired[k]) continue;
            const glm::vec2 m = PlainMidpoint(destination, k);
            const float dx = m.x - r.midpoint.x, dy = m.y - r.midpoint.y;
            const float d = dx * dx + dy * dy;
            // The strict comparison keeps the lowest index among equal distances, the same rule
            // FreePointTree is tested for below.
            if (j < 0 || d < best) j = k, best = d;
        }
        const int i = r.edge;
        // This also covers j = -1: edges are marked in pairs, so the destination runs out only
        // when the last source edge is taken too.
        if (sourcePaired[i]) continue;
        tryPair(i, j, i, j);
        // From the seed the pairing grows along both edge lists in four combinations of direction.
        // For seed 3 and 7, {1, -1} tries 4 with 6, then 5 with 5, and goes on until tryPair
        // refuses. The work happens in the loop condition, and each success uses up an edge, so it
        // ends.
        for (const auto& [ds, dd] : {std::pair{1, 1}, {1, -1}, {-1, -1}, {-1, 1}})
            for (int k = 1; tryPair(i + ds * (k - 1), j + dd * (k - 1), i + ds * k, j + dd * k); ++k) {
            }
    }
    // Subtracting and adding back a float can leave a rounding trace, so the reference takes both
    // steps before its points are compared exactly with the morph's.
    PlainTranslate(source, cs);
    PlainTranslate(destination, cd);
    return table;
}

// ---------------------------------------------------------------------------
// Generated outlines on a coarse grid: runs of joined edges (sharing points,
// or each edge with its own copies of the joints) and loose edges.

PlainOutline Generate(std::mt19937& random, int edgeCount, int grid) {
    // The small range makes equal points and equal distances common, which puts the tie rules to
    // work; a grid of 0 puts each point at the origin.
    std::uniform_int_distribution<int> coordinate(-grid, grid);
    auto point = [&] { return glm::vec2(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random))); };
    PlainOutline o;
    while (static_cast<int>(o.edges.size()) < edgeCount) {
        const int left = edgeCount - static_cast<int>(o.edges.size());
        const int run = std::min(left, std::uniform_int_distribution<int>(1, 12)(random));
        // Kind 0 shares joints by index, kind 1 gives each edge its own copy of the joint, and
        // kind 2 draws a new start for each edge.
        const int kind = std::uniform_int_distribution<int>(0, 2)(random);
        glm::vec2 previous = point();
        if (kind == 0) o.points.push_back(previous); // shared joints
        for (int k = 0; k < run; ++k) {
            const glm::vec2 next = point();
            const int n = static_cast<int>(o.points.size());
            if (kind == 0) {
                o.points.push_back(next);
                o.edges.push_back({n - 1, n});
            } else {
                o.points.push_back(kind == 2 ? point() : previous);
                o.points.push_back(next);
                o.edges.push_back({n, n + 1});
            }
            previous = next;
        }
    }
    return o;
}

// The strips of a display as segments: the points after each start marker and before each end marker.
std::vector<std::array<glm::vec3, 2>> DrawnSegments(const VectorDisplay& display) {
    std::vector<std::array<glm::vec3, 2>> segments;
    const auto& strips = display.drawList.strips;
    // A segment takes four strip items: marker, start, end and marker. Eight items therefore give
    // the points at 1 and 2 and at 5 and 6.
    for (int i = 0; i + 3 < strips.count; i += 4) segments.push_back({strips.items[i + 1].position, strips.items[i + 2].position});
    return segments;
}

// A morph of one source edge and one destination edge, loaded as scene outlines are.
void LoadOneEdgeEach(EdgeMorph& morph, std::array<glm::vec2, 2> from, std::array<glm::vec2, 2> to) {
    Fill(morph.source, Segments({from}));
    Fill(morph.destination, Segments({to}));
    // Fill writes points and edges only, so the scales are set by hand: kSvgScale, with y turned
    // over, stands for size 1. Draw with a default placement then returns the points as given.
    morph.sourceScale = morph.destinationScale = {EdgeMorph::kSvgScale, -EdgeMorph::kSvgScale};
    morph.Pair();
}

class ScenePiece : public FxClass<ScenePiece, fxBase> {
public:
    static constexpr const char* kClassName = "ScenePiece";
    using FxClass::FxClass;
    SceneNode root;
};

} // namespace

TEST(EdgeMorph, HalvesTheLongestEdgeThenTheFirstOfTheLongestHalves) {
    EdgeMorph morph;
    // Lengths 2, 4 and 2: the middle edge is halved, then four edges of 2 are
    // left and the first of them is halved.
    Fill(morph.source, Segments({{glm::vec2(0, 0), glm::vec2(2, 0)}, {glm::vec2(2, 0), glm::vec2(2, 4)},
                                 {glm::vec2(2, 4), glm::vec2(0, 4)}}));
    Fill(morph.destination, Segments({{glm::vec2(0, 0), glm::vec2(1, 0)}, {glm::vec2(1, 0), glm::vec2(2, 0)},
                                      {glm::vec2(2, 0), glm::vec2(3, 0)}, {glm::vec2(3, 0), glm::vec2(4, 0)},
                                      {glm::vec2(4, 0), glm::vec2(5, 0)}}));
    morph.Pair();
    ASSERT_EQ(morph.N, 5);
    ASSERT_EQ(morph.source.edgeCount, 5);
    ASSERT_EQ(morph.source.pointCount, 8) << "two midpoints appended";
    // The first halving turns {2, 3} into {2, 6} and {6, 3}; the second turns {0, 1} into {0, 7}
    // and {7, 1}, which moves the others up by one.
    const std::array<std::array<float, 2>, 5> edges = {{{0, 7}, {7, 1}, {2, 6}, {6, 3}, {4, 5}}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(morph.source.edges[i].start, edges[i][0]);
        EXPECT_EQ(morph.source.edges[i].end, edges[i][1]);
    }
    ExpectNear({morph.source.points[6].x, morph.source.points[6].y}, {2, 2});
    ExpectNear({morph.source.points[7].x, morph.source.points[7].y}, {1, 0});
    EXPECT_EQ(morph.destination.edgeCount, 5) << "the larger side is not split";
    EXPECT_EQ(morph.pairs.size(), 5u);
}

TEST(EdgeMorph, StoresADestinationEdgeRunningAgainstItsSourceSwapped) {
    struct Case {
        const char* what;
        std::array<glm::vec2, 2> destination;
        EdgePair row;
    };
    // Source direction (10, 0) against (-10, 0) gives -100, so the row is swapped; against (0, 10)
    // it gives 0 and the row stays.
    for (const Case& c : std::initializer_list<Case>{{"the same way", {glm::vec2(0, 5), glm::vec2(10, 5)}, {0, 0, 1, 1}},
                                                     {"against it", {glm::vec2(10, 5), glm::vec2(0, 5)}, {0, 1, 1, 0}},
                                                     {"across it", {glm::vec2(5, 0), glm::vec2(5, 10)}, {0, 0, 1, 1}}}) {
        SCOPED_TRACE(c.what);
        EdgeMorph morph;
        LoadOneEdgeEach(morph, {glm::vec2(0, 0), glm::vec2(10, 0)}, c.destination);
        ASSERT_EQ(morph.pairs.size(), 1u);
        EXPECT_EQ(morph.pairs[0], c.row);
    }
}

TEST(EdgeMorph, SceneOutlinesJoinEachPolylinesPointsThroughTheNodesTransform) {
    SceneNode root;
    VectorShape& loose = *root.AddShape();
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0)}) loose.AddPoint(p);
    SceneNode& child = *root.AddChild();
    rvTransform moved;
    moved.matrix = glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0));
    child.CopyTransform(&moved, false);
    VectorShape& line = *child.AddShape();
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 1, 0), glm::vec3(0, 1, 0)}) line.AddPoint(p);
    child.AddShape()->AddPoint({5, 5, 0}); // one point: no edge

    nanoSVG2Edge outline;
    EdgeMorph::CollectSceneEdges(outline, &root);
    // The child first, moved; its polyline's three edges share their joints.
    ASSERT_EQ(outline.pointCount, 7);
    ASSERT_EQ(outline.edgeCount, 4);
    // The lone point still takes index 4, moved to (15, 25), so the root's own line starts at 5.
    const std::vector<glm::vec2> points = {{10, 20}, {11, 20}, {11, 21}, {10, 21}, {15, 25}, {0, 0}, {1, 0}};
    for (int i = 0; i < 7; ++i) ExpectNear({outline.points[i].x, outline.points[i].y}, points[i]);
    const std::array<std::array<float, 2>, 4> edges = {{{0, 1}, {1, 2}, {2, 3}, {5, 6}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline.edges[i].start, edges[i][0]);
        EXPECT_EQ(outline.edges[i].end, edges[i][1]);
    }

    // Two polylines make two runs: a pairing grows along each but never across.
    EdgeMorph morph;
    EdgeMorph::CollectSceneEdges(morph.source, &root);
    EdgeMorph::CollectSceneEdges(morph.destination, &root);
    morph.Pair();
    // Both sides are the same outline, so each edge is paired with itself and its row repeats its
    // own start and end.
    for (int c = 0; c < morph.N; ++c)
        EXPECT_EQ(morph.pairs[c], (EdgePair{static_cast<int>(edges[c][0]), static_cast<int>(edges[c][0]),
                                            static_cast<int>(edges[c][1]), static_cast<int>(edges[c][1])}));
}

TEST(EdgeMorph, LoadsAnEffectsSceneAtTheEndOfItsItemAndFailsWithoutEdges) {
    const ScopedTickRate rate(60.0f);
    EdgeMorph morph;
    EXPECT_FALSE(morph.LoadFromScene(EdgeMorphSide_Source, nullptr));

    ScenePiece piece(ScenePiece::DeclareAttributes());
    ItemSpan span{0, 59};
    piece.item = &span;
    // Filled beforehand, so that an edge count of 0 shows the failed load emptied the side.
    Fill(morph.source, Segments({{glm::vec2(0, 0), glm::vec2(1, 0)}}));
    EXPECT_FALSE(morph.LoadFromScene(EdgeMorphSide_Source, &piece)) << "no scene";
    EXPECT_EQ(morph.source.edgeCount, 0) << "the side is cleared";
    piece.sceneRoot = &piece.root;
    piece.root.AddShape()->AddPoint({1, 2, 0});
    EXPECT_FALSE(morph.LoadFromScene(EdgeMorphSide_Source, &piece)) << "a point and no edge";
    piece.root.shapes[0]->AddPoint({3, 4, 0});
    ASSERT_TRUE(morph.LoadFromScene(EdgeMorphSide_Destination, &piece));
    EXPECT_EQ(morph.destination.edgeCount, 1);
    EXPECT_EQ(morph.destinationPosition, glm::vec2(0, 0));
    EXPECT_EQ(morph.destinationScale, glm::vec2(0.1f, -0.1f));
    EXPECT_EQ(piece.localTime, 0.0f) << "the effect's clock is back where it was";
}

TEST(EdgeMorph, LoadsAnSvgOutlineCentredScaledAndMoved) {
    nanoSVG2Edge plain;
    ASSERT_EQ(plain.Open("svg/morph/square.svg"), 0);
    ASSERT_GT(plain.edgeCount, 0);
    const glm::vec2 g = EdgeMorph::Centroid(plain);
    struct Case {
        bool centre;
        float size;
        glm::vec2 scale; // as stored
    };
    // The stored scale is 0.1 x size with y turned over, so size 2 gives (0.2, -0.2). A size that
    // is 0 or not finite is stored as 1, so the outline does not collapse at load.
    for (const Case& c : std::initializer_list<Case>{{true, 2.0f, {0.2f, -0.2f}},
                                                     {false, 1.0f, {0.1f, -0.1f}},
                                                     {true, 0.0f, {0.1f, -0.1f}}, // a size of 0 loads as 1
                                                     {true, kNaN, {0.1f, -0.1f}},
                                                     {true, kInf, {0.1f, -0.1f}}}) {
        SCOPED_TRACE(testing::Message() << c.centre << " " << c.size);
        EdgeMorph morph;
        const glm::vec2 position(3, -4);
        ASSERT_TRUE(morph.LoadFromSvg(EdgeMorphSide_Source, "svg/morph/square.svg", position, c.size, c.centre));
        EXPECT_EQ(morph.sourcePosition, position);
        EXPECT_EQ(morph.sourceScale, c.scale);
        ASSERT_EQ(morph.source.pointCount, plain.pointCount);
        ASSERT_EQ(morph.source.edgeCount, plain.edgeCount);
        const glm::vec2 shift = c.centre ? g : glm::vec2(0.0f);
        for (int i = 0; i < plain.pointCount; ++i) {
            const glm::vec2 p(plain.points[i].x, plain.points[i].y);
            // With centring, a point whose file coordinates are 10 above the centroid's on both
            // axes lands, at size 2 and position (3, -4), on (10 x 0.2 + 3, 10 x -0.2 - 4) = (5,
            // -6).
            ExpectNear({morph.source.points[i].x, morph.source.points[i].y}, (p - shift) * c.scale + position);
        }
    }
    EdgeMorph morph;
    EXPECT_FALSE(morph.LoadFromSvg(EdgeMorphSide_Destination, "svg/morph/missing.svg", {0, 0}, 1.0f, true));
    EXPECT_EQ(morph.destination.edgeCount, 0);
}

TEST(EdgeMorph, DrawsOneSegmentPerRowFromSourceToDestinationAtTheClampedRatio) {
    EdgeMorph morph;
    LoadOneEdgeEach(morph, {glm::vec2(0, 0), glm::vec2(10, 0)}, {glm::vec2(0, 10), glm::vec2(10, 10)});
    struct Case {
        float ratio;
        float y;
    };
    // y is 10 x ratio, so 0.5 gives 5. Ratios below 0 and above 1 are held at the ends, and NaN
    // counts as 0.
    for (const Case& c : std::initializer_list<Case>{{-1, 0}, {0, 0}, {0.5f, 5}, {1, 10}, {2, 10}, {kNaN, 0}}) {
        SCOPED_TRACE(c.ratio);
        VectorDisplay display;
        morph.Draw(display, c.ratio, {}, {});
        const auto segments = DrawnSegments(display);
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0][0], glm::vec3(0, c.y, 0));
        EXPECT_EQ(segments[0][1], glm::vec3(10, c.y, 0));
    }
}

TEST(EdgeMorph, DrawsEachSideScaledTurnedAndMovedByItsChangeSinceTheLoad) {
    EdgeMorph morph;
    LoadOneEdgeEach(morph, {glm::vec2(1, 0), glm::vec2(2, 0)}, {glm::vec2(1, 0), glm::vec2(2, 0)});
    struct Case {
        const char* what;
        EdgeMorphPlacement placement;
        glm::vec2 start, end;
    };
    // The sides stand at position 0 and size 1, so each placement is itself the change. Moving by
    // (5, 6) takes (1, 0) to (6, 6), and 90 degrees take it to (0, 1), counterclockwise. One
    // component that is no number drops the whole position: {NaN, 6} does not move y either.
    for (const Case& c : std::initializer_list<Case>{
             {"as loaded", {}, {1, 0}, {2, 0}},
             {"twice the size", {{0, 0}, 2.0f, 0.0f}, {2, 0}, {4, 0}},
             {"moved", {{5, 6}, 1.0f, 0.0f}, {6, 6}, {7, 6}},
             {"a quarter turn", {{0, 0}, 1.0f, 90.0f}, {0, 1}, {0, 2}},
             {"size 0 draws every point at the position", {{5, 6}, 0.0f, 0.0f}, {5, 6}, {5, 6}},
             {"a size that is no number draws as 1", {{0, 0}, kNaN, 0.0f}, {1, 0}, {2, 0}},
             {"a turn that is no number draws unturned", {{0, 0}, 1.0f, kInf}, {1, 0}, {2, 0}},
             {"a position that is no number draws unmoved", {{kNaN, 6}, 1.0f, 0.0f}, {1, 0}, {2, 0}}}) {
        SCOPED_TRACE(c.what);
        VectorDisplay display;
        // At ratio 0 the source alone decides, so the destination's placement can stay at its
        // default.
        morph.Draw(display, 0.0f, c.placement, {});
        const auto segments = DrawnSegments(display);
        ASSERT_EQ(segments.size(), 1u);
        ExpectNear(glm::vec2(segments[0][0]), c.start);
        ExpectNear(glm::vec2(segments[0][1]), c.end);
    }
}

TEST(EdgeMorph, AnSvgOutlineLoadedAtSizeZeroDrawsFiniteAndAtTheCurrentSize) {
    EdgeMorph morph;
    // Size 0 is stored as size 1, which keeps the points apart. Had they been scaled by 0, drawing
    // at size 1 could not bring the shape back.
    ASSERT_TRUE(morph.LoadFromSvg(EdgeMorphSide_Source, "svg/morph/square.svg", {0, 0}, 0.0f, true));
    ASSERT_TRUE(morph.LoadFromSvg(EdgeMorphSide_Destination, "svg/morph/square.svg", {0, 0}, 1.0f, true));
    morph.Pair();
    ASSERT_GT(morph.N, 0);
    VectorDisplay atZero, atOne;
    morph.Draw(atZero, 0.0f, {{0, 0}, 0.0f, 0.0f}, {});
    morph.Draw(atOne, 0.0f, {{0, 0}, 1.0f, 0.0f}, {});
    const auto collapsed = DrawnSegments(atZero);
    const auto whole = DrawnSegments(atOne);
    ASSERT_EQ(collapsed.size(), whole.size());
    // The widest x reached at size 1; without it a morph drawn as a point at both sizes would
    // pass.
    float extent = 0.0f;
    for (size_t i = 0; i < whole.size(); ++i) {
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(collapsed[i][k], glm::vec3(0.0f)) << "size 0 draws the outline as a point";
            EXPECT_TRUE(std::isfinite(whole[i][k].x) && std::isfinite(whole[i][k].y));
            extent = std::max(extent, std::abs(whole[i][k].x));
        }
    }
    EXPECT_GT(extent, 1.0f) << "the outline kept its shape at load";
}

TEST(EdgeMorph, TheSameFileOnBothSidesDrawsTheSameStripsAtEveryRatio) {
    EdgeMorph morph;
    const char* file = "svg/LumenArchive/Machinery_Of_Time.svg";
    ASSERT_TRUE(morph.LoadFromSvg(EdgeMorphSide_Source, file, {0, 0}, 1.0f, true));
    ASSERT_TRUE(morph.LoadFromSvg(EdgeMorphSide_Destination, file, {0, 0}, 1.0f, true));
    morph.Pair();
    ASSERT_GT(morph.N, 100);
    for (int c = 0; c < morph.N; ++c) {
        const EdgePair& row = morph.pairs[c];
        // An edge meets its own copy at distance 0 and running the same way, so no row is swapped
        // and both columns match.
        ASSERT_EQ(row.sourceStart, row.destinationStart) << c;
        ASSERT_EQ(row.sourceEnd, row.destinationEnd) << c;
    }
    VectorDisplay first;
    morph.Draw(first, 0.0f, {}, {});
    // Each row blends a point with its equal, so the ratio drops out and the positions can be
    // compared exactly.
    for (const float ratio : {0.5f, 1.0f}) {
        VectorDisplay other;
        morph.Draw(other, ratio, {}, {});
        ASSERT_EQ(other.drawList.strips.count, first.drawList.strips.count);
        for (int i = 0; i < first.drawList.strips.count; ++i)
            ASSERT_EQ(other.drawList.strips.items[i].position, first.drawList.strips.items[i].position) << ratio << " " << i;
    }
}

TEST(EdgeMorph, GeneratedOutlinesFillEveryRowAsThePlainWalkDoes) {
    std::mt19937 random(39);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Every 40th pair lies on a single point: no edge has a length.
        const int grid = round % 40 == 7 ? 0 : std::uniform_int_distribution<int>(1, 4)(random);
        // The edge counts are drawn apart, 3 to 400 for each side, so usually one side has to be
        // split, often many times.
        PlainOutline source = Generate(random, std::uniform_int_distribution<int>(3, 400)(random), grid);
        PlainOutline destination = Generate(random, std::uniform_int_distribution<int>(3, 400)(random), grid);
        EdgeMorph morph;
        // Fill has to copy the outlines before PlainPair changes them in place; afterwards they
        // hold the split outlines that the last checks expect.
        Fill(morph.source, source);
        Fill(morph.destination, destination);
        morph.Pair();
        const std::vector<EdgePair> expected = PlainPair(source, destination);

        ASSERT_EQ(morph.N, static_cast<int>(expected.size()));
        ASSERT_EQ(morph.source.edgeCount, morph.N);
        ASSERT_EQ(morph.destination.edgeCount, morph.N);
        std::set<std::pair<int, int>> destinationEdges;
        for (int c = 0; c < morph.N; ++c) {
            const EdgePair& row = morph.pairs[c];
            const EdgeRecord& s = morph.source.edges[c];
            ASSERT_EQ(row.sourceStart, static_cast<int>(s.start)) << "row " << c << " belongs to source edge " << c;
            ASSERT_EQ(row.sourceEnd, static_cast<int>(s.end));
            // Ordered low to high, so a swapped row still matches its edge.
            destinationEdges.insert(std::minmax(row.destinationStart, row.destinationEnd));
        }
        std::set<std::pair<int, int>> allDestinationEdges;
        // minmax returns references to the temporaries made by the casts, so its result has to be
        // copied within the same statement, as insert does.
        for (int d = 0; d < morph.N; ++d)
            allDestinationEdges.insert(std::minmax(static_cast<int>(morph.destination.edges[d].start),
                                                   static_cast<int>(morph.destination.edges[d].end)));
        EXPECT_EQ(destinationEdges, allDestinationEdges) << "each destination edge in one row";
        ASSERT_EQ(morph.pairs, expected);
        const PlainOutline s = Plain(morph.source), d = Plain(morph.destination);
        EXPECT_EQ(s.points, source.points);
        EXPECT_EQ(s.edges, source.edges);
        EXPECT_EQ(d.points, destination.points);
        EXPECT_EQ(d.edges, destination.edges);
    }
}

TEST(EdgeMorph, ReleaseClearsBothSidesAndTheTable) {
    EdgeMorph morph;
    LoadOneEdgeEach(morph, {glm::vec2(0, 0), glm::vec2(1, 0)}, {glm::vec2(0, 1), glm::vec2(1, 1)});
    ASSERT_EQ(morph.N, 1);
    morph.Release();
    EXPECT_EQ(morph.N, 0);
    EXPECT_TRUE(morph.pairs.empty());
    EXPECT_EQ(morph.source.edgeCount + morph.destination.edgeCount + morph.source.pointCount, 0);
    VectorDisplay display;
    // With N at 0, Draw leaves the display empty and Pair has no edge to split, so a released
    // morph can still be called.
    morph.Draw(display, 0.5f, {}, {});
    EXPECT_EQ(display.drawList.strips.count, 0);
    morph.Pair();
    EXPECT_EQ(morph.N, 0) << "nothing to pair";
}

TEST(FreePointTree, NamesTheNearestFreePointAndTheLowestIndexAmongEqualDistances) {
    std::vector<glm::vec2> points;
    // i % 5 is the column and i / 5 % 4 the row: 17 gives (2, 3), and 37 gives it again.
    for (int i = 0; i < 40; ++i) points.push_back({static_cast<float>(i % 5), static_cast<float>(i / 5 % 4)});
    FreePointTree tree(points);
    struct Step {
        glm::vec2 query;
        int nearest;
    };
    // Points 0..19 are a 5 x 4 grid; 20..39 repeat it.
    for (const Step& s : std::initializer_list<Step>{{{0, 0}, 0}, {{0.5f, 0}, 0}, {{2.2f, 3.1f}, 17}, {{9, 9}, 19}}) {
        SCOPED_TRACE(s.nearest);
        // (0.5, 0) is as near to point 1 as to point 0, and each has a copy 20 higher; the lowest
        // index wins. (9, 9) lies outside the grid and finds its corner, 19.
        EXPECT_EQ(tree.Nearest(s.query), s.nearest);
    }
    tree.Take(0);
    EXPECT_EQ(tree.Nearest({0, 0}), 20) << "its copy";
    tree.Take(20);
    EXPECT_EQ(tree.Nearest({0, 0}), 1) << "(1, 0) before (0, 1)";
    tree.Take(1);
    // Taking a point twice changes nothing more. Points 5, 21 and 25 are now left at distance 1,
    // and 5 is the lowest.
    tree.Take(1);
    EXPECT_EQ(tree.Nearest({0, 0}), 5);
    // Runs over points already taken as well; with none free the answer is -1, as in PlainPair's
    // own search.
    for (int i = 0; i < 40; ++i) tree.Take(i);
    EXPECT_EQ(tree.Nearest({0, 0}), -1);
    EXPECT_EQ(FreePointTree({}).Nearest({0, 0}), -1);
}
