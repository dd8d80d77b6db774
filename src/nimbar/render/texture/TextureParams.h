#pragma once
// The loading and sampling parameters a texture and its image share, and the
// codes' GL values. The attribute editor shows the codes by these names:
//   filter 0 "Nearest Pixel / No Mipmap"      NEAREST                / NEAREST
//          1 "Linear Pixel / No Mipmap"       LINEAR                 / LINEAR
//          2 "Nearest Pixel / Nearest Mipmap" NEAREST_MIPMAP_NEAREST / NEAREST
//          3 "Linear Pixel / Nearest Mipmap"  LINEAR_MIPMAP_NEAREST  / LINEAR
//          4 "Nearest Pixel / Linear Mipmap"  NEAREST_MIPMAP_LINEAR  / NEAREST
//          5 "Linear Pixel / Linear Mipmap"   LINEAR_MIPMAP_LINEAR   / LINEAR
//   any other filter minifies LINEAR and magnifies LINEAR;
//   wrap 0 "Clamp" CLAMP_TO_EDGE, 1 "Mirror" MIRRORED_REPEAT, 2 "Repeat" and any other REPEAT.
#include <glad/gl.h>

#include <cstdint>
#include <string>

struct TextureParams {
    std::string fileName;      // image path in the data archive
    std::string referenceName; // effect name, "name#Depth", variable element or special name
    int64_t key = 0;           // carried along with the parameters; nothing reads it
    int32_t filter = 1;        // code, see above
    int32_t wrapU = 2;         // code, see above
    int32_t wrapV = 2;
};

GLint TextureMinFilter(int32_t filter);
GLint TextureMagFilter(int32_t filter);
GLint TextureWrap(int32_t wrap);
// Codes 2 to 5: images loaded with them get mipmaps.
bool IsMipmapFilter(int32_t filter);
// Wraps and filters of the codes onto a 2D texture, by its name (no binding changes).
void ApplySampling(GLuint texture, const TextureParams& params);
