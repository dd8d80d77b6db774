#include "nimbar/effects/basic/fxBasicShader2d.h"

#include <glad/gl.h>

void fxBasicShader2d::OnUpdate() {
    program.Begin();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    program.DrawQuad();
    // Blending was switched on during the pass, so it stays on whatever it was before.
    program.End();
}
