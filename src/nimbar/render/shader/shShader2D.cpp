/*
 * Draws screen-space quads and rectangles through one shared six-vertex buffer that each draw
 * overwrites. Init supplies a vertex stage, compiles and creates the buffer, and OnCompiled looks
 * the uniform locations up again after every build. Begin records three GL states, turns them off
 * and resets the controls, and End turns back on what was on. Between them, DrawRectPixels
 * converts to viewport units for DrawRect, GetRectVertices computes the corners and DrawVertices
 * uploads and draws them. Texture scale, offset and angle are baked into those vertices, while
 * colours travel as uniforms that the draws themselves do not upload.
 */
#include "nimbar/render/shader/shShader2D.h"

#include "nimbar/render/gl/VertexArray.h"
#include "nimbar/render/gl/VertexBuffer.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kQuadVertexCount = 6;

// The shared quad lives until exit, but its GL objects are given back by
// ReleaseSharedQuad at shutdown while the context exists. At exit the context
// is gone: the holder then frees memory only.
struct SharedQuadHolder {
    std::unique_ptr<VertexArray> quad;
    ~SharedQuadHolder() {
        if (quad) quad->ForgetGlObjects();
    }
};

SharedQuadHolder& SharedQuad() {
    static SharedQuadHolder holder;
    return holder;
}

// Does nothing while the quad exists, so Init and every draw may call it. Attributes 0 and 1 match
// the layout locations in the vertex texts below.
void CreateSharedQuad() {
    std::unique_ptr<VertexArray>& quad = SharedQuad().quad;
    if (quad) return;
    auto buffer = std::make_unique<VertexBuffer>(GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    buffer->UploadQuad();
    buffer->AddAttribute(0); // position
    buffer->AddAttribute(1); // texture coordinates
    quad = std::make_unique<VertexArray>();
    quad->AddBuffer(std::move(buffer));
    quad->Build();
}

struct Corner {
    float x, y, u, v;
};

// Turns only the texture coordinates; x and y stay put. With pivot (0.5, 0.5) and a quarter turn,
// (1, 1) becomes (0, 1).
void Rotate(Corner& c, float angle, float pivotU, float pivotV) {
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    const float du = c.u - pivotU, dv = c.v - pivotV;
    c.u = pivotU + du * cosA - dv * sinA;
    c.v = pivotV + dv * cosA + du * sinA;
}

} // namespace

const char* const shShader2D::kTexCoordsVertexText = R"(SHADER_HEADER
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTexCoords;
uniform vec2 vTexLod;
out vec2 TexCoords;
void main() {
    TexCoords = aTexCoords * vTexLod;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

const char* const shShader2D::kPixelVertexText = R"(SHADER_HEADER
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTexCoords;
out vec2 fragCoord;
void main() {
    fragCoord = aTexCoords * iResolution;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

// The stage must be set before Compile, or the program would get the default vertex file instead.
// A source the owner already gave is kept.
void shShader2D::Init() {
    if (!GetStage(SHADER_ID_Vertex).source) SetStageSource(SHADER_ID_Vertex, kTexCoordsVertexText, kVertexName);
    Compile(); // a failed build leaves the program 0; the next Begin tries again
    CreateSharedQuad();
}

// Locations belong to one linked program, so each build replaces them. Without a program they
// become -1, which UploadColors skips, and GL is not asked about program 0.
void shShader2D::OnCompiled() {
    const bool built = program != 0;
    addColorLocation = built ? glGetUniformLocation(program, "vAddColor") : -1;
    mulColorLocation = built ? glGetUniformLocation(program, "vMulColor") : -1;
    maxColorLocation = built ? glGetUniformLocation(program, "vMaxColor") : -1;
    texLodLocation = built ? glGetUniformLocation(program, "vTexLod") : -1;
    UploadColors();
}

// The base Begin comes first because it binds the program that UploadColors writes to. texLod is
// not reset here: BeginTextured sets it beforehand, and End puts it back to 1.
void shShader2D::Begin() {
    shShader::Begin();
    savedDepthTest = glIsEnabled(GL_DEPTH_TEST);
    savedBlend = glIsEnabled(GL_BLEND);
    savedCullFace = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    mulColor = {1.0f, 1.0f, 1.0f, 1.0f};
    addColor = {0.0f, 0.0f, 0.0f, 0.0f};
    maxColor = {9999.0f, 9999.0f, 9999.0f, 1.0f};
    texScale = {1.0f, 1.0f};
    texOffset = {0.0f, 0.0f};
    texAngle = 0.0f;
    UploadColors();
}

void shShader2D::End() {
    // Only what Begin found on: a state switched on during the pass stays on.
    if (savedDepthTest) glEnable(GL_DEPTH_TEST);
    if (savedBlend) glEnable(GL_BLEND);
    if (savedCullFace) glEnable(GL_CULL_FACE);
    texLod = {1.0f, 1.0f};
    shShader::End();
}

// The scale must be stored before Begin, whose UploadColors sends it. The qualified call runs this
// class's Begin even when a subclass overrides it.
void shShader2D::BeginTextured(uint32_t texture, glm::vec2 texLodScale) {
    texLod = texLodScale;
    shShader2D::Begin();
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void shShader2D::UploadColors() const {
    if (addColorLocation >= 0) glUniform4f(addColorLocation, addColor.r, addColor.g, addColor.b, addColor.a);
    if (mulColorLocation >= 0) glUniform4f(mulColorLocation, mulColor.r, mulColor.g, mulColor.b, mulColor.a);
    if (maxColorLocation >= 0) glUniform4f(maxColorLocation, maxColor.r, maxColor.g, maxColor.b, maxColor.a);
    if (texLodLocation >= 0) glUniform2f(texLodLocation, texLod.x, texLod.y);
}

void shShader2D::DrawQuad(int) {
    // DrawRect leaves its own rectangle in the shared buffer.
    DrawVertices(VertexBuffer::kQuadVertices.data());
}

// Needs a preceding Begin, which reads the viewport. In a viewport 800 wide, x = 200 becomes 0.25.
// The lower bound of 1 avoids dividing by zero, and a spanning size still starts from the anchor
// at x or y.
void shShader2D::DrawRectPixels(int flags, int x, int y, int width, int height) {
    const float viewportWidth = static_cast<float>(std::max(viewport[2], 1));
    const float viewportHeight = static_cast<float>(std::max(viewport[3], 1));
    DrawRect(flags, static_cast<float>(x) / viewportWidth, static_cast<float>(y) / viewportHeight,
             width < 0 ? 1.0f : static_cast<float>(width) / viewportWidth,
             height < 0 ? 1.0f : static_cast<float>(height) / viewportHeight);
}

void shShader2D::DrawRect(int flags, float x, float y, float width, float height) {
    const std::array<float, 24> vertices = GetRectVertices(flags, x, y, width, height);
    DrawVertices(vertices.data());
}

std::array<float, 24> shShader2D::GetRectVertices(int flags, float x, float y, float w, float h) const {
    // Left wins when both side flags are set, as top does below. Centred at x = 0.5 with w = 0.5,
    // the edges are 0.25 and 0.75.
    float x0 = flags & DrawRectFlags_AnchorLeft ? x : flags & DrawRectFlags_AnchorRight ? x - w : x - w / 2;
    float x1 = x0 + w;
    float y1 = flags & DrawRectFlags_AnchorTop ? y + h : flags & DrawRectFlags_AnchorBottom ? y : y + h / 2; // bottom
    float y0 = y1 - h;                                                                                      // top
    float uLeft = 0.0f, uRight = 1.0f, vTop = 1.0f, vBottom = 0.0f;

    // Extends the texture coordinates by as much as the quad grows, so the picture stays on its
    // rectangle. Edges 0.25 and 0.75 with w = 0.5 give u from -0.5 to 1.5, which still reads 0 and
    // 1 at the old edges. Edges already outside the viewport are left alone.
    if (flags & DrawRectFlags_Cover) {
        if (x0 > 0) uLeft = -x0 / w;
        if (x1 < 1) uRight = 1 + (1 - x1) / w;
        if (y0 > 0) vTop = 1 + y0 / h;
        if (y1 < 1) vBottom = -(1 - y1) / h;
        x0 = std::min(0.0f, x0);
        x1 = std::max(1.0f, x1);
        y0 = std::min(0.0f, y0);
        y1 = std::max(1.0f, y1);
    }

    // The anchored edge stays fixed under scaling. v is 1 at the top, so the top anchor's pivot is
    // 1.
    float pivotU = flags & DrawRectFlags_AnchorLeft ? 0.0f : flags & DrawRectFlags_AnchorRight ? 1.0f : 0.5f;
    float pivotV = flags & DrawRectFlags_AnchorTop ? 1.0f : flags & DrawRectFlags_AnchorBottom ? 0.0f : 0.5f;
    auto scale = [](float& a, float& b, float pivot, float s) {
        a = (a - pivot) * s + pivot;
        b = (b - pivot) * s + pivot;
    };
    // A scale above 1 shrinks the picture: 2 about the centre turns 0..1 into -0.5..1.5.
    if (texScale.x != 1.0f) scale(uLeft, uRight, pivotU, texScale.x);
    if (texScale.y != 1.0f) scale(vTop, vBottom, pivotV, texScale.y);
    // The pivot shifts along, so the rotation below still turns about the anchored point of the
    // picture.
    if (texOffset.x != 0.0f) {
        uLeft += texOffset.x;
        uRight += texOffset.x;
        pivotU += texOffset.x;
    }
    if (texOffset.y != 0.0f) {
        vTop += texOffset.y;
        vBottom += texOffset.y;
        pivotV += texOffset.y;
    }

    Corner leftTop{x0, y0, uLeft, vTop}, leftBottom{x0, y1, uLeft, vBottom};
    Corner rightBottom{x1, y1, uRight, vBottom}, rightTop{x1, y0, uRight, vTop};
    std::array<Corner*, 4> corners = {&leftTop, &leftBottom, &rightBottom, &rightTop};
    for (Corner* c : corners) {
        // Texture coordinates turn counter-clockwise, so the picture turns clockwise.
        if (texAngle != 0.0f) Rotate(*c, texAngle, pivotU, pivotV);
        // Viewport units become clip space with y flipped: the top left (0, 0) goes to (-1, 1).
        c->x = 2 * (c->x - 0.5f);
        c->y = 2 * (0.5f - c->y);
    }
    std::array<float, 24> out{};
    // Two triangles sharing the diagonal from left top to right bottom, both counter-clockwise in
    // clip space.
    const Corner* order[6] = {&leftTop, &leftBottom, &rightBottom, &leftTop, &rightBottom, &rightTop};
    for (int i = 0; i < 6; ++i) {
        out[4 * i + 0] = order[i]->x;
        out[4 * i + 1] = order[i]->y;
        out[4 * i + 2] = order[i]->u;
        out[4 * i + 3] = order[i]->v;
    }
    return out;
}

// Replaces the shared buffer's content and draws it. A program that failed
// to build draws nothing.
void shShader2D::DrawVertices(const float* vertices) const {
    // `vertices` must hold as many floats as kQuadVertices, because that size sets the bytes
    // copied.
    if (!program) return;
    CreateSharedQuad(); // also for programs built by a direct Compile, which skips Init
    const VertexArray* quad = GetSharedQuad();
    const VertexBuffer* buffer = quad ? quad->GetVertexBuffer(0) : nullptr;
    if (!buffer || !buffer->GetName()) return;
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(VertexBuffer::kQuadVertices.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, buffer->GetName());
    if (buffer->GetSize() == VertexBuffer::kQuadVertices.size())
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices);
    else
        glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    quad->DrawTriangles(kQuadVertexCount);
}

const VertexArray* shShader2D::GetSharedQuad() { return SharedQuad().quad.get(); }

// Call it while the context exists. Afterwards the holder is empty, so its destructor has nothing
// to forget and a later draw creates a new quad.
void shShader2D::ReleaseSharedQuad() {
    std::unique_ptr<VertexArray>& quad = SharedQuad().quad;
    if (quad) quad->Release();
    quad.reset();
}
