/*
 * Halves Bezier curves recursively until a piece passes a flatness test, then appends that piece's
 * end; the first half goes before the second, so points come out in curve order.
 */
#include "nimbar/vector/shapes/CurveFlatten.h"

void FlattenQuadratic(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, std::vector<glm::vec2>& out,
                      int depth) {
    if (depth > kFlattenMaxDepth) return;
    const glm::vec2 mid = (p0 + 2.0f * p1 + p2) * 0.25f;
    // From the curve's middle to the chord's. For (0,0), (2,4), (4,0) it is 2 long, so the curve
    // splits; each half gives 0.5, appending (2,2) and (4,0).
    const glm::vec2 bulge = (p0 + p2) * 0.5f - mid;
    if (glm::dot(bulge, bulge) > 1.0f) {
        FlattenQuadratic(p0, (p0 + p1) * 0.5f, mid, out, depth + 1);
        FlattenQuadratic(mid, (p1 + p2) * 0.5f, p2, out, depth + 1);
    } else {
        out.push_back(p2);
    }
}

void FlattenCubic(const glm::vec2& p0, const glm::vec2& p1, const glm::vec2& p2, const glm::vec2& p3,
                  std::vector<glm::vec2>& out, int depth) {
    if (depth > kFlattenMaxDepth) return;
    // Lengths are compared because the middle of an S-shaped curve can lie on its chord. 10.04
    // along and 10 across give about 0.8: flat enough.
    const float along = glm::length(p1 - p0) + glm::length(p2 - p1) + glm::length(p3 - p2);
    const float across = glm::length(p3 - p0);
    if (along * along - across * across > 1.0f) {
        // de Casteljau at t = 1/2.
        const glm::vec2 a = (p0 + p1) * 0.5f, b = (p1 + p2) * 0.5f, c = (p2 + p3) * 0.5f;
        const glm::vec2 e = (a + b) * 0.5f, f = (b + c) * 0.5f, m = (e + f) * 0.5f;
        FlattenCubic(p0, a, e, m, out, depth + 1);
        FlattenCubic(m, f, c, p3, out, depth + 1);
    } else {
        out.push_back(p3);
    }
}
