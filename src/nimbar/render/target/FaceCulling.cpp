/*
 * Remembers the culling state found at construction, skips GL calls that would change nothing, and
 * restores that state on destruction.
 */
#include "nimbar/render/target/FaceCulling.h"

namespace {

void SetCulling(bool on) { (on ? glEnable : glDisable)(GL_CULL_FACE); }

} // namespace

FaceCulling::FaceCulling() : foundOn(glIsEnabled(GL_CULL_FACE) == GL_TRUE) {
    GLint culled = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    foundSide = static_cast<GLenum>(culled);
    on = foundOn;
    side = foundSide;
}

FaceCulling::~FaceCulling() {
    if (side != foundSide) glCullFace(foundSide);
    if (on != foundOn) SetCulling(foundOn);
}

// Passing false only switches culling off; the culled side stays as it was.
void FaceCulling::CullBackFaces(bool cull) {
    if (cull && side != GL_BACK) {
        glCullFace(GL_BACK);
        side = GL_BACK;
    }
    if (cull == on) return;
    SetCulling(cull);
    on = cull;
}
