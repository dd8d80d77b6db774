#pragma once
// Draws textured glyph quads from a single-channel coverage atlas with a tiny
// program of its own: colour from the vertex, alpha x atlas coverage.
//
//   renderer.SetProjection(pixelsToClip);
//   renderer.UpdateAtlas(pixels, 512, 512);   // after new glyphs were packed
//   renderer.Draw(vertices);                  // two triangles per glyph
//
// GL objects are made on first use and deleted by the destructor, which
// therefore has to run while the GL context exists. Drawing leaves the
// caller's program, vertex array, active texture unit and unit-0 texture as it
// found them; blending and the other switches are the caller's.
//
// The program and the vertex array are its own, not a shShader and a
// VertexArray: a shShader logs each build and joins the shader registry (the
// log and the shutdown would change), and VertexBuffer holds two-float
// attributes only, while a glyph vertex packs its colour into four bytes and
// is streamed anew at every draw.
#include <glad/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

struct GlyphVertex {
    float x, y;     // pixels, as the projection expects
    float u, v;     // atlas, 0..1
    uint32_t color; // bytes red, green, blue, alpha from the low byte up
};

class GlyphRenderer {
public:
    GlyphRenderer() = default;
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    void SetProjection(const glm::mat4& pixelsToClip) { projection = pixelsToClip; }
    void UpdateAtlas(const uint8_t* pixels, int width, int height);
    void Draw(const std::vector<GlyphVertex>& vertices);

private:
    bool EnsureProgram();
    void EnsureVertexArray();

    glm::mat4 projection{1.0f};
    GLuint program = 0;
    GLint projectionLocation = -1;
    bool programFailed = false; // logged once, then text is skipped
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint atlas = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
};
