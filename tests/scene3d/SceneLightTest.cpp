// The light record: its defaults, its byte layout (one std140 entry of the
// light block) and what it reads from its matrix.
#include "nimbar/scene3d/SceneLight.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

// Pins the light record in three respects: the values a fresh one holds, the bytes it shares with
// the light block, and what it derives from its own matrix. Records are built on the stack and
// their members compared directly. UpdateFromMatrix turns _mMatrix into _vRot and _vPos and raises
// bDirty, while SetName fills the fixed _mName array.
TEST(SceneLight, StartsDisabledWithoutRangeAndNamedAfterItsAddress) {
    const SceneLight light;
    char own[32];
    std::snprintf(own, sizeof own, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&light)));
    EXPECT_STREQ(light._mName, own);
    EXPECT_EQ(light.bEnabled, 0);
    EXPECT_EQ(light.range, -1.0f);
    EXPECT_EQ(light.intensity, 1.0f);
    EXPECT_EQ(light.color, glm::vec3(1.0f));
    EXPECT_EQ(light.innerConeCos, 0.0f);
    EXPECT_FLOAT_EQ(light.outerConeCos, 0.13507558f);
    EXPECT_EQ(light.type, SceneLightType_Directional);
    EXPECT_EQ(light.bDirty, 1);
    EXPECT_EQ(light.bGenerateShadows, 1);
    EXPECT_EQ(light._mMatrix, glm::mat4(1.0f));
    EXPECT_EQ(light._mMatrixSave, glm::mat4(1.0f));
}

TEST(SceneLight, IsOneEntryOfTheLightBlockByteForByte) {
    // The last member ends at 264 + 4 = 268; std140 rounds an array entry up to a multiple of 16,
    // here 17 * 16 = 272.
    EXPECT_EQ(sizeof(SceneLight), 272u);
    struct Case {
        size_t offset, want;
        const char* member;
    };
    // A vec3 starts on a multiple of 16 and a 4-byte member fills its tail: _vPos at 192 takes 12
    // bytes, so range sits at 204. Inserting or reordering a member would shift what the shader
    // reads.
    for (const Case& c : {Case{offsetof(SceneLight, _mMatrix), 0, "_mMatrix"},
                          Case{offsetof(SceneLight, _mMatrixSave), 64, "_mMatrixSave"},
                          Case{offsetof(SceneLight, _mName), 128, "_mName"},
                          Case{offsetof(SceneLight, _vPos), 192, "_vPos"},
                          Case{offsetof(SceneLight, range), 204, "range"},
                          Case{offsetof(SceneLight, _vRot), 208, "_vRot"},
                          Case{offsetof(SceneLight, intensity), 220, "intensity"},
                          Case{offsetof(SceneLight, color), 224, "color"},
                          Case{offsetof(SceneLight, innerConeCos), 236, "innerConeCos"},
                          Case{offsetof(SceneLight, outerConeCos), 240, "outerConeCos"},
                          Case{offsetof(SceneLight, type), 244, "type"},
                          Case{offsetof(SceneLight, bEnabled), 248, "bEnabled"},
                          Case{offsetof(SceneLight, bDirty), 252, "bDirty"},
                          Case{offsetof(SceneLight, bGenerateShadows), 256, "bGenerateShadows"},
                          Case{offsetof(SceneLight, width), 260, "width"},
                          Case{offsetof(SceneLight, height), 264, "height"}}) {
        EXPECT_EQ(c.offset, c.want) << c.member;
    }
}

TEST(SceneLight, ReadsItsDirectionInDegreesAndItsPositionFromItsMatrix) {
    struct Case {
        glm::mat4 matrix;
        glm::vec3 rotation, position;
    };
    // Degrees in a radian, 180 / pi. _vRot is the unit forward axis times this, not three Euler
    // angles: the identity looks along -z and gives (0, 0, -k), a quarter turn about y sends -z to
    // -x and gives (-k, 0, 0).
    const float k = 57.29578f;
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
    for (const Case& c : std::initializer_list<Case>{
             {glm::mat4(1.0f), {0, 0, -k}, {0, 0, 0}},
             {glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)), {0, 0, -k}, {1, 2, 3}},
             {glm::translate(glm::mat4(1.0f), glm::vec3(0, 4, 0)) * turned, {-k, 0, 0}, {0, 4, 0}}}) {
        SceneLight light;
        // A new record starts with bDirty at 1, so without this the last check would pass even if
        // the update left the flag alone.
        light.bDirty = 0;
        light._mMatrix = c.matrix;
        EXPECT_TRUE(light.UpdateFromMatrix());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(light._vRot[i], c.rotation[i], 1e-3f);
            EXPECT_NEAR(light._vPos[i], c.position[i], 1e-5f);
        }
        EXPECT_EQ(light.bDirty, 1);
    }
}

TEST(SceneLight, NamesAreCutToSixtyTwoCharacters) {
    SceneLight light;
    light.SetName(std::string(100, 'x').c_str());
    // _mName spans bytes 128 to 191, so 62 characters leave room for the terminator this
    // conversion relies on.
    EXPECT_EQ(std::string(light._mName), std::string(62, 'x'));
}
