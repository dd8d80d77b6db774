#include "nimbar/vector/shapes/VectorShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

float Bounds2D::Area() const {
    if (IsEmpty()) return 0.0f;
    const float area = (max.x - min.x) * (max.y - min.y);
    return area >= 0.0f ? area : 0.0f; // NaN fails the test
}

void GrowBounds2D(Bounds2D& box, const glm::vec2& point) {
    if (box.IsEmpty()) {
        box.min = point;
        box.max = point;
        return;
    }
    box.min = glm::min(box.min, point);
    box.max = glm::max(box.max, point);
}

void MergeBounds2D(Bounds2D& box, const Bounds2D& other) {
    if (other.IsEmpty()) return;
    if (box.IsEmpty()) {
        box = other;
        return;
    }
    box.min = glm::min(box.min, other.min);
    box.max = glm::max(box.max, other.max);
}

void VectorShape::AddPoint(const glm::vec3& point) {
    if (!points.empty()) length += glm::length(point - points.back());
    GrowBounds2D(bounds, glm::vec2(point));
    points.push_back(point);
    runningLengths.push_back(length);
}

void VectorShape::AppendRunningLengths(const VectorShape& other, size_t count) {
    // Points written without AddPoint have no running length of their own:
    // they take the last one, as if they added none.
    const float base = runningLengths.empty() ? 0.0f : runningLengths.back();
    const std::vector<float>& theirs = other.runningLengths;
    for (size_t k = 0; k < count; ++k) {
        const float own = k < theirs.size() ? theirs[k] : (theirs.empty() ? 0.0f : theirs.back());
        runningLengths.push_back(base + own);
    }
}

void VectorShape::Append(const VectorShape& other) {
    const auto offset = static_cast<int32_t>(points.size());
    runningLengths.resize(points.size(), runningLengths.empty() ? 0.0f : runningLengths.back());
    AppendRunningLengths(other, other.points.size());
    points.insert(points.end(), other.points.begin(), other.points.end());
    for (int32_t index : other.indices) indices.push_back(index + offset);
    length += other.length;
    simplifiedIndices.clear();
    MergeBounds2D(bounds, other.bounds);
}

namespace {

// How far `p` lies from the line through `first` and `last` in the xy plane;
// from `first` in 3-D when the two are the same point.
double DistanceFromChord(const glm::vec3& p, const glm::vec3& first, const glm::vec3& last) {
    if (first == last) return glm::length(glm::dvec3(p) - glm::dvec3(first));
    const double dx = double(last.x) - first.x;
    const double dy = double(last.y) - first.y;
    const double cross = (double(first.y) - p.y) * dx - (double(first.x) - p.x) * dy;
    return std::fabs(cross) / std::sqrt(dx * dx + dy * dy);
}

} // namespace

void VectorShape::Simplify(float epsilon) {
    if (IsTriangleList()) return;
    // A negative epsilon would split spans without interior points forever.
    const double limit = epsilon > 0.0f ? epsilon : 0.0; // NaN fails the test
    const size_t n = points.size();
    simplifiedIndices.clear();
    if (n == 0) return;
    std::vector<char> keep(n, 1);
    std::vector<std::pair<size_t, size_t>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double farthestDistance = 0.0;
        size_t farthest = first;
        for (size_t i = first + 1; i < last; ++i) {
            if (!keep[i]) continue;
            const double d = DistanceFromChord(points[i], points[first], points[last]);
            if (d > farthestDistance) farthestDistance = d, farthest = i;
        }
        // Only an interior point can be farther than a limit of 0 or more, so every split shrinks the span.
        if (farthestDistance > limit) {
            spans.push_back({first, farthest});
            spans.push_back({farthest, last});
        } else {
            std::fill(keep.begin() + static_cast<ptrdiff_t>(first) + 1, keep.begin() + static_cast<ptrdiff_t>(std::max(first + 1, last)), 0);
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) simplifiedIndices.push_back(static_cast<int32_t>(i));
}
