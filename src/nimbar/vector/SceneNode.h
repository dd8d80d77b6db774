#pragma once
// A node of an effect's vector scene tree. Each node draws its own shapes
// through its own effective transform: a shared transform (typically the
// effect's "Transform" attribute), else its own matrix when flagged, else
// none. Children do not inherit their parent's matrix.
//
//   root.SetTransformSource(&effect.transform);   // every node follows it
//   root.UpdateTransforms();                      // each frame, before drawing
//
// Minimal form: the transforms and the child list. Shapes, drawing and
// sampling come with the vector scene.
#include "nimbar/core/rvTransform.h"

#include <memory>
#include <vector>

class SceneNode : public rvTransform {
public:
    SceneNode* AddChild();
    // The shared transform, else this node when it has its own matrix, else null.
    rvTransform* GetTransform();
    // Shares `transform` with the node and every descendant; null changes nothing.
    void SetTransformSource(rvTransform* transform);
    // Composes the shared transform, then every child whose effective
    // transform differs from this node's (a child sharing it is skipped with its subtree).
    void UpdateTransforms();

    rvTransform* sharedTransform = nullptr; // owned elsewhere
    bool ownMatrix = false;
    std::vector<std::unique_ptr<SceneNode>> children;
};
