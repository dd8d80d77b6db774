#include "nimbar/render/target/RenderCamera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The orbit camera keeps its own field of view, independent of the stored one.
constexpr float kOrbitFieldOfView = 1.0471976f;
constexpr float kQuarterTurn = 1.5707964f;

void ComputeOrbitView(RenderCamera& camera, float aspect) {
    const float polar = camera.polarAngle;
    const float azimuth = camera.azimuthAngle;
    const glm::vec3 direction(std::cos(azimuth) * std::sin(polar), std::cos(polar),
                              std::sin(azimuth) * std::sin(polar));
    const glm::vec3 right(std::cos(azimuth - kQuarterTurn), 0.0f, std::sin(azimuth - kQuarterTurn));
    const glm::vec3 up = glm::cross(direction, right);
    const glm::vec3 panOffset = -camera.pan.x * right + camera.pan.y * up;
    const glm::vec3 eye = camera.orbitDistance * direction + panOffset;
    const glm::vec3 target = glm::vec3(0.0f, 1.0f, 0.0f) + panOffset;
    camera.view = glm::lookAt(eye, target, up);
    camera.projection = glm::perspective(kOrbitFieldOfView, aspect, camera.nearPlane, camera.farPlane);
}

void ComputeEulerView(RenderCamera& camera) {
    const glm::mat3 r = RotationFromEulerAngles(camera.eulerAngles);
    camera.view = glm::lookAt(camera.position, camera.position - r[2], r[1]);
}

const glm::mat4& CachedInverse(glm::mat4& cache, uint8_t& valid, const glm::mat4& matrix) {
    if (!valid) {
        cache = glm::inverse(matrix);
        valid = 1;
    }
    return cache;
}

} // namespace

void UpdateCamera(RenderCamera& camera, const glm::mat4& model, float width, float height) {
    // An uncreated buffer has no size; a one-pixel picture keeps the
    // projection finite instead of dividing by zero.
    const float w = std::max(1.0f, width);
    const float h = std::max(1.0f, height);
    if (camera.orbit) {
        ComputeOrbitView(camera, w / h);
    } else {
        camera.projection = glm::perspectiveFov(camera.fieldOfView, w, h, camera.nearPlane, camera.farPlane);
        if (camera.projectionMode == 2)
            camera.view = glm::lookAt(camera.lookAtEye, camera.lookAtTarget, glm::vec3(0.0f, 1.0f, 0.0f));
        else
            ComputeEulerView(camera);
    }
    camera.mvp = camera.projection * camera.view * model;
    camera.inverseProjectionValid = 0;
    camera.inverseViewValid = 0;
    camera.inverseModelValid = 0;
    camera.inverseMvpValid = 0;
}

void SetModelMatrix(RenderCamera& camera, const glm::mat4& model) {
    camera.model = model;
    camera.modelView = camera.view * model;
    camera.mvp = camera.projection * camera.modelView;
    camera.inverseModelValid = 0;
    camera.inverseMvpValid = 0;
}

const glm::mat4& GetInverseProjection(RenderCamera& camera) {
    return CachedInverse(camera.inverseProjection, camera.inverseProjectionValid, camera.projection);
}

const glm::mat4& GetInverseView(RenderCamera& camera) {
    return CachedInverse(camera.inverseView, camera.inverseViewValid, camera.view);
}

const glm::mat4& GetInverseModel(RenderCamera& camera) {
    return CachedInverse(camera.inverseModel, camera.inverseModelValid, camera.model);
}

const glm::mat4& GetInverseMvp(RenderCamera& camera) {
    return CachedInverse(camera.inverseMvp, camera.inverseMvpValid, camera.mvp);
}

void ExtractCameraAngles(RenderCamera& block, RenderCamera& source) {
    const glm::mat4& cameraToWorld = GetInverseView(source);
    block.position = glm::vec3(cameraToWorld[3]);
    block.eulerAngles = EulerAnglesOfRotation(glm::mat3(cameraToWorld));
}

glm::mat3 RotationFromEulerAngles(const glm::vec3& angles) {
    const glm::mat4 rz = glm::rotate(glm::mat4(1.0f), angles.z, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 rx = glm::rotate(glm::mat4(1.0f), angles.x, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::mat4 ry = glm::rotate(glm::mat4(1.0f), angles.y, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::mat3(rz * rx * ry);
}

glm::vec3 EulerAnglesOfRotation(const glm::mat3& r) {
    // With R = Rz Rx Ry (glm: r[column][row]):
    //   row 2 = (-cos x sin y, sin x, cos x cos y)
    //   column 1 = (-sin z cos x, cos z cos x, sin x)
    // cos x comes from row 2 (not from sin x), which stays exact near +-pi/2.
    const float cosX = std::hypot(r[0][2], r[2][2]);
    const float x = std::atan2(r[1][2], cosX);
    if (cosX > 1e-6f) return {x, std::atan2(-r[0][2], r[2][2]), std::atan2(-r[1][0], r[1][1])};
    // Gimbal lock: column 0 is (cos(z +- y), sin(z +- y), 0); put it all in z.
    return {x, 0.0f, std::atan2(r[0][1], r[0][0])};
}
