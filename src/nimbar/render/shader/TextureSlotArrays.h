#pragma once
// Per-unit values of the textures an effect binds for its program, read by
// the uniform annotations TEXTURELOD<n> (vec2), TEXTUREUV<n> (vec4) and
// TEXTUREMAT<n> (vec4). Process-wide, one entry per texture unit 0..24, zero
// at start. The owning effect writes the entries of the units it binds just
// before its program's Begin, and after drawing puts each used
// level-of-detail entry back to (1, 1); programs only read them.
//
//   TextureSlotArrays::Set(3, texture.lodScale, texture.uv, texture.matrix);  // before Begin
//   program.Begin();   // a "uniform vec2 s; // TEXTURELOD3" uploads TextureSlotArrays::lod[3]
//   ... draw ...
//   TextureSlotArrays::ResetLod(3);                                           // after drawing
//
// Main thread only.
#include "nimbar/render/shader/ShaderUniform.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>

struct TextureSlotArrays {
    static constexpr int kCount = kShaderTextureUnits; // units 0..24

    static inline std::array<glm::vec2, kCount> lod{}; // level-of-detail (viewport-scale) pairs
    static inline std::array<glm::vec4, kCount> uv{};  // UV blocks
    static inline std::array<glm::vec4, kCount> mat{}; // matrix blocks

    static bool IsUnit(int unit) { return unit >= 0 && unit < kCount; }
    // The three entries of one unit; units outside 0..24 are ignored.
    static void Set(int unit, const glm::vec2& lodValue, const glm::vec4& uvValue, const glm::vec4& matValue) {
        if (!IsUnit(unit)) return;
        lod[static_cast<size_t>(unit)] = lodValue;
        uv[static_cast<size_t>(unit)] = uvValue;
        mat[static_cast<size_t>(unit)] = matValue;
    }
    // The unit's level-of-detail entry back to (1, 1), as after a draw.
    static void ResetLod(int unit) {
        if (IsUnit(unit)) lod[static_cast<size_t>(unit)] = glm::vec2(1.0f, 1.0f);
    }
    // Every entry back to zero, as at start (tests that start afresh).
    static void Clear() {
        lod.fill(glm::vec2(0.0f));
        uv.fill(glm::vec4(0.0f));
        mat.fill(glm::vec4(0.0f));
    }
};
