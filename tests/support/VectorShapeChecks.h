#pragma once
// Reading back what shapes appended to a vector display.
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <vector>

// The positions of the strip vertices between the markers, every strip after the other.
inline std::vector<glm::vec3> StripPoints(const VectorDisplay& display) {
    std::vector<glm::vec3> points;
    for (const VectorVertex& v : display.drawList.strips)
        if ((v.flags & (PTF_LINE_STRIPSTART | PTF_LINE_STRIPEND)) == 0) points.push_back(v.position);
    return points;
}

// How many strips were ended.
inline int StripCount(const VectorDisplay& display) {
    int count = 0, previous = 0;
    for (const VectorVertex& v : display.drawList.strips) {
        if (v.flags == PTF_LINE_STRIPEND && previous != PTF_LINE_STRIPEND) ++count;
        previous = v.flags;
    }
    return count;
}
