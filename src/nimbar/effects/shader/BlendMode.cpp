/*
 * Looks a stored mode up in the shared table and turns its row into GL blend state; mode 7 or -1
 * ends up on row 0.
 */
#include "nimbar/effects/shader/BlendMode.h"

const BlendModeRow& GetBlendModeRow(int32_t mode) {
    return mode >= 0 && mode < kBlendModeCount ? kBlendModes[mode] : kBlendModes[0];
}

void ApplyBlendMode(int32_t mode) {
    const BlendModeRow& row = GetBlendModeRow(mode);
    if (row.blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquationSeparate(row.equation, GL_MAX);
    glBlendFunc(row.source, row.destination);
}
