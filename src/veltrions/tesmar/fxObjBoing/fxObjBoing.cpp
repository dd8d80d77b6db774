/*
 * Publishes the ball's attributes and draws the sphere that OnStartDemo left in the vertex and
 * triangle lists. Each OnUpdate squashes the frame's model matrix, rewrites the world positions
 * from the local ones, then appends the triangles. Until the lists are built they are empty and no
 * ball is drawn.
 */
#include "veltrions/tesmar/fxObjBoing/fxObjBoing.h"

#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>

fxObjBoing::fxObjBoing(FxClassInfo* info) : FxClass(info) { transform = &Transform; }

void fxObjBoing::DeclareOwnAttributes(FxClassInfo& info, const fxObjBoing& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Transform3D, "Transform", sample, &fxObjBoing::Transform);
    info.AddAttribute(Type::Float, "Radius", sample, &fxObjBoing::Radius);
    info.AddAttribute(Type::Float, "Boundciness", sample, &fxObjBoing::Boundciness)->SetRange(0.0f, 1.0f);
    // These ranges are the constants OnStartDemo passes to CountInRange, so declaration and build
    // stay in step.
    AddCountAttribute(info, "NbColorPerCircle", sample, &fxObjBoing::NbColorPerCircle, kColorsPerCircle);
    AddCountAttribute(info, "NbCellPerColor", sample, &fxObjBoing::NbCellPerColor, kCellsPerColor);
    info.AddAttribute(Type::ColorRGBA, "Color0", sample, &fxObjBoing::Color0);
    info.AddAttribute(Type::ColorRGBA, "Color1", sample, &fxObjBoing::Color1);
    info.AddAttribute(Type::Float, "FloorHeight", sample, &fxObjBoing::FloorHeight);
    info.AddAttribute(Type::Bool, "FloorDebug", sample, &fxObjBoing::FloorDebug);
}

// Example: radius 1, centre at 0.6 and floor at 0 give depth 0.4, height 0.6 and, with boundciness
// 1, side 1.667; the lowest point moves from -0.4 to 0.6 - 0.6 = 0.
glm::mat4 fxObjBoing::Squash(const glm::mat4& model, float radius, float floorHeight, float boundciness) {
    const glm::vec3 centre(model[3]);
    const float depth = floorHeight - (centre.y - radius); // of the lowest point below the floor
    // Requiring radius > depth keeps height above 0, so the division below is finite. Written as a
    // negated test, it also returns the model unchanged for NaN.
    if (!(depth > 0.0f && radius > depth && radius > 0.0f)) return model;
    const float height = (radius - depth) / radius;
    const float side = (1.0f / height - 1.0f) * boundciness + 1.0f;
    // Applied to the left of the model, so the ball flattens along the world's vertical however it
    // is turned.
    return glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), {side, height, side}) *
           glm::translate(glm::mat4(1.0f), -centre) * model;
}

void fxObjBoing::OnUpdate() {
    SetDebugFlag(*this, FloorDebug);
    const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
    if (!frame.display) return;
    const std::array<glm::vec4, 2> colors = {Color0, Color1};
    std::array<VectorVertex, 2> templates;
    for (size_t k = 0; k < 2; ++k)
        templates[k] = ObjectVertex(glm::vec3(colors[k]), VectorObjectFlags(colors[k].a * frame.fade, kFilledTriangle));

    const glm::mat4 model = Squash(frame.model, Radius, FloorHeight, Boundciness);
    // Done for the whole list first, because triangles share vertices.
    for (BoingVertex& v : vertices) v.world = TransformPoint(&model, v.local);
    for (const BoingTriangle& t : triangles) {
        std::array<VectorVertex, 3> corners;
        corners.fill(templates[static_cast<size_t>(t.parity & 1)]);
        for (size_t k = 0; k < 3; ++k) corners[k].position = vertices[static_cast<size_t>(t.v[k])].world;
        frame.display->AddTriangle(corners[0], corners[1], corners[2]);
    }
    if (FloorDebug) {
        const glm::vec3 centre(frame.model[3]);
        AddDebugWireBox(*frame.display, {centre.x, FloorHeight, centre.z}, {Radius, 0.01f, Radius});
    }
}
