#pragma once
// The engine's built-in programs: texture copy, debug views of alpha, depth,
// velocity and stencil content, the ring and rectangle drawers, the stencil
// range pass and the depth-cube pass. The objects live for the whole process;
// their GL programs are built once at start-up after the GL context exists
// and released at shutdown while it still exists.
//
//   SetBuiltinShaderExtension({&CreateMine, &ReleaseMine});  // higher layers, before Create
//   CreateBuiltinShaders();            // start-up
//   GetDrawRect2D().BeginColor({1, 1, 1, 1}); ... End();
//   ReleaseBuiltinShaders();           // shutdown, before the window goes
//
// A program that fails to build is logged, the others are built all the same,
// and it tries again at its next Begin. The editor grid is drawn by
// RenderBuffer::BeginFrame while its switch is on; it is built on the first
// such frame.
#include <vector>

class shBufferStencil;
class shCopyColor2D;
class shDisplayAlpha2D;
class shDisplayDepth2D;
class shDisplaySpeed2D;
class shDisplayStencil2D;
class shDrawCircle2D;
class shDrawRect2D;
class shShader;
class shSimpleDepthShader;

// Programs of higher layers that start and end with the built-ins (the
// effects library's image programs): `create` runs after the built-ins are
// built, `release` before they are released. One extension; setting another
// replaces it.
struct BuiltinShaderExtension {
    void (*create)() = nullptr;
    void (*release)() = nullptr;
};
void SetBuiltinShaderExtension(const BuiltinShaderExtension& extension);

void CreateBuiltinShaders();
// Also gives back the editor grid, the shared quad of the 2D programs and the
// overlay text's glyph atlas, and every compiled stage object of every program:
// everything the programs hold in the context.
void ReleaseBuiltinShaders();

shCopyColor2D& GetCopyColor2D();
shDisplayAlpha2D& GetDisplayAlpha2D();
shDisplayDepth2D& GetDisplayDepth2D();
shDisplaySpeed2D& GetDisplaySpeed2D();
shDisplayStencil2D& GetDisplayStencil2D();
shDrawCircle2D& GetDrawCircle2D();
shDrawRect2D& GetDrawRect2D();
shBufferStencil& GetBufferStencil();
shSimpleDepthShader& GetSimpleDepthShader();
// Every program above, in the order they are built.
std::vector<shShader*> GetBuiltinShaders();

// The editor-grid switch, off at start.
void SetEditorGrid(bool on);
bool IsEditorGridOn();
// Builds the grid the first time, then draws it into the current render
// buffer with its camera.
void DrawEditorGrid();
