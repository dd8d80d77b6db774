/*
 * Keeps a tree of shapes and applies edits, transforms and length queries to a node's shapes and,
 * by recursion, to its children. A node draws its transform from a shared source, from its own
 * copied matrix or from neither, and GetTransform settles which. Settings reach only the nodes
 * present at the call; a child added later starts without them.
 */
#include "nimbar/vector/shapes/SceneNode.h"

#include <algorithm>

void SceneNode::Clear() {
    shapes.clear();
    children.clear();
}

// The node owns the shape. The pointer survives further additions, since the vector holds
// pointers, but not Clear.
VectorShape* SceneNode::AddShape() {
    shapes.push_back(std::make_unique<VectorShape>());
    return shapes.back().get();
}

SceneNode* SceneNode::AddChild() {
    children.push_back(std::make_unique<SceneNode>());
    return children.back().get();
}

// The shared source wins over an own matrix; null means the node has neither.
rvTransform* SceneNode::GetTransform() {
    if (sharedTransform) return sharedTransform;
    return ownMatrix ? this : nullptr;
}

const rvTransform* SceneNode::GetTransform() const { return const_cast<SceneNode*>(this)->GetTransform(); }

// Keeps the pointer, not the matrix, so the transform must outlive its use here. Null is ignored
// and does not detach a source.
void SceneNode::SetTransformSource(rvTransform* transform) {
    if (!transform) return;
    sharedTransform = transform;
    for (auto& child : children) child->SetTransformSource(transform);
}

void SceneNode::CopyTransform(rvTransform* transform, bool recompose) {
    if (!transform) return;
    if (recompose) transform->Compose();
    // A snapshot: later changes to the source do not reach it. The shared pointer has to go, or
    // GetTransform would still prefer it.
    matrix = transform->matrix;
    sharedTransform = nullptr;
    ownMatrix = true;
    // Already composed above if asked for, so the children only copy.
    for (auto& child : children) child->CopyTransform(transform, false);
}

void SceneNode::UpdateTransforms() {
    if (sharedTransform) sharedTransform->Compose();
    rvTransform* own = GetTransform();
    // A child with the same transform is skipped with its subtree, as that transform was composed
    // just above.
    for (auto& child : children)
        if (child->GetTransform() != own) child->UpdateTransforms();
}

// One common bit is enough to match, so a shape with mask 0 keeps its color.
void SceneNode::SetColorByMask(const glm::vec4& newColor, uint32_t shapeMask) {
    for (auto& shape : shapes)
        if (shape->mask & shapeMask) shape->color = newColor, shape->colorOverride = nullptr;
    for (auto& child : children) child->SetColorByMask(newColor, shapeMask);
}

void SceneNode::SetThickness(float value) {
    for (auto& shape : shapes)
        if (shape->mask != 0) shape->thickness = value, shape->thicknessOverride = nullptr;
    for (auto& child : children) child->SetThickness(value);
}

// Shapes keep the pointer, so the float must stay alive until SetThickness clears it or another
// source replaces it.
void SceneNode::SetThicknessSource(const float* source) {
    if (!source) return;
    for (auto& shape : shapes)
        if (shape->mask != 0) shape->thicknessOverride = source;
    for (auto& child : children) child->SetThicknessSource(source);
}

void SceneNode::SetLodEpsilon(float epsilon) {
    for (auto& child : children) child->SetLodEpsilon(epsilon);
    for (auto& shape : shapes) shape->Simplify(epsilon);
    lodEpsilon = epsilon;
}

// Extends the box without resetting it, in the shapes' own coordinates: no transform is applied.
void SceneNode::GrowBounds(Bounds2D& box) const {
    for (const auto& shape : shapes) {
        if (shape->bounds.IsEmpty()) continue;
        GrowBounds2D(box, shape->bounds.min);
        GrowBounds2D(box, shape->bounds.max);
    }
    for (const auto& child : children) child->GrowBounds(box);
}

void SceneNode::TranslateScale(const glm::vec2& offset, const glm::vec2& scale) {
    // The offset comes before the scale: 3 with offset 1 and scale 2 gives 8, not 7.
    const auto move = [&](glm::vec2 p) { return (p + offset) * scale; };
    for (auto& shape : shapes) {
        for (glm::vec3& p : shape->points) p = glm::vec3(move(glm::vec2(p)), p.z);
        // Corners keep their roles: a negative scale leaves an empty box.
        if (!shape->bounds.IsEmpty()) shape->bounds = {move(shape->bounds.min), move(shape->bounds.max)};
    }
    for (auto& child : children) child->TranslateScale(offset, scale);
}

float SceneNode::TotalLength() const {
    float total = 0.0f;
    for (const auto& child : children) total += child->TotalLength();
    for (const auto& shape : shapes) total += shape->length;
    return total;
}

// Walks shapes first, then children. With shapes of 10 and 5 and a child of 20, 12 falls 2 into
// the second shape and 18 falls 3 into the child; exactly 10 is the first shape's end. A length
// outside the total gives a default vertex.
VectorVertex SceneNode::PointAtLength(float at) const {
    float s = 0.0f;
    for (const auto& shape : shapes) {
        if (s <= at && at <= s + shape->length) return shape->PointAtLength(GetTransform(), at - s);
        s += shape->length;
    }
    for (const auto& child : children) {
        const float e = s + child->TotalLength();
        if (s <= at && at <= e) return child->PointAtLength(at - s);
        s = e;
    }
    return VectorVertex{};
}
