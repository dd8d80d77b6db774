/*
 * Connects a full-screen speck shader to the effect framework: the attributes point mostly at the
 * program's own value fields, and each update fills in the rest from the camera and the clock. The
 * start takes a reference point from the camera, and every update measures movement against it,
 * moves it on and adds the result to cameraOffset. OnUpdate then hands the offset to the program,
 * sets blending and the optional stencil test, and draws one quad. The camera of the current
 * render buffer must therefore be set before the update runs.
 */
#include "nimbar/effects/particles/fxAmbientParticles.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/target/StencilTest.h"

#include <glad/gl.h>

#include <iterator>

namespace {

// The position in this list is the value held by BlendMode and also the row read from kBlendRows,
// so the enum, the names and the rows must keep one order.
const char* const kBlendModeNames[] = {"None", "Alpha", "Add", "Max"};
// The position is the value written to the program's shape. The assert below stops the build when
// the counts differ, but it cannot notice a changed order.
const char* const kShapeNames[] = {"Sphere", "Square", "Bubble", "Diamond", "Cross", "Circle"};
static_assert(std::size(kShapeNames) == shAmbientParticles::kShapeCount);

// The field draws where the stencil does not hold this.
constexpr int32_t kStencilMasked = 1;

// One complete blend state. The factors apply to colour and alpha alike, and GL_MAX ignores them:
// 0.2 drawn over 0.5 leaves 0.5.
struct BlendRow {
    bool enabled;
    GLenum equation;
    GLenum source;
    GLenum destination;
};

// By "BlendMode"; values outside the table add.
constexpr BlendRow kBlendRows[] = {
    {false, GL_FUNC_ADD, GL_ONE, GL_ONE},                       // None
    {true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, // Alpha
    {true, GL_FUNC_ADD, GL_ONE, GL_ONE},                        // Add
    {true, GL_MAX, GL_ONE, GL_ONE},                             // Max
};

} // namespace

void fxAmbientParticles::DeclareRecord(FxClassInfo& info) {
    info.group = "2d";
    info.editorColor = kEditorColor;
}

// A pointer to member cannot reach a field nested inside program, so those attributes are given as
// references into the sample s, while the effect's own fields use member pointers.
void fxAmbientParticles::DeclareOwnAttributes(FxClassInfo& info, const fxAmbientParticles& s) {
    using Type = FxAttributeType;
    const shAmbientParticles& p = s.program;
    // A quarter turn in radians, so both light angles stop at 90 degrees.
    constexpr float kQuarterTurn = 1.5707964f;
    info.AddAttribute(Type::Enum, "BlendMode", s, &fxAmbientParticles::BlendMode)
        ->SetEnumTable(kBlendModeNames, std::size(kBlendModeNames));
    info.AddAttributeAt(Type::Enum, "Shape", s, p.shape)->SetEnumTable(kShapeNames, std::size(kShapeNames));
    info.AddAttributeAt(Type::Int, "Seed", s, p.seed.value);
    info.AddAttribute(Type::Vec3, "GlobalMotion", s, &fxAmbientParticles::GlobalMotion)->SetRange(-10.0f, 10.0f);
    info.AddAttribute(Type::Vec4, "CameraMotionScale", s, &fxAmbientParticles::CameraMotionScale)->SetRange(0.0f, 10.0f);
    info.AddAttributeAt(Type::Float, "NoiseMotion", s, p.noiseMotion.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Vec2, "LightPosXY", s, p.lightPosXY.value)->SetRange(-10.0f, 10.0f);
    info.AddAttributeAt(Type::Float, "LightRotZ", s, p.lightRotZ.value);
    info.AddAttributeAt(Type::Float, "LightAperture", s, p.lightAperture.value)->SetRange(0.0f, kQuarterTurn);
    info.AddAttributeAt(Type::Float, "LightFallback", s, p.lightFallback.value)->SetRange(0.0f, kQuarterTurn);
    info.AddAttributeAt(Type::Float, "LightDistance", s, p.lightDistance.value)->SetRange(0.0f, 10.0f);
    info.AddAttributeAt(Type::ColorRGBA, "Color0", s, p.color0.value);
    info.AddAttributeAt(Type::ColorRGBA, "Color1", s, p.color1.value);
    info.AddAttributeAt(Type::Float, "Scale", s, p.scale.value)->SetRange(0.0f, 2.0f);
    info.AddAttributeAt(Type::Float, "Size", s, p.size.value)->SetRange(0.0f, 0.5f);
    info.AddAttributeAt(Type::Float, "Blur", s, p.blur.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Int, "Density", s, p.density)
        ->SetRange(0.0f, static_cast<float>(shAmbientParticles::kMaxDensity))
        ->SetIntRange(0, shAmbientParticles::kMaxDensity);
    info.AddAttributeAt(Type::Float, "zScale", s, p.depthScale.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "zAlpha", s, p.depthAlpha.value)->SetRange(0.0f, 1.0f);
    info.AddAttributeAt(Type::Float, "Spotlight", s, p.spotlight.value)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Bool, "UseStencil", s, &fxAmbientParticles::UseStencil);
    info.AddAttributeAt(Type::Bool, "DebugGrid", s, p.debugGrid);
    info.AddAttributeAt(Type::Bool, "DebugLight", s, p.debugSpotlight);
}

// The matrix columns are right, up, backward and eye position. An unrotated eye at (0, 0, 5) with
// w = 1 gives (0, 0, 6).
void fxAmbientParticles::SetReferencePoint(const glm::mat4& cameraToWorld) {
    referencePoint = glm::vec3(cameraToWorld[3]) + CameraMotionScale.w * glm::vec3(cameraToWorld[2]);
}

// Scaling happens along the world axes, before the projection onto the camera's axes. With an
// unrotated camera, a move of 2 along x, a scale of 0.5, a GlobalMotion of (1, 0, 0) and dt 0.1, x
// grows by 1 - 0.1 = 0.9. Unless w is 0, turning the camera moves the look-ahead point too and so
// scrolls the field.
void fxAmbientParticles::UpdateCameraOffset(const glm::mat4& cameraToWorld, float dt) {
    const glm::vec3 right(cameraToWorld[0]);
    const glm::vec3 up(cameraToWorld[1]);
    const glm::vec3 forward = -glm::vec3(cameraToWorld[2]);
    const glm::vec3 lookAhead = glm::vec3(cameraToWorld[3]) + forward * CameraMotionScale.w;
    const glm::vec3 moved = (lookAhead - referencePoint) * glm::vec3(CameraMotionScale);
    // Stored unscaled, and only after moved has been computed; any earlier and the movement would
    // always be zero.
    referencePoint = lookAhead;
    const glm::vec3 drift = GlobalMotion * dt;
    cameraOffset.x += glm::dot(right, moved) - glm::dot(right, drift);
    cameraOffset.y += glm::dot(up, moved) - glm::dot(up, drift);
    cameraOffset.z += glm::dot(forward, moved) - glm::dot(forward, drift);
}

// Without a current buffer the reference point keeps its old value, and the next update measures
// from there.
void fxAmbientParticles::OnStartDemo() {
    if (RenderBuffer::Current) SetReferencePoint(RenderBuffer::GetInverseView(*RenderBuffer::Current));
    program.timeOffset = kTimeOffset;
}

void fxAmbientParticles::ApplyBlendMode() const {
    // Checked before the table is indexed: -1 or 4 falls outside the four rows and takes row 2,
    // Add.
    const bool known = BlendMode >= 0 && BlendMode < static_cast<int32_t>(std::size(kBlendRows));
    const BlendRow& row = kBlendRows[known ? BlendMode : BlendMode_Add];
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (row.enabled)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendEquation(row.equation);
    glBlendFunc(row.source, row.destination);
}

void fxAmbientParticles::OnUpdate() {
    // The reference point stays put while there is no buffer, so the next update that has one
    // counts the whole movement in between at once.
    if (!RenderBuffer::Current) return;
    program.fade.value = GetFade();
    UpdateCameraOffset(RenderBuffer::GetInverseView(*RenderBuffer::Current), step);
    program.cameraPosition.value = cameraOffset;
    // The drift is folded into the offset, and the field does not turn with the camera.
    program.globalMotion.value = glm::vec3(0.0f);
    program.cameraRotation.value = glm::vec3(0.0f);
    program.Begin();
    ApplyBlendMode();
    // Opened after the blend state and closed after the quad, under the same flag, so the test
    // covers this draw alone.
    if (UseStencil) BeginStencilNotEqual(kStencilMasked);
    program.DrawQuad();
    program.End();
    if (UseStencil) EndStencilTest();
}
