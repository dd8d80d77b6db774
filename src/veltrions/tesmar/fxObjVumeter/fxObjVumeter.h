#pragma once
// A grid of level bars standing on the object's plane, like a spectrum
// analyser laid on a floor: NbVumeterX by NbVumeterZ boxes, each as high as a
// sum of rectified cosine waves running along the grid's rows and columns,
// divided by the sum of the six wave heights, and coloured from Color0 at the
// bottom towards Color1 as it rises. Music reaches the bars only through
// drivers on the wave attributes (a spectrum driver per height).
//
//   fx->SetState(1);          // OnStartDemo: the bar layout and the height sum
//   fx->ExternalUpdate();     // OnUpdate: clock += TimeScale x step, six quads per bar
//
// The layout and the height sum are fixed when the effect is initialised,
// before the timeline's drivers first apply: give the heights non-zero values
// in the file. The wave clock starts at 0 when the effect is made and is
// never reset; it advances only in frames the effect draws.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "veltrions/tesmar/VectorObjects/CountRange.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class VectorDisplay;

struct VumeterBar {
    glm::vec3 centre{0.0f}; // y always 0: the bar stands on the object's plane
    float halfWidth = 0.0f; // in x
    float halfDepth = 0.0f; // in z
    int32_t i = 0;          // grid column
    int32_t j = 0;          // grid row
    float level = 0.0f;     // normalised, rewritten every frame
};

class fxObjVumeter : public FxClass<fxObjVumeter, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjVumeter";
    static constexpr CountRange kBarsPerSide{4, 32};

    explicit fxObjVumeter(FxClassInfo* info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjVumeter& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // The waves' sum for a bar at times tx (its column) and tz (its row),
    // before the division by the height sum.
    float WaveLevel(float tx, float tz) const;
    // The drawn height, 0..1 of Size.y for levels 0..1: the normalised level
    // raised to HeightPow. A level or height that is not a finite number (the
    // heights summing to 0, a negative level under a fractional power) draws
    // as a flat tile.
    float BarHeight(float level) const;

    rvTransform3D Transform;
    glm::vec3 Size{1.0f, 1.0f, 1.0f}; // the grid's extent in x and z, the full bar height in y
    int32_t NbVumeterX = 4;
    int32_t NbVumeterZ = 4;
    float SpaceBetween = 0.1f; // fraction of each cell left empty
    glm::vec4 Color0{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 Color1{1.0f, 1.0f, 1.0f, 1.0f};
    bool ColorBlack = true; // faces in the display's back colour, edges in the bar colours
    float TimeScale = 1.0f;
    float TimeStep = 0.1f; // seconds between neighbouring bars
    glm::vec3 PeriodsX{1.0f, 0.5f, 0.25f};
    glm::vec3 PeriodsZ{1.0f, 0.5f, 0.25f};
    glm::vec3 PhasesX{0.0f, 0.25f, 0.5f};
    glm::vec3 PhasesZ{0.0f, 0.25f, 0.5f};
    glm::vec3 HeightsX{1.0f, 0.5f, 0.25f};
    glm::vec3 HeightsZ{1.0f, 0.5f, 0.25f};
    float HeightPow = 1.0f;
    bool Debug = false;

    std::vector<VumeterBar> bars;
    float heightSum = 0.0f; // of the six heights when initialised
    float clock = 0.0f;     // seconds

private:
    void AddBar(int32_t i, int32_t j, int32_t columns, int32_t rows);
    void AddBarBox(VectorDisplay& display, const VumeterBar& bar, float height, const glm::mat4& model,
                   float fade) const;
};
