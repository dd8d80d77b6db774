/*
 * Copies a glTF material's factors and alpha settings into one entry of the shader's material
 * table and turns the presence of each texture role into a flag.
 */
#include "nimbar/scene3d/PbrMaterialData.h"

#include "nimbar/scene3d/GltfMaterial.h"

namespace {

// Gives an int32_t because the entry's flags are 32 bits wide; a bool would not fill the slot.
int32_t Has(const GltfMaterial& material, GltfTextureRole role) { return material.textures[role] ? 1 : 0; }

} // namespace

PbrMaterialData PbrMaterialData::From(const GltfMaterial& material) {
    // The member defaults zero the entry, so `padding`, which is not set below, uploads as 0.
    PbrMaterialData entry;
    entry.baseColorFactor = material.colorFactor;
    entry.emissiveFactor = material.emissive;
    entry.metallicFactor = material.metallic;
    entry.roughnessFactor = material.roughness;
    entry.emissiveStrength = material.emissiveStrength;
    entry.alpha_cutoff = material.alphaCutoff;
    entry.alpha_mode = material.alphaMode;
    entry.bHasAlbedoTex = Has(material, GltfTextureRole_Albedo);
    entry.bHasNormalTex = Has(material, GltfTextureRole_Normal);
    entry.bHasMetallicTex = Has(material, GltfTextureRole_Metallic);
    entry.bHasRoughnessTex = Has(material, GltfTextureRole_Roughness);
    entry.bHasAoTex = Has(material, GltfTextureRole_AO);
    entry.bHasORMTex = Has(material, GltfTextureRole_ORM);
    entry.bHasEmissiveTex = Has(material, GltfTextureRole_Emissive);
    return entry;
}
