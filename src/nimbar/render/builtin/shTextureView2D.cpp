/*
 * Leaves no 2D texture bound on the active unit afterwards.
 */
#include "nimbar/render/builtin/shTextureView2D.h"

#include <glad/gl.h>

void shTextureView2D::End() {
    glBindTexture(GL_TEXTURE_2D, 0);
    shShader2D::End();
}
