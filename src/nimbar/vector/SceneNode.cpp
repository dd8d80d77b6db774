/*
 * Builds a tree of transforms and composes the shared ones, descending only where a child's
 * effective transform differs from its parent's.
 */
#include "nimbar/vector/SceneNode.h"

SceneNode* SceneNode::AddChild() {
    children.push_back(std::make_unique<SceneNode>());
    return children.back().get();
}

rvTransform* SceneNode::GetTransform() {
    if (sharedTransform) return sharedTransform;
    return ownMatrix ? this : nullptr;
}

void SceneNode::SetTransformSource(rvTransform* transform) {
    if (!transform) return;
    sharedTransform = transform;
    // Replaces whatever shared transform a descendant had; a child added later starts without one.
    for (auto& child : children) child->SetTransformSource(transform);
}

void SceneNode::UpdateTransforms() {
    if (sharedTransform) sharedTransform->Compose();
    rvTransform* own = GetTransform();
    for (auto& child : children)
        if (child->GetTransform() != own) child->UpdateTransforms();
}
