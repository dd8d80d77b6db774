#pragma once
// The chequered bouncing ball: a latitude/longitude sphere built once from
// its counts, drawn every frame as filled triangles in two colours, and
// squashed like a bouncing ball while its lowest point dips below the floor.
//
//   fx->SetState(1);          // OnStartDemo: the sphere's vertex and triangle lists
//   fx->ExternalUpdate();     // OnUpdate: squash, world positions, triangles appended
//
// N = NbColorPerCircle x NbCellPerColor cells per circle: latitudes 0 (the
// top pole) to N - 2 (the bottom pole), longitudes 0 to 2N - 3, so the ball
// has 2 + (N - 3)(2N - 2) vertices and 4(N - 1)(N - 3) triangles. Radius and
// counts shape the ball only when it is built; the squash reads "Radius"
// every frame.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "veltrions/tesmar/VectorObjects/CountRange.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

struct BoingVertex {
    glm::vec3 local{0.0f}; // on the sphere of the radius at build time
    glm::vec3 world{0.0f}; // rewritten every frame
    int32_t j = 0;         // latitude
    int32_t i = 0;         // longitude
};

struct BoingTriangle {
    int32_t v[3] = {0, 0, 0}; // vertex indices
    int32_t parity = 0;       // 0 Color0, 1 Color1
};

class fxObjBoing : public FxClass<fxObjBoing, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjBoing";
    static constexpr CountRange kColorsPerCircle{4, 32};
    static constexpr CountRange kCellsPerColor{1, 4};

    explicit fxObjBoing(FxClassInfo* info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjBoing& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // The model matrix squashed about the ball's centre when its lowest point
    // (by the centre's height and `radius` alone) lies below `floorHeight`
    // while the centre stays above it: heights scaled so the lowest point
    // rests on the floor, sides widened by up to the inverse of that scale.
    static glm::mat4 Squash(const glm::mat4& model, float radius, float floorHeight, float boundciness);

    rvTransform3D Transform;
    float Radius = 1.0f;
    float Boundciness = 1.0f; // 0: no widening, 1: the volume's worth
    int32_t NbColorPerCircle = 16;
    int32_t NbCellPerColor = 1;
    glm::vec4 Color0{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 Color1{1.0f, 0.0f, 0.0f, 1.0f};
    float FloorHeight = 0.0f;
    bool FloorDebug = false;

    int32_t cellsPerCircle = -1; // N of the last build; -1 before it
    std::vector<BoingVertex> vertices;
    std::vector<BoingTriangle> triangles;

private:
    // The index of vertex (j, i) for 0 <= j <= N - 2 and 0 <= i <= 2N - 2,
    // appended on first use. Every longitude of latitude 0 is the top pole,
    // every longitude of latitude N - 2 the bottom pole, and longitude 2N - 2
    // is longitude 0: those share one vertex, found by their indices (a
    // distance test would also merge distinct vertices of a small or finely
    // divided ball, whose neighbours lie closer than any fixed tolerance).
    int32_t FindOrAddVertex(int32_t j, int32_t i);
    // Appended unless two of the indices are equal (the cells at the poles).
    void AddTriangle(int32_t a, int32_t b, int32_t c, int32_t parity);

    std::vector<int32_t> vertexSlots; // (N - 1) x (2N - 2): index of each (j, i) made, -1 before
};
