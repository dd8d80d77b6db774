#include "nimbar/effects/camera/fxCamera.h"

#include "nimbar/core/RunMode.h"
#include "nimbar/render/buffer/RenderBuffer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const char* const kControlModeNames[CameraControlMode_Count] = {
    "None", "FreePad (When Selected)", "FreePad (Always)", "Locked", "Locked FreePad (Always)"};

// Below this a direction has no length to normalise.
constexpr float kNoLength = 1e-6f;
// The ranges the projection uses: at 0 degrees or a far plane at the near
// plane the matrix divides by zero, and beyond them the picture turns inside out.
constexpr float kMinFov = 1.0f, kMaxFov = 90.0f, kDefaultFov = 60.0f;
constexpr float kMinFar = 10.0f, kMaxFar = 1000.0f, kDefaultFar = 1000.0f;

RenderBuffer& CurrentBuffer() { return RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default; }

// A stored value within the range the projection accepts; NaN reads as the default.
float UsableValue(float value, float lo, float hi, float fallback) {
    return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
}

float ProjectionFov(float degrees) { return UsableValue(degrees, kMinFov, kMaxFov, kDefaultFov); }

bool HasLength(const glm::vec3& v) { return glm::length(v) >= kNoLength; }

CameraAxes AxesOf(const glm::quat& q) {
    const glm::mat3 r = glm::mat3_cast(q);
    return {r[0], r[1], r[2]};
}

// The transform a link follows: the linked effect's, recomposed from its fields.
rvTransform* ComposedTransform(const DependencyLink<fxBase>& link) {
    fxBase* effect = link.Get();
    rvTransform* transform = effect ? effect->transform : nullptr;
    if (transform) transform->Compose();
    return transform;
}

} // namespace

glm::quat CameraRotation(const glm::vec4& xyzw) {
    const float length = glm::length(xyzw);
    // NaN and infinite components give a length that is no finite positive number.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec4 n = xyzw / length;
    return glm::quat(n.w, n.x, n.y, n.z);
}

void fxCamera::PressKeyPosition(fxBase* effect) { static_cast<fxCamera*>(effect)->KeyPosition(CameraKeyTime::Now()); }
void fxCamera::PressKeyRotation(fxBase* effect) { static_cast<fxCamera*>(effect)->KeyRotation(CameraKeyTime::Now()); }

void fxCamera::DeclareRecord(FxClassInfo& info) {
    info.group = "Camera";
    info.editorColor = kEditorColor;
}

void fxCamera::DeclareOwnAttributes(FxClassInfo& info, const fxCamera& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Button, "Key Position", s, &fxCamera::keyPositionAction);
    info.AddAttribute(Type::Button, "Key Rotation", s, &fxCamera::keyRotationAction);
    info.AddAttribute(Type::Vec3, "CamPosition", s, &fxCamera::CamPosition);
    info.AddAttribute(Type::Vec4, "CamQuaternion", s, &fxCamera::CamQuaternion);
    info.AddAttribute(Type::Float, "CamFov", s, &fxCamera::CamFov)->SetRange(kMinFov, kMaxFov);
    info.AddAttribute(Type::Float, "CamFar", s, &fxCamera::CamFar)->SetRange(kMinFar, kMaxFar);
    info.AddAttribute(Type::Bool, "Flipz", s, &fxCamera::Flipz);
    info.AddAttribute(Type::Vec2, "VanishingPt", s, &fxCamera::VanishingPt)->SetRange(-1.0f, 1.0f);
    info.AddAttribute(Type::Bool, "LocalUpdate", s, &fxCamera::LocalUpdate)->SetTooltip("Only updated outside sequence");
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Enum, "ControlMode", s, &fxCamera::ControlMode)
        ->SetEnumTable(kControlModeNames, std::size(kControlModeNames));
    info.AddAttribute(Type::Float, "SpeedPos", s, &fxCamera::SpeedPos)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "SpeedRot", s, &fxCamera::SpeedRot)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "SpeedTime", s, &fxCamera::SpeedTime)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::String, "Attach/FxSource", s, &fxCamera::AttachFxSource);
    info.AddAttribute(Type::Vec3, "Attach/OffsetLocal", s, &fxCamera::AttachOffsetLocal);
    info.AddAttribute(Type::Vec3, "Attach/OffsetWorld", s, &fxCamera::AttachOffsetWorld);
    info.AddAttribute(Type::String, "Distance/FxTarget", s, &fxCamera::DistanceFxTarget);
    info.AddAttribute(Type::Float, "Distance/Factor", s, &fxCamera::DistanceFactor)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::String, "LookAt/FxTarget", s, &fxCamera::LookAtFxTarget);
    info.AddAttribute(Type::Vec3, "LookAt/OffsetLocal", s, &fxCamera::LookAtOffsetLocal);
    info.AddAttribute(Type::Vec3, "LookAt/OffsetWorld", s, &fxCamera::LookAtOffsetWorld);
    info.AddAttribute(Type::Float, "Offset/Modulo", s, &fxCamera::OffsetModulo);
    info.AddAttribute(Type::Vec3, "Offset/WorldPos", s, &fxCamera::OffsetWorldPos);
    info.AddAttribute(Type::Vec3, "Offset/WorldRot", s, &fxCamera::OffsetWorldRot);
    info.AddAttribute(Type::Vec3, "Offset/LocalPos", s, &fxCamera::OffsetLocalPos);
    info.AddAttribute(Type::Vec3, "Offset/LocalRot", s, &fxCamera::OffsetLocalRot);
}

void fxCamera::OnStartDemo() {
    // Run mode 0 is the editor's, whose older files keep the other convention.
    if (runModeBit & 1) ConvertKeyTracks();
}

void fxCamera::OnPlay() {
    lastPadTime = -1.0;
    transform = &cameraTransform;
    LinkByName(lookAt, LookAtFxTarget);
    LinkByName(attached, AttachFxSource);
    LinkByName(distance, DistanceFxTarget);
}

// Only the camera's own timeline is searched, and only an effect that has a transform links.
void fxCamera::LinkByName(DependencyLink<fxBase>& link, const std::string& name) {
    fxBase* found = sequence && !name.empty() ? sequence->FindEffect(name.c_str(), nullptr, false) : nullptr;
    link.Set(found && found->transform ? found : nullptr);
}

bool fxCamera::IsNestedLocalUpdate() const { return LocalUpdate && sequence && sequence->GetOwner(); }

bool fxCamera::IsPadActive() const {
    if (!sequence) return false;
    switch (ControlMode) {
    case CameraControlMode_PadAlways:
    case CameraControlMode_LockedPad: return true;
    case CameraControlMode_PadWhenSelected: return sequence->IsItemSelected(*this);
    default: return false;
    }
}

void fxCamera::OnUpdate() {
    if (IsNestedLocalUpdate()) return;
    const bool locked = ControlMode == CameraControlMode_Locked || ControlMode == CameraControlMode_LockedPad;
    if (sequence && locked) {
        // Overrules the drivers applied before this update.
        CamPosition = savedPosition;
        CamQuaternion = savedQuaternion;
    }
    glm::quat q = CameraRotation(CamQuaternion);
    CameraAxes axes = AxesOf(q);
    glm::vec3 position = CamPosition; // the pad's move shows from the next update
    if (IsPadActive()) {
        RunGamepadPass(q, axes);
        CamQuaternion = glm::vec4(q.x, q.y, q.z, q.w);
    }
    FollowAttached(position, axes, q);
    FollowDistance(position);
    FollowLookAt(position, axes);
    const RenderBuffer& buffer = CurrentBuffer();
    UpdateProjection(buffer.GetWidth(), buffer.GetHeight());
    UpdateView(position, axes);
    ApplyToRenderBuffer();
    savedPosition = CamPosition;
    savedQuaternion = CamQuaternion;
}

// The camera rides on the target: its pose is taken in the target's space,
// so the axes carry the target's scale.
void fxCamera::FollowAttached(glm::vec3& position, CameraAxes& axes, const glm::quat& q) {
    const rvTransform* target = ComposedTransform(attached);
    if (!target) return;
    const glm::mat4 m = target->matrix * glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(q);
    position = glm::vec3(m[3]) + AttachOffsetWorld;
    const CameraAxes carried{glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
    if (HasLength(carried.x) && HasLength(carried.y) && HasLength(carried.z)) axes = carried;
}

void fxCamera::FollowDistance(glm::vec3& position) {
    const rvTransform* target = ComposedTransform(distance);
    if (!target) return;
    const glm::vec3 origin(target->matrix[3]);
    position = origin + (position - origin) * DistanceFactor;
}

// Z points at the look point (so the camera faces it with "Flipz"); X and Y
// follow from the up axis and are left unnormalised, as the view normalises them.
void fxCamera::FollowLookAt(const glm::vec3& position, CameraAxes& axes) {
    const rvTransform* target = ComposedTransform(lookAt);
    if (!target) return;
    const glm::vec4 local = target->matrix * glm::vec4(LookAtOffsetLocal, 1.0f);
    const glm::vec3 direction = glm::vec3(local) + LookAtOffsetWorld - position;
    if (!HasLength(direction)) return;
    const glm::vec3 z = glm::normalize(direction);
    const glm::vec3 x = glm::cross(axes.y, z);
    if (!HasLength(x)) return; // looking along the up axis: no side to turn to
    axes = {x, glm::cross(z, x), z};
}

void fxCamera::UpdateProjection(int width, int height) {
    if (width <= 0 || height <= 0) return; // no framebuffer yet: nothing to fit
    const float far = UsableValue(CamFar, kMinFar, kMaxFar, kDefaultFar);
    projection = glm::perspectiveFov(ProjectionFov(CamFov) * kRadiansPerDegree, static_cast<float>(width),
                                     static_cast<float>(height), kNearPlane, far);
    projection[2][0] = -VanishingPt.x;
    projection[2][1] = VanishingPt.y;
}

void fxCamera::UpdateView(const glm::vec3& position, const CameraAxes& axes) {
    const glm::vec3 eye = position + OffsetModulo * (OffsetWorldPos + axes.x * OffsetLocalPos.x +
                                                     axes.y * OffsetLocalPos.y + axes.z * OffsetLocalPos.z);
    const glm::vec3 centre = Flipz ? eye + axes.z : eye - axes.z;
    view = glm::lookAt(eye, centre, axes.y);
    const glm::vec3 cameraAxes[3] = {axes.x, axes.y, axes.z};
    const glm::vec3 worldAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const glm::mat4 identity(1.0f);
    // The world turned about the origin, around axes parallel to the camera's...
    for (int i = 0; i < 3; ++i)
        if (OffsetLocalRot[i] != 0.0f)
            view = view * glm::rotate(identity, OffsetLocalRot[i] * OffsetModulo * kRadiansPerDegree, cameraAxes[i]);
    // ... then about the eye's own axes.
    for (int i = 0; i < 3; ++i)
        if (OffsetWorldRot[i] != 0.0f)
            view = glm::rotate(identity, OffsetWorldRot[i] * OffsetModulo * kRadiansPerDegree, worldAxes[i]) * view;
}

void fxCamera::ApplyToRenderBuffer() {
    if (IsNestedLocalUpdate()) return;
    RenderBuffer& buffer = CurrentBuffer();
    RenderCamera& block = buffer.camera;
    block.projection = projection;
    block.view = view;
    block.modelView = view * block.model;
    block.mvp = projection * block.modelView;
    block.inverseProjectionValid = block.inverseViewValid = block.inverseModelValid = block.inverseMvpValid = 0;
    if (!block.orbit) RenderBuffer::ExtractCameraAngles(block, buffer);
    block.fieldOfView = ProjectionFov(CamFov) * kRadiansPerDegree;
    cameraTransform.SetMatrix(RenderBuffer::GetInverseView(buffer), false);
}
