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
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"
#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"
#include "nimbar/vector/vectordisplay/VectorDisplaySetup.h"
#include "nimbar/vector/vectordisplay/VectorDrawList.h"
#include "nimbar/vector/vectordisplay/VectorPrograms.h"
#include "nimbar/vector/vectordisplay/VectorScreenQuad.h"
#include "nimbar/vector/vectordisplay/VectorVertexLayout.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <memory>
#include <span>
#include <vector>

class VectorStageObjects;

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

    // The frame render (see VectorDisplayRender.cpp).
    void RenderLists(bool clear);
    // Draws the triangles into `shadow`'s depth from the light of `shadowParams`.
    void RenderShadowMap(Framebuffer* shadow, VectorDisplayParams& shadowParams, bool clear);
    // Binds the offscreen target at the smaller of the display's and the
    // viewport's size, stencil test off; returns the caller's framebuffer.
    GLuint BeginOffscreen(bool clear);
    // Glow and composite into `caller`; viewport and stencil test back.
    void EndOffscreen(GLuint caller);

    // A display effect starts: the history restarts at the next render and the lists are emptied.
    void NextGeneration();
    // The lists emptied, the open strip kept.
    void ClearLists() { drawList.ClearCounts(); }

    bool IsCreated() const { return created; }
    const glm::vec2& GetUsedSize() const { return usedSize; }
    const glm::vec2& GetGlowSize() const { return glowSize; }
    int GetGlowPassCount() const { return glowPassCount; }
    Framebuffer& GetOffscreen() { return offscreen; }
    Framebuffer* GetGlowFramebuffer(int i) { return glow[static_cast<size_t>(i & 1)].get(); }
    const VectorPrograms& GetPrograms() const { return programs; }
    VectorDecayHistory& GetOwnHistory() { return ownHistory; }
    const glm::mat4& GetLightMatrix() const { return lightMatrix; }
    GLuint GetTexturedBuffer() const { return texturedBuffer; }
    GLuint GetTexturedVertexArray() const { return texturedVertexArray; }
    const std::array<VectorDisplayQuad, 4>& GetQuads() const { return quads; }

    VectorDisplayParams params;
    int generation = -1; // Resize and a display effect's start add 1
    VectorDrawList drawList;

private:
    enum Quad { GlowQuad1 = 0, GlowQuad2, ViewQuad1, ViewQuad2 };

    VectorVertex PenVertex(const glm::vec3& position) const;
    void AppendQuad(VectorArray<VectorTriangle>& triangles, const VectorVertex& a, const VectorVertex& b,
                    const VectorVertex& c, const VectorVertex& d);

    // Programs (VectorDisplayPrograms.cpp).
    bool CreatePrograms();
    bool BuildProgram(int id);
    bool BuildBrushVariants(const VectorProgramRecipe& recipe, VectorProgram& p);
    bool CompileRecipe(const VectorProgramRecipe& recipe, const std::string& defines, VectorStageObjects& drawStages,
                       VectorStageObjects* computeStages);
    bool LinkStages(std::span<const GLuint> stages, const VectorProgramRecipe& recipe, GLuint& program);
    GLuint CompileStage(GLenum type, const char* source, const std::string& defines);
    bool CheckLink(GLuint program);
    void ReportGlLog(const char* format, GLuint object, void (*deleteObject)(GLuint));
    void DeletePrograms();

    // Targets and brackets (VectorDisplayTargets.cpp).
    bool CreateTargets(bool rebuild);
    void CreateQuads();
    void DeleteQuads();
    void FillQuad(Quad quad, const glm::vec2& size, const glm::vec2& uvExtent);
    void DestroyTargets();
    void RunGlowPasses(int passes, float multiplier);
    void DrawQuad(Quad quad, GLuint texture);

    // Render steps (VectorDisplayRender.cpp).
    VectorDecayHistory& ChooseHistory();
    void SetCommonUniforms(const VectorUniformLocations& location, const glm::mat4& mvp, float alpha);
    float GetSlotAlpha(const VectorDecayHistory& history, int kind, int index, int age) const;
    VectorQuadInputs GetQuadInputs(int kind, const glm::mat4& mvp) const;
    // `orderFree`: the slots' quads may go inside-first (VectorViewHints.h).
    void WidenSlots(VectorDecayHistory& history, int kind, int index, int steps, const glm::mat4& mvp,
                    bool orderFree);
    void DrawTriangles(VectorDecayHistory& history, int index, int steps, const glm::mat4& mvp);
    void DrawTexturedTriangles(const glm::mat4& mvp);
    void FillTexturedBuffer();
    void DrawTexturedRuns();
    void DrawStripsOrDots(VectorDecayHistory& history, int kind, int index, int steps, const glm::mat4& mvp);
    void FillPointSlot(VectorDecayHistory& history, int kind, int index, std::span<const VectorVertex> points,
                       int32_t depthLeavingFlags, const glm::mat4& mvp);
    bool CanFogReachSlots(const VectorDecayHistory& history, int kind, int index, int steps,
                          const glm::mat4& mvp) const;
    const glm::mat4& GetSlotCamera(const VectorDecayHistory& history, int slot, const glm::mat4& mvp) const;
    void DrawSlots(VectorDecayHistory& history, int kind, int index, int steps, bool newestFirst,
                   const VectorUniformLocations& location);
    void FreeGlObjects();

    GLint savedViewport[4] = {0, 0, 0, 0};
    VectorPrograms programs;
    Framebuffer offscreen;
    std::array<std::unique_ptr<Framebuffer>, 2> glow;
    GLuint offscreenFramebuffer = 0;
    GLuint offscreenColor = 0;
    bool created = false;
    bool savedStencilTest = false;
    glm::vec2 displaySize{0.0f, 0.0f};
    glm::vec2 usedSize{0.0f, 0.0f};
    glm::vec2 glowSize{0.0f, 0.0f};
    std::array<VectorDisplayQuad, 4> quads{};
    int glowPassCount = 0;
    VectorDisplaySetup setup;
    GLuint texturedBuffer = 0;
    GLuint texturedVertexArray = 0;
    int texturedCapacity = 0;
    glm::mat4 lightMatrix{1.0f};
    VectorDecayHistory ownHistory;
    std::vector<uint32_t> stripPieces; // reused each frame
    std::vector<int32_t> quadPlaces;   // reused each frame
    VectorQuadRuns quadRuns;
};
