#pragma once
// What every post-processing pass shares: a full-screen program that reads a
// copy of the current render buffer's colour and writes the buffer itself.
//
//   class shPostGlow : public shPostProgram<shPostGlow> {
//   public:
//       shPostGlow() : shPostProgram({"shPostGlow_vert_glsl", kTexCoordsVertexText, "shPostGlow_frag_glsl", kFragment}) {}
//       void Begin() override { BeginWithCopy(); UploadUniforms(); }
//       auto Uniforms() { return std::tie(frame, strength); }  // every record, looked up after each build
//       StoredUniform<int> frame{"sFrame", 0};                 // the copy's unit
//       StoredUniform<float> strength{"STRENGTH", 0.5f};       // an attribute of the effect addresses .value
//   };
//   void fxPostGlow::OnUpdate() { DrawPostPass(program, PostAlpha_Write); }
//
// The effect declares its attributes on the records' value fields, so an
// edit, a driver or the loader writes the value the next Begin uploads; the
// effect keeps no copy. Each pass costs one colour copy and one full-screen
// draw. The copy and the pass cover the whole buffer: in a buffer drawn at a
// viewport scale below 1 they would shrink its picture.
#include "nimbar/render/builtin/shCopyColor2D.h"
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/texture/Texture.h"

#include <glad/gl.h>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <tuple>

class fxBase;
class FxClassInfo;

// The embedded stage texts of a pass and the names they are logged under.
struct PostPassStages {
    const char* vertexName;
    const char* vertexText;
    const char* fragmentName;
    const char* fragmentText;
};

// GLSL for fragment stages with "uniform vec4 iRegionUV" (PostRegion):
// RegionUV(viewport point 0..1, out uv) gives the point in the region's own
// coordinates (0..1, y from the top) and whether it lies inside.
extern const char* const kPostRegionGlsl;

class shPostPass : public shCopyColor2D {
public:
    explicit shPostPass(const PostPassStages& stages);

    // The pass's own stages where a stage has no text yet, then shCopyColor2D::Init (compile, shared quad).
    void Init() override;
    // Init where there is a screen: without "Default" there is no GL context
    // to build in (an effect started without one).
    void InitOnScreen();
    // Unbinds the extra textures, then shCopyColor2D::End.
    void End() override;

protected:
    // The steps every Begin shares, after the program's constants: all four
    // colour channels writable (the copy draws with the mask it finds, and a
    // pass before may have left alpha off), the current buffer's colour
    // copied into its other set, shShader2D::Begin with texture scale (1, 1)
    // (building the program when needed), depth test off and the copy bound
    // on unit 0. Returns the copy's texture.
    GLuint BeginWithCopy();
    // A further texture on `unit` (1 or more), left bound until End.
    void BindExtraTexture(int unit, GLuint texture);

private:
    PostPassStages passStages;
    uint32_t boundExtraUnits = 0; // bit u: unit u holds a texture of this pass
};

// A pass's uniform records, named once by the program's Uniforms() (a tuple
// of references): looked up and uploaded after every build, uploaded at
// every Begin.
template <class Program>
class shPostProgram : public shPostPass {
public:
    using shPostPass::shPostPass;

protected:
    void OnCompiled() override {
        shPostPass::OnCompiled();
        LookUpUniforms(static_cast<Program&>(*this).Uniforms(), program);
    }
    void UploadUniforms() { ::UploadUniforms(static_cast<Program&>(*this).Uniforms()); }
};

// A picture every pass of one kind samples: one texture for the process,
// repeating and linearly filtered (the texture's defaults), loaded by the
// first pass that builds and kept until the process ends; its image goes
// with every other one at shutdown (TextureImage::FreeAll) while the context
// exists. Holders are never destroyed: a destructor at exit would run after
// the context and the log are gone.
struct SharedPostPicture {
    explicit SharedPostPicture(const char* file_) : file(file_) {}

    // Loads `file` when no pass has tried it yet. A failed load leaves an
    // empty image attached under the same name, so a missing picture is
    // tried once, not at every build, and samples black.
    void LoadOnce();

    Texture texture;
    std::string file; // what the first pass loads (tests point it elsewhere)
};

// The part of the viewport a pass may be limited to: x, y, width and height
// in fractions of the viewport, y from the top. Outside it the picture
// passes unchanged.
struct PostRegion {
    static constexpr glm::vec4 kWhole{0.0f, 0.0f, 1.0f, 1.0f};

    // The whole viewport again.
    void Reset() { uv.value = kWhole; }
    // The rectangle a DrawRect asks for, anchored by its flags (left or right
    // edge, else the centre; top or bottom, else the middle).
    void Set(int flags, float x, float y, float width, float height);

    StoredUniform<glm::vec4> uv{"iRegionUV", kWhole};
};

// A pass that DrawRect limits to a region: the rectangle becomes the region
// and the whole viewport is drawn, so the picture outside the region stays
// in place. DrawQuad asks for the centred unit rectangle: the whole viewport.
template <class Program>
class shPostRegionProgram : public shPostProgram<Program> {
public:
    using shPostProgram<Program>::shPostProgram;

    void DrawRect(int flags, float x, float y, float width, float height) override {
        region.Set(flags, x, y, width, height);
        if (shShader::GetCurrent() == this) region.uv.Upload();
        shCopyColor2D::DrawRect(DrawRectFlags_AnchorLeft | DrawRectFlags_AnchorTop, 0.0f, 0.0f, 1.0f, 1.0f);
    }

    PostRegion region;
};

enum PostAlpha : uint8_t {
    PostAlpha_Keep = 0,  // the buffer's alpha is not written
    PostAlpha_Write = 1, // all four channels are written
};

// Every post effect class is listed under "Post" in its editor colour.
constexpr uint32_t kPostEditorColor = 0xff7c2f99; // ARGB
void DeclarePostRecord(FxClassInfo& info);

// The pass's GL state: colour writes (alpha as asked), no blending, no depth test.
void SetPostPassState(PostAlpha alpha);
// One frame of a pass: Begin, its state, the whole viewport drawn, End. The
// colour mask stays as the pass set it.
void DrawPostPass(shPostPass& program, PostAlpha alpha);
// The effect's debug bit follows its debug switch.
void SetDebugBit(fxBase& effect, bool on);
