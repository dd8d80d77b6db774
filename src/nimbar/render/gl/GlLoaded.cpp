#include "nimbar/render/gl/GlLoaded.h"

#include <glad/gl.h>

// The loader sets its version flags once a context's functions are found;
// the engine asks for 4.5 core.
bool IsGlLoaded() { return GLAD_GL_VERSION_4_5 != 0; }
