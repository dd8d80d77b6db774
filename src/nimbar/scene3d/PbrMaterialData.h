#pragma once
// One entry of the physically based program's material table, laid out byte
// for byte as the GLSL struct `matData` of its std140 block (80 bytes), so
// the table uploads as it stands. Flags are 32-bit 0 or 1.
//
//   PbrMaterialData entry = PbrMaterialData::From(material);   // a model's material
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <cstdint>

struct GltfMaterial;

struct PbrMaterialData {
    // Factors, alpha and the presence of each role's texture.
    static PbrMaterialData From(const GltfMaterial& material);

    glm::vec4 baseColorFactor{0.0f};
    glm::vec3 emissiveFactor{0.0f};
    float metallicFactor = 0.0f;
    float roughnessFactor = 0.0f;
    float emissiveStrength = 0.0f;
    float alpha_cutoff = 0.0f;
    int32_t alpha_mode = 0; // 0 opaque, 1 mask, 2 blend
    int32_t bHasAlbedoTex = 0;
    int32_t bHasNormalTex = 0;
    int32_t bHasMetallicTex = 0;
    int32_t bHasRoughnessTex = 0;
    int32_t bHasAoTex = 0;
    int32_t bHasORMTex = 0;
    int32_t bHasEmissiveTex = 0;
    int32_t padding = 0;
};

static_assert(sizeof(PbrMaterialData) == 80, "one std140 entry of the material block");
static_assert(offsetof(PbrMaterialData, emissiveFactor) == 16 && offsetof(PbrMaterialData, metallicFactor) == 28 &&
                  offsetof(PbrMaterialData, roughnessFactor) == 32 && offsetof(PbrMaterialData, alpha_mode) == 44 &&
                  offsetof(PbrMaterialData, bHasAlbedoTex) == 48 && offsetof(PbrMaterialData, bHasEmissiveTex) == 72,
              "the material block's std140 offsets");
