#include "nimbar/render/Framebuffer.h"

// The pool is never filled yet.
void Framebuffer::ResetFramePool() {}
void Framebuffer::ReleaseFramePool() {}
