#include "nimbar/render/target/StencilTest.h"

#include <glad/gl.h>

void BeginStencilEqual(int32_t reference) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, reference, 0xFF);
    glStencilMask(0);
}

void EndStencilTest() {
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0);
}
