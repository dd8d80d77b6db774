#pragma once
// Marking a stencil mask: while stencil writing is on, draws write the value
// 2 into the stencil of whatever they cover and write neither colour nor
// depth. The stencil effect marks with it; effects then draw only where the
// mark is (StencilTest.h).
//
//   SetStencilWrite(true, &buffer.framebuffer);  // adds a stencil attachment when missing
//   glEnable(GL_STENCIL_TEST);                   // the caller's
//   ... draw the shape to mark ...
//   SetStencilWrite(false, nullptr);             // colour and depth writes back, test off
//
// Turning it on while it is on keeps the masks saved by the first "on", so
// two marking passes in a row still restore the writes found before them.
// RenderBuffer::EndFrame turns it off when a frame ends with it on.
class Framebuffer;

// With a framebuffer whose current set cannot get a depth-stencil texture,
// "on" does nothing.
void SetStencilWrite(bool on, Framebuffer* framebuffer);
// Gives the framebuffer a stencil attachment when it has none; true when its
// current set then has a depth-stencil texture (never for depth-only ones).
bool AddCurrentStencil(Framebuffer& framebuffer);
bool IsStencilWriteOn();
