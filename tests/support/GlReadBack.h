#pragma once
// Reading GL state and pixels back in the GL tests, and filling whatever is
// bound with known values. Pixels are read from the framebuffer named (0 is
// the window's back buffer), x and y from the bottom, as GL counts them.
//
//   Fill(kRed);                                   // colour, depth 0.25, stencil 5
//   ExpectColor(ReadColor(framebuffer, 3, 4), kRed);
//   EXPECT_EQ(GlInteger(GL_FRAMEBUFFER_BINDING), 0);
#include <glad/gl.h>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <vector>

GLint GlInteger(GLenum name);
std::array<GLint, 4> GlViewport();

glm::vec4 ReadColor(GLuint framebuffer, int x = 1, int y = 1);          // as floats; -1 where nothing was read
std::array<uint8_t, 4> ReadPixel(GLuint framebuffer, int x, int y);     // as bytes
// The lower left width x height pixels as RGBA bytes, rows from the bottom.
std::vector<uint8_t> ReadPicture(GLuint framebuffer, int width, int height);
float ReadDepth(GLuint framebuffer, int x = 1, int y = 1);              // -1 where nothing was read
int ReadStencil(GLuint framebuffer, int x = 1, int y = 1);              // 0xEE where nothing was read

// Texels of a texture by its GL name (no binding changes): a level, a cube
// face or array layer (as its layer), or a 3D slice; x and y from the bottom.
std::array<uint8_t, 4> ReadTexel(GLuint texture, int x, int y, int layer = 0, int level = 0);
std::array<float, 4> ReadTexelFloat(GLuint texture, int x, int y, int layer = 0, int level = 0);
float ReadTexelDepth(GLuint texture, int x, int y, int layer = 0);
// Sampling and level parameters of a texture by its GL name.
GLint TextureParameter(GLuint texture, GLenum what);
GLint TextureLevelParameter(GLuint texture, GLenum what, int level = 0);

// Each channel within 0.01.
void ExpectColor(const glm::vec4& got, const glm::vec4& want);

// Clears whatever is bound (within the scissor box when on) to known values,
// every write mask on first, bypassing the engine's own clears.
void Fill(const glm::vec4& color, float depth = 0.25f, int stencil = 5);
// The clear values GL starts with (black, depth 1, stencil 0), after a Fill.
void ResetClearValues();
