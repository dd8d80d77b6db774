#pragma once
// Point predicates the triangulator's files share.
#include "platform/Triangulator.h"

#include <algorithm>

namespace platform {

// Within the box of a and b (for a point known to lie on their line).
inline bool OnSegment(const TriangulatorPoint& a, const TriangulatorPoint& p, const TriangulatorPoint& b) {
    return p.x <= std::max(a.x, b.x) && p.x >= std::min(a.x, b.x) && p.y <= std::max(a.y, b.y) &&
           p.y >= std::min(a.y, b.y);
}

// Inside the counter-clockwise triangle abc or on its edges.
inline bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

inline int Orientation(const TriangulatorPoint& u, const TriangulatorPoint& v, const TriangulatorPoint& w) {
    const double cross = (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
    return (cross > 0.0) - (cross < 0.0);
}

} // namespace platform
