#pragma once
// A bare 4x4 placement matrix, the interface every transform offers.
//
//   rvTransform3D t;                 // or rvTransform2D; both derive from rvTransform
//   t.position = {1, 2, 0};
//   t.Compose();                     // fields -> matrix, before drawing
//   t.SetMatrix(m, true);            // matrix -> fields, angles kept near their old values
//
// Matrices are glm's column-major mat4 (m[column][row]); points are column
// vectors, so in A * B the right-hand factor applies first. No dirty flag: the
// matrix and the fields agree only after Compose or SetMatrix.
#include <glm/mat4x4.hpp>

// Degrees <-> radians in single precision.
inline constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
inline constexpr float kDegreesPerRadian = 57.29578f;

class rvTransform {
public:
    virtual ~rvTransform() = default;

    // Rebuilds the matrix from the fields; a bare matrix has none.
    virtual void Compose() {}
    // Takes a matrix; subclasses decompose it into their fields.
    virtual void SetMatrix(const glm::mat4& m, bool keepContinuity);

    glm::mat4 matrix{1.0f}; // identity until composed or set
};

// v moved by whole multiples of (hi - lo) into [lo, hi) (for hi > lo); lo when hi == lo.
float WrapToRange(float v, float lo, float hi);

// Used by Decompose with keepContinuity: the angle taken within half a turn of
// the previous one, so successive decompositions do not jump by whole turns.
// A non-finite previous angle has nothing to stay near: the angle is returned as it is.
float WrapNear(float angle, float previous);
