#pragma once
// A block of Cubes x Cubes x Cubes small solid cubes filling a box of "Size".
// Closed ("Opened" 0) it looks like one big cube in "ColorOut"; opening it
// pushes the cubes apart by "Opened" and colours the faces that show inside
// by a ramp from "ColorIn0" at the block's centre to "ColorIn1" at its rim.
// "TransformCube" turns and scales every cube about its own centre.
//
//   fx->ExternalUpdate();     // OnUpdate: 6 Cubes^3 quads, computed anew every frame
//
// "Cubes" is clamped to 1..16 and written back: each frame appends 6 n^3
// quads (24,576 at 16), all of them rasterised.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "veltrions/tesmar/VectorObjects/CountRange.h"

#include <glm/glm.hpp>

#include <cstdint>

class VectorDisplay;
struct VectorVertex;

class fxObjCubemap : public FxClass<fxObjCubemap, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjCubemap";
    static constexpr CountRange kCubesPerEdge{1, 16};

    explicit fxObjCubemap(FxClassInfo* info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjCubemap& sample);

    void OnUpdate() override;

    rvTransform3D Transform;
    rvTransform3D TransformCube; // rotation and scale of each cube about its centre; its position has no effect
    int32_t Cubes = 3;
    glm::vec3 ColorOut{0.1f, 0.1f, 0.1f};
    glm::vec3 ColorIn0{0.5f, 0.5f, 0.5f};
    glm::vec3 ColorIn1{1.0f, 1.0f, 1.0f};
    glm::vec3 Size{1.0f, 1.0f, 1.0f};
    float Thickness = 0.3f; // of the faces' outlines
    float Opened = 0.0f;    // gap between neighbouring cubes
    float ColorInRamp = 1.0f; // kept in files; the ramp does not read it
    int32_t reportedCubes = 3; // the last count outside the range that was logged; none yet

private:
    struct Grid;
    void AddCube(VectorDisplay& display, const Grid& grid, const glm::ivec3& index, const glm::mat4& world,
                 const VectorVertex& pattern) const;
};
