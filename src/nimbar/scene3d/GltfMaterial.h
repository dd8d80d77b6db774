#pragma once
// A material of a glTF model as its owners and programs read it: factors and
// the texture-table entries of its seven roles. One per source material a
// primitive uses (GltfModel::GetMaterial), "#Default#" for primitives without.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>

class Texture;

// The texture roles in their fixed order (the 3D shader effect's mappings count on it).
enum GltfTextureRole : int {
    GltfTextureRole_Albedo = 0,
    GltfTextureRole_Normal = 1,
    GltfTextureRole_Metallic = 2,
    GltfTextureRole_Roughness = 3,
    GltfTextureRole_Emissive = 4,
    GltfTextureRole_AO = 5,
    GltfTextureRole_ORM = 6,
    GltfTextureRole_Count = 7,
};

struct GltfMaterial {
    static constexpr const char* kDefaultName = "#Default#";

    Texture* textures[GltfTextureRole_Count] = {}; // table entries; metallic and roughness only ever set by owners
    int sourceTextures[GltfTextureRole_Count] = {-1, -1, -1, -1, -1, -1, -1}; // the file's texture indices
    int sourceMaterial = -1; // the file's material index; -1 for the default material
    std::string name = kDefaultName;
    glm::vec4 color{1.0f};       // for owners; (0.5, 0.5, 0.5, 1) without metallic-roughness data
    glm::vec4 colorFactor{1.0f}; // base colour factor
    float metallic = 0.0f;
    float roughness = 0.5f;
    glm::vec3 emissive{0.0f};
    float emissiveStrength = 1.0f;
    float alphaCutoff = 0.5f;
    int alphaMode = 0; // 0 opaque, 1 mask, 2 blend
    bool doubleSided = false;
    int index = 0;     // position in the model's material list
};
