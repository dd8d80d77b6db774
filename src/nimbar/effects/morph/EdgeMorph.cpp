// Loading the two outlines of a morph, and drawing the paired edges. The
// pairing itself is in EdgeMorphPair.cpp.
#include "nimbar/effects/morph/EdgeMorph.h"

#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

#include <cmath>

namespace {

// Point indices stay exact in the floats of the edge records below this.
constexpr size_t kMaxScenePoints = size_t{1} << 24;

// How a side's stored points reach the display: scaled by the change of
// size since the load, turned, and moved by the change of position.
struct SidePlacement {
    SidePlacement(const EdgeMorphPlacement& placement, const glm::vec2& positionAtLoad, const glm::vec2& scaleAtLoad) {
        const float size = std::isfinite(placement.size) ? placement.size : 1.0f;
        // The load's scale divides out, and the flipped y with it: an SVG loaded at size 2 has
        // scaleAtLoad (0.2, -0.2), so a placement size of 3 gives (0.3, -0.3) / (0.2, -0.2) =
        // (1.5, 1.5).
        scale = glm::vec2(EdgeMorph::kSvgScale * size, -EdgeMorph::kSvgScale * size) / scaleAtLoad;
        // A position or turn that is no number (a driver's output) would put
        // NaN on the display: it draws as the load's position, unturned.
        const glm::vec2 position = std::isfinite(placement.position.x) && std::isfinite(placement.position.y)
                                       ? placement.position
                                       : positionAtLoad;
        offset = position - positionAtLoad;
        const float radians = std::isfinite(placement.rotation) ? placement.rotation * kRadiansPerDegree : 0.0f;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    // Scaling and turning act about the origin of the stored coordinates; the offset comes last,
    // so it is neither scaled nor turned.
    glm::vec2 Place(const EdgePoint& q) const {
        const glm::vec2 p(q.x * scale.x, q.y * scale.y);
        return glm::vec2(p.x * cosine - p.y * sine, p.x * sine + p.y * cosine) + offset;
    }
    glm::vec2 scale;
    glm::vec2 offset;
    float cosine;
    float sine;
};

// Draw indexes the point lists with these values unchecked otherwise. Loading a side leaves the
// pair table in place, so a row can name points the new outline does not have.
bool RowInRange(const EdgePair& row, int sourcePoints, int destinationPoints) {
    return row.sourceStart >= 0 && row.sourceEnd >= 0 && row.sourceStart < sourcePoints && row.sourceEnd < sourcePoints &&
           row.destinationStart >= 0 && row.destinationEnd >= 0 && row.destinationStart < destinationPoints &&
           row.destinationEnd < destinationPoints;
}

} // namespace

void EdgeMorph::ResetSide(EdgeMorphSide side, const glm::vec2& position, const glm::vec2& scale) {
    Outline(side).Clear();
    (side == EdgeMorphSide_Source ? sourcePosition : destinationPosition) = position;
    (side == EdgeMorphSide_Source ? sourceScale : destinationScale) = scale;
}

// An item covering frames 10 to 19 is evaluated at 10 / ticksPerSecond; an effect without an item
// passes -1 as the time.
bool EdgeMorph::LoadFromScene(EdgeMorphSide side, fxBase* effect) {
    if (!effect) return false;
    // Scene points are stored unscaled, yet the scale of size 1 is recorded, so that a placement
    // size of 1 gives a factor of exactly 1 on both axes in SidePlacement.
    ResetSide(side, {0.0f, 0.0f}, {kSvgScale, -kSvgScale});
    // The scene as it stands at the end of the effect's item (FrameEnd is inclusive).
    const float end = effect->item ? static_cast<float>(effect->item->FrameEnd - effect->item->FrameStart + 1) / ticksPerSecond
                                   : -1.0f;
    nanoSVG2Edge& outline = Outline(side);
    CollectSceneEdges(outline, effect->EvaluateSceneAt(end));
    return outline.edgeCount > 0;
}

// Appends to the outline, so the caller clears it first. Each node's points go through that node's
// own matrix only; the parent's is not multiplied in here. The counts are refreshed by each call,
// the outermost one last, and then cover the whole tree.
void EdgeMorph::CollectSceneEdges(nanoSVG2Edge& outline, const SceneNode* node) {
    if (!node) return;
    for (const auto& child : node->children) CollectSceneEdges(outline, child.get());
    const rvTransform* transform = node->GetTransform();
    for (const auto& shape : node->shapes) {
        const size_t k = shape->points.size();
        // A shape that would pass the limit is left out whole, together with the node's remaining
        // shapes; other nodes still try theirs.
        if (outline.points.size() + k > kMaxScenePoints) break;
        for (size_t i = 0; i < k; ++i) {
            const glm::vec3& p = shape->points[i];
            const glm::vec4 placed = transform ? transform->matrix * glm::vec4(p, 1.0f) : glm::vec4(p, 1.0f);
            const auto n = static_cast<float>(outline.points.size());
            // The end index n + 1 names the point the next pass appends. Four points give three
            // edges, a single point gives none, and separate shapes are never joined.
            if (i + 1 < k) outline.edges.push_back(EdgeRecord{n, n + 1.0f, 0.0f});
            outline.points.push_back(EdgePoint{placed.x, placed.y, 0});
        }
    }
    outline.pointCount = static_cast<int>(outline.points.size());
    outline.edgeCount = static_cast<int>(outline.edges.size());
}

bool EdgeMorph::LoadFromSvg(EdgeMorphSide side, const std::string& path, const glm::vec2& position, float size,
                            bool centre) {
    // Cleared before opening, so a failed load leaves an empty side, though the position and scale
    // of the earlier load remain.
    Outline(side).Clear();
    if (Outline(side).Open(path.c_str()) < 0) return false;
    PlaceSvgOutline(side, position, size, centre);
    return true;
}

void EdgeMorph::PlaceSvgOutline(EdgeMorphSide side, const glm::vec2& position, float size, bool centre) {
    nanoSVG2Edge& outline = Outline(side);
    // Stored points are divided by the load's scale when drawn: a size of 0
    // would lose the outline and divide by 0.
    if (!std::isfinite(size) || size == 0.0f) size = 1.0f;
    const glm::vec2 scale(kSvgScale * size, -kSvgScale * size);
    // Centring comes before scaling and moving, so the mean of the points ends up at the given
    // position.
    if (centre) Translate(outline, -Centroid(outline));
    for (int i = 0; i < outline.pointCount; ++i) {
        EdgePoint& p = outline.points[static_cast<size_t>(i)];
        // With size 2 and position (5, 1), the point (10, 20) becomes (10 * 0.2 + 5, 20 * -0.2 +
        // 1) = (7, -3).
        p.x = p.x * scale.x + position.x;
        p.y = p.y * scale.y + position.y;
    }
    (side == EdgeMorphSide_Source ? sourcePosition : destinationPosition) = position;
    (side == EdgeMorphSide_Source ? sourceScale : destinationScale) = scale;
}

glm::vec2 EdgeMorph::Centroid(const nanoSVG2Edge& outline) {
    if (outline.pointCount <= 0) return {0.0f, 0.0f};
    // Summed in double, since a float total over many points would lose the small coordinates.
    double x = 0.0, y = 0.0;
    for (int i = 0; i < outline.pointCount; ++i) {
        x += outline.points[static_cast<size_t>(i)].x;
        y += outline.points[static_cast<size_t>(i)].y;
    }
    return {static_cast<float>(x / outline.pointCount), static_cast<float>(y / outline.pointCount)};
}

void EdgeMorph::Translate(nanoSVG2Edge& outline, const glm::vec2& offset) {
    for (int i = 0; i < outline.pointCount; ++i) {
        EdgePoint& p = outline.points[static_cast<size_t>(i)];
        p.x += offset.x;
        p.y += offset.y;
    }
}

// Each axis is tested by itself. A NaN coordinate coincides with nothing, not even itself, because
// the comparison fails.
bool EdgeMorph::PointsCoincide(const EdgePoint& a, const EdgePoint& b) {
    return std::abs(a.x - b.x) <= kCoincidence && std::abs(a.y - b.y) <= kCoincidence;
}

void EdgeMorph::Draw(float ratio, const EdgeMorphPlacement& sourcePlacement,
                     const EdgeMorphPlacement& destinationPlacement) const {
    // Without a current display nothing is drawn.
    if (VectorDisplay* display = GetCurrentVectorDisplay()) Draw(*display, ratio, sourcePlacement, destinationPlacement);
}

void EdgeMorph::Draw(VectorDisplay& display, float ratio, const EdgeMorphPlacement& sourcePlacement,
                     const EdgeMorphPlacement& destinationPlacement) const {
    const float u = ratio > 0.0f ? std::min(ratio, 1.0f) : 0.0f; // NaN fails the test
    const SidePlacement from(sourcePlacement, sourcePosition, sourceScale);
    const SidePlacement to(destinationPlacement, destinationPosition, destinationScale);
    // N and the table are public and can differ; the smaller one bounds the loop.
    const int rows = std::min(N, static_cast<int>(pairs.size()));
    for (int c = 0; c < rows; ++c) {
        const EdgePair& row = pairs[static_cast<size_t>(c)];
        if (!RowInRange(row, source.pointCount, destination.pointCount)) continue;
        const glm::vec2 sa = from.Place(source.points[static_cast<size_t>(row.sourceStart)]);
        const glm::vec2 sb = from.Place(source.points[static_cast<size_t>(row.sourceEnd)]);
        const glm::vec2 da = to.Place(destination.points[static_cast<size_t>(row.destinationStart)]);
        const glm::vec2 db = to.Place(destination.points[static_cast<size_t>(row.destinationEnd)]);
        // Each end travels in a straight line: from (0, 0) to (8, 4) at u = 0.25 it stands at (2,
        // 1). An edge that turns between the sides is therefore shorter midway.
        const glm::vec2 start = sa + (da - sa) * u;
        const glm::vec2 end = sb + (db - sb) * u;
        display.MoveTo(start.x, start.y, 0.0f);
        display.LineTo(end.x, end.y, 0.0f);
        // Ends the strip per row, keeping neighbouring pairs separate segments.
        display.EndStrip();
    }
}

// The recorded load positions and scales stay; the next successful load replaces them for its
// side.
void EdgeMorph::Release() {
    source.Clear();
    destination.Clear();
    pairs.clear();
    N = 0;
}
