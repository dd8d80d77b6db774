#pragma once
// Display kind 0: glowing lines, dots and triangles. Effects append
// primitives during a frame; when the render buffer stops being current the
// display draws them into its offscreen framebuffer (thickness, fog, light,
// shadow), keeps 32 frames of decay trails, blurs a glow at a third of its
// size and lays image and glow onto the framebuffer that was bound.
//
//   VectorDisplay* display = GetCurrentVectorDisplay();    // CurrentVectorDisplay.h
//   display->params.penColor = {1, 0, 0, 1};
//   display->MoveTo(0, 0, 0);  display->LineTo(1, 1, 0);  display->EndStrip();
//   ...                                                    // the buffer renders it when left
//
// Image and text effects use the two brackets for their glow:
//   GLuint caller = display->BeginOffscreen(true);  ... draw ...  display->EndOffscreen(caller);
//
// Main thread only; GL objects are released while the context exists.
#include "nimbar/vector/DisplayBase.h"
#include "nimbar/vector/VectorDecayHistory.h"
#include "nimbar/vector/VectorDisplayParams.h"
#include "nimbar/vector/VectorDisplaySetup.h"
#include "nimbar/vector/VectorDrawList.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <span>

class VectorDisplay : public DisplayBase {
public:
    static constexpr int kInitialListCapacity = 60;

    VectorDisplay();
    ~VectorDisplay() override;

    // The same size returns true at once, when created. Otherwise name +
    // ".Vector", the base checks, the lists, the history, the programs and the targets.
    bool Create(const std::string& name, int width, int height, const DisplaySetup* setup) override;
    // New targets at the new size; the lists are emptied and the generation moves on.
    bool Resize(int width, int height) override;
    // Frees every GL object that exists except the framebuffers; not created afterwards.
    void Release() override;
    // Copies `params` (null: keeps the last), then RenderLists(!noClear).
    void Render(const DisplayParams* params, bool noClear) override;
    DisplayParams& GetParams() override { return params; }

    // Appending: never draws. A pen vertex has the pen's rgb and thickness and flags 0.
    int AddDot(const VectorVertex& dot); // the dot's byte offset in the dot array
    void MoveTo(float x, float y, float z);
    void MoveToTransformed(const glm::vec3& point, const glm::mat4* matrix);
    void LineTo(float x, float y, float z);
    void EndStrip();
    void AddSegment(const VectorVertex& a, const VectorVertex& b);
    void AddTriangle(const VectorVertex& a, const VectorVertex& b, const VectorVertex& c);
    void AddPenTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
    // (a, b, c) and (c, d, a) with the diagonal a-c hidden.
    void AddQuad(const VectorVertex& a, const VectorVertex& b, const VectorVertex& c, const VectorVertex& d);
    // Triangles (i0, i(k-1), ik) with the inner edges hidden; fewer than 3
    // indices, or an index outside `vertices`, append nothing.
    void AddPolygonFan(std::span<const VectorVertex> vertices, std::span<const int> indices);
    void AddTexturedQuad(const VectorVertex& a, const VectorVertex& b, const VectorVertex& c, const VectorVertex& d,
                         const VectorTextureSetup& setup);
    // Six quads over the eight corners.
    void AddCube(std::span<const VectorVertex, 8> corners);
    // The 12 edges of the box centre +- half in pen strips.
    void AddWireBox(const glm::vec3& centre, const glm::vec3& half);

    // A display effect starts: the history restarts at the next render and the lists are emptied.
    void NextGeneration();
    // The lists emptied, the open strip kept.
    void ClearLists() { drawList.ClearCounts(); }

    VectorDisplayParams params;
    int generation = -1; // Resize and a display effect's start add 1
    VectorDrawList drawList;

private:
    VectorVertex PenVertex(const glm::vec3& position) const;
    void AppendQuad(VectorArray<VectorTriangle>& triangles, const VectorVertex& a, const VectorVertex& b,
                    const VectorVertex& c, const VectorVertex& d);

    VectorDisplaySetup setup;
    VectorDecayHistory ownHistory;
};
