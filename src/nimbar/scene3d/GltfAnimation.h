#pragma once
// Animations and skins of a glTF model (GltfNodeTree builds and evaluates them).
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cfloat>
#include <string>
#include <vector>

struct GltfNode;

struct GltfAnimSampler {
    int interpolation = 0;        // the file's kind (platform::GltfInterpolation); evaluated linearly
    std::vector<float> keyTimes;  // seconds
    std::vector<glm::vec4> outputs; // one value per key (vec3 values with w 0)
};

struct GltfAnimChannel {
    int path = 0;          // platform::GltfPath: 1 translation, 2 rotation, 3 scale, 4 weights
    GltfNode* target = nullptr;
    int samplerIndex = 0;
};

struct GltfAnimation {
    static constexpr size_t kMaxName = 255;

    std::string name; // the file's (at most kMaxName characters), else "Anim:<position in the list>"
    std::vector<GltfAnimSampler> samplers;
    std::vector<GltfAnimChannel> channels; // those whose node exists in the loaded scene
    float start = FLT_MAX;  // earliest key of all samplers
    float end = FLT_MIN;    // latest key (the smallest normal float before any key)
};

struct GltfSkin {
    static constexpr size_t kMaxName = 255;

    std::string name; // the file's (at most kMaxName characters), else "Skin:<index in the file>"
    GltfNode* skeleton = nullptr;
    std::vector<glm::mat4> inverseBindMatrices; // one per joint
    std::vector<GltfNode*> joints;              // those found in the loaded scene, at most GltfMesh::kMaxJoints
};
