// The smallest circle around a point set: the walk of Fischer, Gaertner and
// Kutz in two dimensions, in double precision. The centre keeps a support set
// of points on its circle (at most three) and walks towards their affine hull
// until another point reaches the shrinking circle; a support point is dropped
// when the centre no longer lies inside their hull.
#include "nimbar/vector/svg/nanoSVGBase.h"

#include <cmath>
#include <vector>

namespace {

using glm::dvec2;

double Cross(dvec2 a, dvec2 b) { return a.x * b.y - a.y * b.x; }

struct Walk {
    const std::vector<dvec2>& points;
    dvec2 centre;
    double radius = 0.0;
    std::vector<int> support; // indices into points, at most 3
    int lastAdded = -1;

    bool InSupport(int i) const {
        for (const int s : support) {
            if (s == i) return true;
        }
        return false;
    }

    // From the centre to its projection on the support's affine hull.
    dvec2 HullVector() const {
        const dvec2 s0 = points[support[0]];
        if (support.size() == 1) return s0 - centre;
        const dvec2 d = points[support[1]] - s0;
        if (support.size() == 2) {
            const double lengthSquared = glm::dot(d, d);
            const double t = lengthSquared > 0.0 ? glm::dot(centre - s0, d) / lengthSquared : 0.0;
            return s0 + t * d - centre;
        }
        return dvec2(0.0); // three points span the plane
    }

    // Affine coefficients of the centre over the support; false when there are none.
    bool Coefficients(double* lambda) const {
        const dvec2 s0 = points[support[0]];
        if (support.size() == 2) {
            const dvec2 d = points[support[1]] - s0;
            const double lengthSquared = glm::dot(d, d);
            if (lengthSquared <= 0.0) return false;
            lambda[1] = glm::dot(centre - s0, d) / lengthSquared;
            lambda[0] = 1.0 - lambda[1];
            return true;
        }
        if (support.size() == 3) {
            const dvec2 a = points[support[1]] - s0, b = points[support[2]] - s0, c = centre - s0;
            const double det = Cross(a, b);
            if (det == 0.0) return false;
            lambda[1] = Cross(c, b) / det;
            lambda[2] = Cross(a, c) / det;
            lambda[0] = 1.0 - lambda[1] - lambda[2];
            return true;
        }
        return false;
    }

    // Drops the first support point with the smallest coefficient when that is
    // at most 0. False when none goes, or when it would be the point just added
    // (which would only bring the walk back here).
    bool Drop() {
        double lambda[3];
        if (!Coefficients(lambda)) return false;
        int smallest = -1;
        for (int i = 0; i < static_cast<int>(support.size()); ++i) {
            if (lambda[i] < 1.0 && (smallest < 0 || lambda[i] < lambda[smallest])) smallest = i;
        }
        if (smallest < 0 || lambda[smallest] > 0.0 || support[smallest] == lastAdded) return false;
        support.erase(support.begin() + smallest);
        return true;
    }

    // The point the shrinking circle reaches first while the centre moves by
    // t x v (0 <= t < 1), or -1.
    int FirstReached(dvec2 v, double distance, double& bestT) const {
        int best = -1;
        bestT = 1.0;
        const double vv = glm::dot(v, v);
        for (int i = 0; i < static_cast<int>(points.size()); ++i) {
            if (InSupport(i)) continue;
            const dvec2 p = points[i];
            const double delta = vv - glm::dot(p - centre, v);
            if (1e-14 * radius * distance > delta) continue;
            const dvec2 offset = p - centre;
            // A point already on (or by rounding outside) the circle joins at once.
            const double t = std::fmax((radius * radius - glm::dot(offset, offset)) / (2.0 * delta), 0.0);
            if (t < bestT) {
                bestT = t;
                best = i;
            }
        }
        return best;
    }

    // A third support point on the line of the other two spans nothing new.
    bool SpansTheLine(int candidate) const {
        if (support.size() < 2) return true;
        const dvec2 s0 = points[support[0]];
        const dvec2 a = points[support[1]] - s0, b = points[candidate] - s0;
        return std::fabs(Cross(a, b)) > 1e-12 * glm::length(a) * glm::length(b);
    }

    void Run() {
        for (int round = 0; round < kMinCircleMaxRounds; ++round) {
            const dvec2 v = HullVector();
            const double distance = glm::length(v);
            if (distance <= 1e-14 * radius) {
                if (!Drop()) return;
                continue;
            }
            double t = 1.0;
            const int reached = FirstReached(v, distance, t);
            if (reached >= 0 && support.size() <= 2 && SpansTheLine(reached)) {
                centre += t * v;
                radius = glm::distance(centre, points[support[0]]);
                support.push_back(reached);
                lastAdded = reached;
            } else {
                centre += v;
                radius = glm::distance(centre, points[support[0]]);
                if (!Drop()) return;
            }
        }
    }
};

} // namespace

void MinEnclosingCircle(const std::vector<dvec2>& input, double& centreX, double& centreY, double& radius) {
    std::vector<dvec2> points;
    points.reserve(input.size());
    for (const dvec2& p : input) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) points.push_back(p);
    }
    centreX = centreY = radius = 0.0;
    if (points.empty()) return;
    Walk walk{points, points[0], 0.0, {}, -1};
    int farthest = 0;
    double farthestDistance = -1.0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const double d = glm::distance(points[0], points[i]);
        if (d >= farthestDistance) farthestDistance = d, farthest = i;
    }
    walk.support.push_back(farthest);
    walk.radius = farthestDistance;
    walk.Run();
    // Rounding (or the round limit) may leave a point a hair outside: the
    // circle grows to the farthest one, so every point is enclosed.
    double r = walk.radius;
    for (const dvec2& p : points) r = std::fmax(r, glm::distance(walk.centre, p));
    centreX = walk.centre.x;
    centreY = walk.centre.y;
    radius = r;
}

void MinEnclosingCircle(SvgShapeGroup& group) {
    std::vector<dvec2> points;
    for (const SvgShape* shape : group.shapes) {
        for (const SvgPath* path = shape->paths; path; path = path->next) {
            if (path->PointCount() <= 1) continue;
            for (const SvgPoint& p : path->points) points.emplace_back(p.x, p.y);
        }
    }
    double x = 0.0, y = 0.0, r = 0.0;
    MinEnclosingCircle(points, x, y, r);
    // In floats the circle keeps enclosing: the radius grows by what rounding
    // moved the centre, then rounds up.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const double grown = r + std::fabs(x - fx) + std::fabs(y - fy);
    float fr = static_cast<float>(grown);
    if (fr < grown) fr = std::nextafter(fr, INFINITY);
    group.circle[0] = fx;
    group.circle[1] = fy;
    group.circle[2] = fr;
}
