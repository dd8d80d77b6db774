/*
 * Names a scene light and derives its position and direction from its matrix, marking it dirty for
 * whoever consumes it.
 */
#include "nimbar/scene3d/SceneLight.h"

#include "nimbar/core/rvTransform.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <cstdio>
#include <cstring>

SceneLight::SceneLight() {
    std::snprintf(_mName, sizeof _mName, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    bEnabled = 0;
}

void SceneLight::SetName(const char* name) {
    // Clearing the whole array removes the tail of a longer old name and supplies the terminator,
    // which strncpy omits when it cuts a name at 62 characters.
    std::memset(_mName, 0, sizeof _mName);
    std::strncpy(_mName, name, kNameSize - 2);
}

bool SceneLight::UpdateFromMatrix() {
    // An identity matrix gives q = (w 1, x 0, y 0, z 0), and the formula below then yields (0, 0,
    // -1).
    const glm::quat q = glm::quat_cast(glm::mat3(_mMatrix));
    // The forward axis (0, 0, -1) turned by q.
    const glm::vec3 forward(-2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.x * q.w - q.y * q.z),
                            2.0f * (q.x * q.x + q.y * q.y) - 1.0f);
    _vRot = forward * kDegreesPerRadian;
    glm::vec3 scale, translation, skew;
    glm::quat orientation;
    glm::vec4 perspective;
    const bool decomposed = glm::decompose(_mMatrix, scale, orientation, translation, skew, perspective);
    _vPos = decomposed ? translation : glm::vec3(_mMatrix[3]);
    bDirty = 1;
    return decomposed;
}
