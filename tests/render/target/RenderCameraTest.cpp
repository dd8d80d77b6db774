/*
 * Checks how a camera's settings become view, projection and mvp matrices, and how inverses and
 * angles are won back from them. UpdateCamera composes the matrices from the fields of the active
 * mode, the inverse getters keep their result until the next update, and ExtractCameraAngles goes
 * from a view back to a position and angles. The order matters: fields are set first, then the
 * update runs, then the matrices are read. Expected matrices are built separately with glm and
 * compared within a tolerance.
 */
#include "nimbar/render/target/RenderCamera.h"

#include "support/NearChecks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// The third column of a camera-to-world matrix is the camera's own z axis in world space. The
// camera looks down its negative z, hence the sign.
glm::vec3 Forward(const glm::mat4& cameraToWorld) { return -glm::vec3(cameraToWorld[2]); }

} // namespace

// No field is set before the update, so this pins the defaults: position 0, 0, 100, no rotation, a
// 60 degree field of view and depth planes at 0.01 and 1000.
TEST(RenderCamera, NewCameraLooksFromItsPositionDownNegativeZ) {
    RenderCamera camera;
    UpdateCamera(camera, glm::mat4(1.0f), 160.0f, 90.0f);

    const glm::mat4& cameraToWorld = GetInverseView(camera);
    ExpectNear(glm::vec3(cameraToWorld[3]), {0.0f, 0.0f, 100.0f});
    ExpectNear(Forward(cameraToWorld), {0.0f, 0.0f, -1.0f});
    ExpectNear(glm::vec3(cameraToWorld[1]), {0.0f, 1.0f, 0.0f});
    ExpectNear(camera.projection, glm::perspectiveFov(1.0471967f, 160.0f, 90.0f, 0.01f, 1000.0f));
}

TEST(RenderCamera, OrbitEyeSitsOnItsSphereAndLooksAtTheRaisedOrigin) {
    RenderCamera camera;
    camera.orbit = 1;
    UpdateCamera(camera, glm::mat4(1.0f), 200.0f, 100.0f);

    // Spherical coordinates with y up, radius 20 and angles 0.744 and 1.0, about (12.4, 10.8,
    // 11.4). The sphere is centred on the origin while the camera looks at (0, 1, 0), so 20 is not
    // the distance to the target.
    const glm::vec3 eye = 20.0f * glm::vec3(std::cos(0.744f) * std::sin(1.0f), std::cos(1.0f),
                                            std::sin(0.744f) * std::sin(1.0f));
    const glm::mat4& cameraToWorld = GetInverseView(camera);
    ExpectNear(glm::vec3(cameraToWorld[3]), eye);
    ExpectNear(Forward(cameraToWorld), glm::normalize(glm::vec3(0.0f, 1.0f, 0.0f) - eye));
    // The orbit projection has its own field of view, not the stored one.
    ExpectNear(camera.projection, glm::perspective(1.0471976f, 2.0f, 0.01f, 1000.0f));

    // A pan moves eye and target together, so the view direction stays.
    RenderCamera panned = camera;
    panned.pan = {3.0f, -2.0f};
    // The copy brought a cached inverse view with it. If the update did not drop that cache, the
    // eye read back below would not have moved at all. The reference cameraToWorld still describes
    // the unpanned camera.
    UpdateCamera(panned, glm::mat4(1.0f), 200.0f, 100.0f);
    ExpectNear(Forward(GetInverseView(panned)), Forward(cameraToWorld));
    // The pan is sqrt(13), about 3.6 long, so a bound of 3 shows that the eye moved without fixing
    // the exact offset.
    EXPECT_GT(glm::length(glm::vec3(GetInverseView(panned)[3]) - eye), 3.0f);
}

TEST(RenderCamera, LookAtModeLooksFromItsEyeToItsTarget) {
    RenderCamera camera;
    camera.projectionMode = 2;
    camera.lookAtEye = {4.0f, 5.0f, 6.0f};
    camera.lookAtTarget = {1.0f, 1.0f, 1.0f};
    UpdateCamera(camera, glm::mat4(1.0f), 64.0f, 64.0f);
    ExpectNear(camera.view, glm::lookAt(camera.lookAtEye, camera.lookAtTarget, glm::vec3(0.0f, 1.0f, 0.0f)));
}

// The scale by 7 in the stored matrices differs from the translation passed as argument, so an mvp
// built from the wrong one fails. Other code owns model and modelView, and an update must not
// overwrite them.
TEST(RenderCamera, MvpTakesTheModelArgumentAndLeavesModelMatricesToTheirWriters) {
    RenderCamera camera;
    camera.model = glm::scale(glm::mat4(1.0f), glm::vec3(7.0f));
    camera.modelView = camera.model;
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    UpdateCamera(camera, model, 64.0f, 32.0f);

    ExpectNear(camera.mvp, camera.projection * camera.view * model);
    ExpectNear(camera.model, glm::scale(glm::mat4(1.0f), glm::vec3(7.0f)));
    ExpectNear(camera.modelView, camera.model);
}

TEST(RenderCamera, EachInverseIsComputedOnceUntilTheNextUpdate) {
    using Getter = const glm::mat4& (*)(RenderCamera&);
    struct Case {
        const char* name;
        Getter get;
        glm::mat4 RenderCamera::*matrix;
    };
    for (const Case& c : std::initializer_list<Case>{{"projection", GetInverseProjection, &RenderCamera::projection},
                                                     {"view", GetInverseView, &RenderCamera::view},
                                                     {"model", GetInverseModel, &RenderCamera::model},
                                                     {"mvp", GetInverseMvp, &RenderCamera::mvp}}) {
        SCOPED_TRACE(c.name);
        RenderCamera camera;
        camera.model = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f));
        UpdateCamera(camera, camera.model, 64.0f, 64.0f);
        // Copied by value: the getter returns a reference, and the comparison after the overwrite
        // needs the earlier result.
        const glm::mat4 first = c.get(camera);
        ExpectNear(first, glm::inverse(camera.*c.matrix));

        // A writer that changes the matrix without an update sees the cache.
        camera.*c.matrix = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
        ExpectNear(c.get(camera), first);

        // The update rebuilds projection, view and mvp but leaves model as it was overwritten, so
        // in that row the fresh inverse is a scale by 0.5. This shows that the model's cache is
        // dropped too, although the update does not write its matrix.
        UpdateCamera(camera, camera.model, 64.0f, 64.0f);
        ExpectNear(c.get(camera), glm::inverse(camera.*c.matrix));
    }
}

// Several angle triples can describe one rotation, so getting the same triple back needs x within
// a quarter turn either way. y and z may go up to a half turn, as 2.5, -2.8 and 3.0 do here.
TEST(RenderCamera, ExtractedAnglesReproduceTheViewInModeZero) {
    // Both x and y non-zero: a decomposition in another order than the one
    // UpdateCamera composes fails exactly these.
    for (const glm::vec3& angles : {glm::vec3(0.3f, 0.7f, 0.0f), glm::vec3(-0.9f, 2.5f, 1.2f),
                                    glm::vec3(1.2f, -2.8f, -0.4f), glm::vec3(-0.2f, -0.1f, 3.0f)}) {
        SCOPED_TRACE(testing::Message() << angles.x << " " << angles.y << " " << angles.z);
        RenderCamera source;
        source.position = {1.0f, -2.0f, 30.0f};
        source.eulerAngles = angles;
        UpdateCamera(source, glm::mat4(1.0f), 64.0f, 64.0f);

        RenderCamera extracted;
        ExtractCameraAngles(extracted, source);
        ExpectNear(extracted.eulerAngles, angles);
        ExpectNear(extracted.position, source.position, 1e-3f);
        UpdateCamera(extracted, glm::mat4(1.0f), 64.0f, 64.0f);
        ExpectNear(extracted.view, source.view, 1e-3f);
    }
}

TEST(RenderCamera, AnyWrittenViewBecomesAnEquivalentModeZeroCamera) {
    // What the camera effect does: it writes a view, the angles are extracted,
    // and later updates in mode 0 must keep showing the same picture.
    RenderCamera camera;
    camera.view = glm::lookAt(glm::vec3(3.0f, 4.0f, 5.0f), glm::vec3(-1.0f, 2.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    // The view was written directly, without an update, so its cached inverse has to be marked
    // stale by hand. Otherwise a later read could return the inverse of an earlier view.
    camera.inverseViewValid = 0;
    // Kept as a copy because the update below overwrites camera.view. The extraction also runs in
    // place, with one camera as both source and destination.
    const glm::mat4 written = camera.view;
    ExtractCameraAngles(camera, camera);
    UpdateCamera(camera, glm::mat4(1.0f), 64.0f, 64.0f);
    ExpectNear(camera.view, written, 1e-3f);
}

// With x at a quarter turn, y and z rotate about the same axis and only their combination is
// determined. The angles may therefore come back different, so the rotations are compared instead.
TEST(RenderCamera, AnglesAtGimbalLockStillReproduceTheRotation) {
    for (float x : {1.5707964f, -1.5707964f}) {
        SCOPED_TRACE(x);
        const glm::mat3 rotation = RotationFromEulerAngles({x, 0.6f, -0.3f});
        const glm::mat3 again = RotationFromEulerAngles(EulerAnglesOfRotation(rotation));
        for (int c = 0; c < 3; ++c) ExpectNear(again[c], rotation[c], 1e-3f);
    }
}

// A size of 0 x 0 makes the aspect ratio 0 / 0, which is NaN in floats and would spread through
// the projection into mvp.
TEST(RenderCamera, AnUncreatedBufferStillGetsFiniteMatrices) {
    RenderCamera camera;
    UpdateCamera(camera, glm::mat4(1.0f), 0.0f, 0.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(camera.mvp[c][r]));
}
