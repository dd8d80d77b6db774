#pragma once
// The engine's built-in programs (copy, display, shape, stencil and depth),
// built once at start-up and released at shutdown while the context exists.
void CreateBuiltinShaders();
void ReleaseBuiltinShaders();
