#pragma once
// The camera block every render buffer carries: camera values, the matrices
// computed from them, and lazily cached inverses. Matrices are column-major,
// right-handed, clip depth -1..1 (glm conventions).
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
