#pragma once
// Bends what another effect's vector scene just drew: every vertex inside an
// ellipsoid zone moves along a direction by a sine of its squared distance
// from the zone's centre and of time, fading to nothing at the zone's border.
// It stands after the source effect and before the display renders, on the
// same render buffer; several waves on one source add up.
//
//   fx->SetState(1);        // OnStartDemo: "Source" found, or one log line
//   fx->ExternalUpdate();   // OnUpdate: the source's vertices of this frame moved in place
//
// Only a draw of the source into the current vector display in this frame
// moves anything: the root node's counts of an older draw, or of a draw into
// another display, name other effects' primitives.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <glm/glm.hpp>

#include <string>

class SceneNode;
class VectorDisplay;

class fxVectorDeformWave : public FxClass<fxVectorDeformWave, fxBase> {
public:
    static constexpr const char* kClassName = "fxVectorDeformWave";
    static constexpr uint32_t kEditorColor = 0xff5ceaf4; // the "Vector" group's
    static constexpr float kMinDirectionLength = 0.0001f;

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxVectorDeformWave& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // The source effect's scene root; null when none was found or it is gone.
    SceneNode* GetSourceScene() const;
    // Refreshes direction, zone centre and rotation (from `root` when the
    // zone is attached), fade and time; false when the wave moves nothing: a
    // zone side not above 0, a direction not finite or not longer than 0.0001.
    bool UpdateZone(const SceneNode* root);
    // Moves the positions of `vertices` (count n) inside the zone.
    void ApplyWave(VectorVertex* vertices, int n) const;
    // The vertices [min(before, n), min(after, n)) of an array of n; nothing when empty.
    void ApplyToRange(VectorVertex* vertices, int n, int before, int after) const;
    // Every list entry the root appended in this frame to `display`.
    void ApplyToDisplay(VectorDisplay& display, const SceneNode& root) const;

    std::string Source;
    DependencyLink<fxBase> source; // the effect "Source" named at the start
    glm::vec3 ZonePos{0.0f, 0.0f, 0.0f};
    glm::vec3 ZoneSize{0.5f, 0.5f, 0.5f};
    glm::vec3 WaveDir{0.0f, 0.0f, 0.0f};
    glm::vec2 WaveMinMax{-0.1f, 0.1f};
    float WavePeriod1 = 1.0f; // speed in time
    float WavePeriod2 = 1.0f; // frequency over the squared zone radius
    float WavePhase = 0.0f;
    float fade = 1.0f;
    bool ZoneAttached = false;
    bool Debug = false; // stored and saved only
    glm::vec3 zoneCentre{0.0f};
    glm::mat3 zoneRotation{1.0f};
    glm::vec3 unitDirection{0.0f};
    float time = 0.0f;
};
