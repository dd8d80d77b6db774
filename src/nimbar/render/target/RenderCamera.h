#pragma once
// The camera block every render buffer carries: camera values, the matrices
// computed from them, and lazily cached inverses. Matrices are column-major,
// right-handed, clip depth -1..1 (glm conventions).
//
//   UpdateCamera(camera, glm::mat4(1.0f), width, height); // after the values change
//   const glm::mat4& cameraToWorld = GetInverseView(camera); // computed once per update
//   ExtractCameraAngles(camera, camera); // after a writer stored its own view
//
// The arithmetic only: no GL, no render buffer. RenderBuffer's camera members
// call these with the buffer's framebuffer size. Copying the block (plain
// assignment) copies every value, matrix, cached inverse and validity byte.
#include <glm/glm.hpp>

#include <cstdint>

struct RenderCamera {
    float orbitDistance = 20.0f;
    float polarAngle = 1.0f;    // radians
    float azimuthAngle = 0.744f; // radians
    glm::vec2 pan{0.0f, 0.0f};
    float fieldOfView = 1.0471967f; // radians
    glm::vec3 position{0.0f, 0.0f, 100.0f};
    glm::vec3 eulerAngles{0.0f, 0.0f, 0.0f}; // radians, about x, y, z
    glm::vec3 scale{1.0f, 1.0f, 1.0f};
    glm::vec3 lookAtTarget{0.0f, 0.0f, 0.0f};
    glm::vec3 lookAtEye{10.0f, 10.0f, 10.0f};
    float nearPlane = 0.01f;
    float farPlane = 1000.0f;
    int32_t projectionMode = 0; // 2 selects the look-at camera
    uint8_t orbit = 0;
    // Values the camera effect keeps here; only initialised and copied.
    float effectValue = 1.0f;
    uint8_t effectFlag = 1;
    int32_t effectMode = 1;

    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 model{1.0f};
    glm::mat4 modelView{1.0f};
    glm::mat4 mvp{1.0f};
    glm::mat4 inverseProjection{1.0f};
    glm::mat4 inverseView{1.0f};
    glm::mat4 inverseModel{1.0f};
    glm::mat4 inverseMvp{1.0f};
    uint8_t inverseProjectionValid = 0;
    uint8_t inverseViewValid = 0;
    uint8_t inverseModelValid = 0;
    uint8_t inverseMvpValid = 0;
};

// Recomputes projection, view and MVP = projection x view x model for a
// picture of width x height pixels and invalidates every cached inverse. The
// model and model-view matrices belong to their writers and stay unchanged.
//   orbit set: eye on a sphere around (0, 1, 0), panned in the view plane;
//   projection mode 2: look-at from lookAtEye to lookAtTarget, y up;
//   otherwise: eye at position, rotated by RotationFromEulerAngles.
void UpdateCamera(RenderCamera& camera, const glm::mat4& model, float width, float height);

// A writer's model matrix: model-view and MVP follow, their cached inverses
// go stale; projection and view stay.
void SetModelMatrix(RenderCamera& camera, const glm::mat4& model);

// Cached inverses: computed on the first request after an update, then reused.
const glm::mat4& GetInverseProjection(RenderCamera& camera);
const glm::mat4& GetInverseView(RenderCamera& camera); // camera to world
const glm::mat4& GetInverseModel(RenderCamera& camera);
const glm::mat4& GetInverseMvp(RenderCamera& camera);

// Writes the eye position and Euler angles of `source`'s inverse view into
// `block`, so that UpdateCamera in mode 0 reproduces that view.
void ExtractCameraAngles(RenderCamera& block, RenderCamera& source);

// R = Rz(angles.z) x Rx(angles.x) x Ry(angles.y): the camera-to-world rotation
// of mode 0 (the camera looks along -R[2] with R[1] up).
glm::mat3 RotationFromEulerAngles(const glm::vec3& angles);
// The angles of that same order; x in -pi/2..pi/2. When x is +-pi/2 only
// z + y (or z - y) is defined: y is then 0.
glm::vec3 EulerAnglesOfRotation(const glm::mat3& rotation);
