#pragma once
// One light of a 3D scene, laid out byte for byte as one entry of the
// physically based program's light block (std140, 272 bytes; the GLSL struct
// is `Light`), so a list of them uploads as it stands.
//
//   SceneLight light;                       // disabled, range -1, named after its own address
//   light._mMatrix = worldMatrix;           // light-to-world; its third column gives the direction
//   light.UpdateFromMatrix();               // _vPos and _vRot from the matrix
//   light.bEnabled = 1;
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

enum SceneLightType : int32_t {
    SceneLightType_Directional = 0,
    SceneLightType_Point = 1,
    SceneLightType_Spot = 2,
    SceneLightType_Tube = 3,
    SceneLightType_Rectangular = 4,
    SceneLightType_Sphere = 5,
};

struct SceneLight {
    static constexpr int kNameSize = 64;

    // The defaults below; the name "0x<address>" is written last, then the light is off.
    SceneLight();

    // Direction and position from _mMatrix: _vRot is the forward axis (0, 0, -1)
    // turned by the matrix's rotation, in degrees per component; _vPos its
    // translation. False when the matrix does not decompose (then _vPos is its
    // last column as it stands). Marks the light dirty.
    bool UpdateFromMatrix();
    // Copies at most kNameSize - 2 characters, as lights read from files are named.
    void SetName(const char* name);

    glm::mat4 _mMatrix{1.0f};
    glm::mat4 _mMatrixSave{1.0f}; // kept by drawing while _mMatrix holds the world matrix
    char _mName[kNameSize] = {};  // the GPU reads these bytes as a mat4 nothing uses
    glm::vec3 _vPos{0.0f};
    float range = -1.0f;          // -1: none
    glm::vec3 _vRot{0.0f};        // degrees; nothing on the GPU reads it
    float intensity = 1.0f;
    glm::vec3 color{1.0f};
    float innerConeCos = 0.0f;
    float outerConeCos = 0.13507558f; // cos(-1) x 0.25
    int32_t type = SceneLightType_Directional;
    int32_t bEnabled = 0;
    int32_t bDirty = 1;
    int32_t bGenerateShadows = 1;
    float width = 0.0f;  // radius of sphere and tube lights
    float height = 0.0f; // length of tube lights
    int32_t padding = 0;
};

static_assert(sizeof(SceneLight) == 272, "one std140 entry of the light block");
static_assert(offsetof(SceneLight, _mName) == 128 && offsetof(SceneLight, _vPos) == 192 &&
                  offsetof(SceneLight, range) == 204 && offsetof(SceneLight, _vRot) == 208 &&
                  offsetof(SceneLight, color) == 224 && offsetof(SceneLight, type) == 244 &&
                  offsetof(SceneLight, bEnabled) == 248 && offsetof(SceneLight, width) == 260 &&
                  offsetof(SceneLight, height) == 264,
              "the light block's std140 offsets");
