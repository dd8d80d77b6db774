#pragma once
// The production's glTF scene drawn again and again along the warp: a glTF
// loader effect whose model is fixed up by mesh name when it loads, then
// drawn "MeshCount" times, copy k moved to z = -(MeshStart + k) x warp_length
// - warp_offsetz (the "Mesh_Var" elements; nothing is drawn while warp_length
// is not positive). Lights near the room's ends (model points (0, 0, -54)
// and the origin) are duplicated one warp length on, so each room is also lit
// by its neighbours' lamps.
//
//   {"Class": "fxRevealTesmar", "PropertiesDynamic": {"!GLTF": "mesh/RevealRoom.glb",
//    "MeshCount": 4, "MeshStart": 0, "TV Screen 0.TexRef": "Circuit_Buf"}}
//
// Mesh-name rules (prefixes, case-sensitive, at every load): "poster*" casts
// no shadow and moves by "Poster dec" along its first normal per copy;
// "TV_screen.000/.001/.002" and "cross_screen" take "TV Screen 0/1/2" and
// "TV Cross" where their material has no albedo; "laptop_screen*" always
// takes "Laptop". "TV_screen.002*" and "TV.002*" are hidden in copy 0.
// Main thread only.
#include "nimbar/scene3d/fxGLTFLoader.h"

#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <vector>

class fxRevealTesmar : public FxClass<fxRevealTesmar, fxGLTFLoader> {
public:
    static constexpr const char* kClassName = "fxRevealTesmar";
    static constexpr int kScreenCount = 5;
    // Each copy is a whole model draw with its own shadow pass.
    static constexpr int kMaxCopies = 64;
    // The model points whose neighbourhood is lit from the next room too.
    static constexpr float kRoomLength = 54.0f;

    struct PosterEntry {
        GltfMesh* mesh = nullptr;    // the model's
        glm::vec4 direction{0.0f};   // the first normal, w 0
    };

    explicit fxRevealTesmar(FxClassInfo* info);
    ~fxRevealTesmar() override;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxRevealTesmar& sample);

    void OnUpdate() override;
    void OnAttributeChanged(FxAttribute& attribute) override; // "HDR Map" applies whatever the timeline says
    void OnModelLoaded() override;

    std::array<Texture, kScreenCount> screens; // "TV Screen 0" .. "TV Screen 2", "TV Cross", "Laptop"
    std::vector<PosterEntry> posters;
    GltfMesh* tvScreenMesh = nullptr;
    GltfMesh* tvMesh = nullptr;
    int32_t meshCount = 1;
    int32_t meshStart = 0;
    float lightYOffset = 0.0f;   // "DuplicatedLight y offset"
    bool duplicateLights = true;
    float lightsScale = 0.05f;   // stored and saved only
    float posterDec = 0.03f;
    float distShadowHigh = 10.0f; // stored and saved only
    float distShadowMid = 20.0f;  // stored and saved only

private:
    void ApplyMeshRules(GltfMesh& mesh);
    // Appends the copies of the lights near the room's ends (removed after the copy's draw).
    void DuplicateLights(float warpLength);
    void DrawCopy(int k, float warpLength, float warpOffset);

    bool warnedCopies = false;
};
