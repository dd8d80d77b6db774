#pragma once
// The glenz polyhedron: a transparent cube whose faces each split into four
// triangles meeting at a peak above (or below) the face centre, 14 vertices
// and 24 triangles. Neighbouring triangles alternate between two colour sets,
// each with an "Out" colour for a triangle turned to the eye and an "In"
// colour for one seen through the front; the triangles go to the display
// sorted along the camera's axis, the nearest first. "WallPos" clamps every
// vertex from below on each axis, flattening the object against three planes.
//
//   fx->SetState(1);          // OnStartDemo: the vertex and triangle lists
//   fx->ExternalUpdate();     // OnUpdate: world positions, depths, facing, triangles appended
//
// The camera is the current render buffer's (its inverse view). Drawn
// nearest first, the far triangles fail a depth test that the near ones
// wrote: render the glenz with a display that tests depth without writing it.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class VectorDisplay;

struct GlenzVertex {
    glm::vec3 unit{0.0f};  // before its radius
    glm::vec3 world{0.0f}; // rewritten every frame
    int32_t number = 0;
};

struct GlenzTriangle {
    int32_t v[3] = {0, 0, 0}; // vertex numbers; (P - Q) x (R - Q) points into the object
    int32_t parity = 0;       // position in the list modulo 2
    float depth = 0.0f;       // centre along the camera's backward axis, rewritten every frame
    bool drawn = false;
    bool facing = false; // the outer side is turned to the eye
};

class fxObjGlenz : public FxClass<fxObjGlenz, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjGlenz";
    static constexpr int kVertexCount = 14;
    static constexpr int kTriangleCount = 24;

    explicit fxObjGlenz(FxClassInfo* info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjGlenz& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    rvTransform3D Transform;
    float RadiusCube = 1.0f;
    float RadiusPeak = 1.0f; // larger raises a pyramid on each face, smaller sinks it
    glm::vec4 ColorPoly0Out{0.0f, 0.0f, 1.0f, 0.5f};
    glm::vec4 ColorPoly0In{0.0f, 0.0f, 1.0f, 0.5f};
    glm::vec4 ColorPoly1Out{1.0f, 0.0f, 0.0f, 0.5f};
    glm::vec4 ColorPoly1In{1.0f, 0.0f, 0.0f, 0.5f};
    glm::vec3 WallPos{-100.0f, -100.0f, -100.0f};
    bool WallDebug = false;
    std::vector<GlenzVertex> vertices;
    std::vector<GlenzTriangle> triangles;

private:
    void PlaceVertices(const glm::mat4& model);
    void MeasureTriangles(const glm::vec3& eye, const glm::vec3& axis);
    // The undrawn triangle of largest depth, the first in list order among equals.
    GlenzTriangle& NextToDraw();
    void AddWallSlabs(VectorDisplay& display, const glm::vec3& centre) const;
};
