// The ambient particles effect without GL: its class and the camera offset
// that scrolls the field.
#include "nimbar/effects/particles/fxAmbientParticles.h"

#include "effects/EffectClassChecks.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// Drives the effect's camera methods directly with matrices and time steps, and reads cameraOffset
// back, so nothing has to be drawn. Ambient owns an effect made from JSON properties, and its
// arrow operator casts on each use, throwing std::bad_cast if another class was made. The offset
// builds up from one UpdateCameraOffset call to the next, measured from a reference point that the
// effect keeps. A test therefore either records a starting offset or places the reference point
// first. The class declaration is compared with a full table of attributes.
struct Ambient {
    explicit Ambient(const std::string& properties = "")
        : effect(MakeEffect(R"({"Class": "fxAmbientParticles", "Properties": {)" + properties + "}}")) {}
    fxAmbientParticles* operator->() const { return &dynamic_cast<fxAmbientParticles&>(*effect); }
    std::unique_ptr<fxBase> effect;
};

// Camera-to-world of an eye at `eye` looking along `direction` (up +y).
glm::mat4 Looking(const glm::vec3& eye, const glm::vec3& direction) {
    // lookAt gives world-to-view, hence the inverse. A direction parallel to +y would make its
    // cross product zero and the matrix NaN.
    return glm::inverse(glm::lookAt(eye, eye + direction, glm::vec3(0.0f, 1.0f, 0.0f)));
}

} // namespace

TEST(fxAmbientParticles, IsTheRegistrysClass19WithItsAttributesInOrder) {
    const FxClassInfo& info = *fxAmbientParticles::DeclareAttributes();
    // Each row gives name, type, default, lower and upper bound, then the names of an enum. The
    // order of the rows is part of what is checked, so a new attribute needs its row in the
    // matching place.
    ExpectOwnAttributes(info, {{"BlendMode", Type::Enum, 1, 0, 0, "None|Alpha|Add|Max"},
                               {"Shape", Type::Enum, 0, 0, 0, "Sphere|Square|Bubble|Diamond|Cross|Circle"},
                               {"Seed", Type::Int, 0},
                               {"GlobalMotion", Type::Vec3, 0, -10, 10},
                               {"CameraMotionScale", Type::Vec4, 1, 0, 10},
                               {"NoiseMotion", Type::Float, 1, 0, 1},
                               {"LightPosXY", Type::Vec2, 1.5f, -10, 10},
                               {"LightRotZ", Type::Float, 0.7f},
                               {"LightAperture", Type::Float, 0.15f, 0, 1.5707964f},
                               {"LightFallback", Type::Float, 0.15f, 0, 1.5707964f},
                               {"LightDistance", Type::Float, 0.25f, 0, 10},
                               {"Color0", Type::ColorRGBA, 0},
                               {"Color1", Type::ColorRGBA, 1},
                               {"Scale", Type::Float, 0.5f, 0, 2},
                               {"Size", Type::Float, 0.25f, 0, 0.5f},
                               {"Blur", Type::Float, 0.75f, 0, 1},
                               {"Density", Type::Int, 10, 0, 20},
                               {"zScale", Type::Float, 0.8f, 0, 1},
                               {"zAlpha", Type::Float, 0.8f, 0, 1},
                               {"Spotlight", Type::Float, 0, 0, 1},
                               {"UseStencil", Type::Bool, 0},
                               {"DebugGrid", Type::Bool, 0},
                               {"DebugLight", Type::Bool, 0}});
    EXPECT_FALSE(info.FindAttribute("Seed")->HasRange());
    EXPECT_FALSE(info.FindAttribute("LightRotZ")->HasRange());
    EXPECT_EQ(info.group, "2d");
    EXPECT_EQ(info.editorColor, 0xff6a662au);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    // Compares addresses: the registry must hand out this very record, not an equal copy.
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxAmbientParticles"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 19);
}

TEST(fxAmbientParticles, SavedValuesLoadBackTheSame) {
    // Each value differs from its default, and dotted names set one component while the others
    // keep theirs.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxAmbientParticles", "Properties": {
        "BlendMode": 2, "Shape": 3, "Seed": 7, "GlobalMotion.z": 1.5, "CameraMotionScale.w": 4, "Density": 5,
        "Color1.g": 0.5, "Scale": 0.75, "UseStencil": true, "DebugLight": true}})");
}

TEST(fxAmbientParticles, AStillCameraDriftsTheFieldByTheGlobalMotion) {
    Ambient a(R"("GlobalMotion.z": 1)");
    const glm::mat4 camera = Looking({3.0f, 4.0f, 5.0f}, {0.0f, 0.0f, -1.0f});
    a->SetReferencePoint(camera);
    // With w = 1 the reference starts at z = 6, one unit behind the eye at 5, and the update moves
    // it to z = 4, one unit ahead. Those 2 units count as forward motion although the camera
    // stands still.
    a->UpdateCameraOffset(camera, 0.0f); // the start's reference lies behind the eye: a jump of 2w
    const glm::vec3 start = a->cameraOffset;
    EXPECT_NEAR(start.z, 2.0f, 1e-5f) << "w is 1";
    // 60 steps of 1/60 s at a GlobalMotion.z of 1 add up to 1. The camera does not move, so the
    // starting jump is not repeated and x and y stay as they were.
    for (int frame = 0; frame < 60; ++frame) a->UpdateCameraOffset(camera, 1.0f / 60);
    EXPECT_NEAR(a->cameraOffset.z - start.z, 1.0f, 1e-4f) << "one layer per second";
    EXPECT_NEAR(a->cameraOffset.x, start.x, 1e-5f);
    EXPECT_NEAR(a->cameraOffset.y, start.y, 1e-5f);
}

TEST(fxAmbientParticles, CameraMotionFollowsTheScaleAndAZeroScaleFreezesIt) {
    struct Case {
        const char* properties;
        glm::vec3 offsetAfter; // the camera flew 3 units forward (-z), then 2 right (+x)
    };
    // The x, y and z scales multiply the motion on their own axis: at 0.5, 2 units right give 1
    // and 3 units forward give 1.5. Forward flight goes towards -z but raises offset z.
    const Case cases[] = {
        {R"("CameraMotionScale.w": 2)", {2.0f, 0.0f, 3.0f}},
        {R"("CameraMotionScale.x": 0.5, "CameraMotionScale.z": 0.5, "CameraMotionScale.w": 2)", {1.0f, 0.0f, 1.5f}},
        {R"("CameraMotionScale.x": 0, "CameraMotionScale.y": 0, "CameraMotionScale.z": 0, "CameraMotionScale.w": 2)",
         {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        Ambient a(c.properties);
        const glm::vec3 forward(0.0f, 0.0f, -1.0f);
        // The point lies w = 2 ahead of an eye at the origin. Placing it by hand avoids the
        // starting jump, so the offsets hold the flight alone. The point then goes to (0, 0, -5)
        // and (2, 0, -5), the same distances as the eye, so w does not show in the result.
        a->referencePoint = glm::vec3(0.0f, 0.0f, -2.0f); // as the first update leaves it
        // A time step of 0 keeps any drift over time out of the sum.
        a->UpdateCameraOffset(Looking({0.0f, 0.0f, -3.0f}, forward), 0.0f);
        a->UpdateCameraOffset(Looking({2.0f, 0.0f, -3.0f}, forward), 0.0f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a->cameraOffset[i], c.offsetAfter[i], 1e-5f) << i;
    }
}
