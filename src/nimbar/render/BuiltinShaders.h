#pragma once
// The engine's built-in programs, built once at start-up after the GL context
// exists and released at shutdown while it still exists (the objects
// themselves live until process exit).
//
//   CreateBuiltinShaders();            // start-up
//   GetCopyColor2D().BeginTextured(texture, {1, 1}); ... End();
//   ReleaseBuiltinShaders();           // shutdown, before the window goes
class shCopyColor2D;

void CreateBuiltinShaders();
void ReleaseBuiltinShaders();

// The process-wide texture copy program.
shCopyColor2D& GetCopyColor2D();
