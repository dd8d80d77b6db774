/*
 * Turns the stencil test on and off for masked drawing; both Begin calls share one helper and
 * differ only in the comparison against the reference.
 */
#include "nimbar/render/target/StencilTest.h"

#include <glad/gl.h>

namespace {

void BeginStencilTest(GLenum function, int32_t reference) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(function, reference, 0xFF);
    glStencilMask(0);
}

} // namespace

void BeginStencilEqual(int32_t reference) { BeginStencilTest(GL_EQUAL, reference); }

void BeginStencilNotEqual(int32_t reference) { BeginStencilTest(GL_NOTEQUAL, reference); }

void EndStencilTest() {
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0);
}
