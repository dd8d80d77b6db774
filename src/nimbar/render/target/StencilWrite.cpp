/*
 * Switches GL between normal drawing and marking the stencil. The first "on" saves the colour
 * mask, depth test and depth mask in file-wide state, and the "off" puts them back, so the two
 * calls belong in pairs around the marking draws.
 */
#include "nimbar/render/target/StencilWrite.h"

#include "nimbar/render/target/Framebuffer.h"

#include <glad/gl.h>

namespace {

// The write state found by the "on" that started stencil writing.
struct SavedWrites {
    GLboolean color[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthTest = GL_FALSE;
    GLboolean depthWrite = GL_TRUE;
};

bool writing = false;
SavedWrites saved;

void SaveWrites() {
    glGetBooleanv(GL_COLOR_WRITEMASK, saved.color);
    saved.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &saved.depthWrite);
}

void RestoreWrites() {
    glColorMask(saved.color[0], saved.color[1], saved.color[2], saved.color[3]);
    if (saved.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(saved.depthWrite);
}

} // namespace

void SetStencilWrite(bool on, Framebuffer* framebuffer) {
    if (on) {
        // Checked before any state changes: a failed "on" leaves the GL masks and the saved writes
        // as they were.
        if (framebuffer && !AddCurrentStencil(*framebuffer)) return;
        // A second "on" would save the masks the first one turned off.
        if (!writing) SaveWrites();
        writing = true;
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 2, 0xFF);
        // Replace stands in the last slot only, so fragments that fail an enabled depth test leave
        // no mark.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        return;
    }
    // Without a preceding "on" there are no saved writes to put back.
    if (writing) RestoreWrites();
    writing = false;
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0);
}

bool IsStencilWriteOn() { return writing; }

bool AddCurrentStencil(Framebuffer& framebuffer) {
    framebuffer.AddStencil();
    framebuffer.EnsureTargets();
    const FramebufferTargets* targets = framebuffer.GetTargets();
    return targets && targets->depthStencil[framebuffer.GetSwapIndex() & 1] != 0;
}
