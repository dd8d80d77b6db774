/*
 * Translates a blend mode number into OpenGL blend state, which stays in force for later draws
 * until something changes it.
 */
#include "nimbar/effects/BlendMode.h"

#include <glad/gl.h>

void ApplyBlendMode(int32_t mode) {
    if (mode < 1)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Mode 3 takes the maximum, and GL_MAX ignores the blend factors set below. Modes above 6 act
    // like mode 5.
    const GLenum equation = mode == 3 ? GL_MAX : mode < 5 ? GL_FUNC_ADD : GL_FUNC_REVERSE_SUBTRACT;
    glBlendEquationSeparate(equation, GL_MAX);
    const GLenum source = mode == 1 || mode == 4 || mode == 6 ? GL_SRC_ALPHA : GL_ONE;
    const GLenum destination = mode == 1 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
    glBlendFunc(source, destination);
}
