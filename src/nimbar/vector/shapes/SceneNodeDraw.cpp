// Drawing a scene tree whole, simplified or in part, with the counts of the
// display's arrays around each node's drawing (a deformer rewrites exactly
// the primitives a node drew).
#include "nimbar/vector/shapes/SceneNode.h"

#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"
#include "nimbar/render/target/RenderState.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <algorithm>

namespace {

VectorDrawCounts CountsOf(const VectorDisplay& display) {
    const VectorDrawList& list = display.drawList;
    return {list.dots.count, list.strips.count, list.triangles.count, list.texturedTriangles.count};
}

} // namespace

void SceneNode::BeginCounting(const VectorDisplay& display) {
    countersBefore = CountsOf(display);
    countersDisplay = &display;
    countersFrame = RenderState::clock.frameCounter;
}

void SceneNode::EndCounting(const VectorDisplay& display) { countersAfter = CountsOf(display); }

bool SceneNode::IsDrawnInto(const VectorDisplay& display) const {
    return countersDisplay == &display && countersFrame == RenderState::clock.frameCounter;
}

void SceneNode::Draw(VectorDisplay& display) {
    BeginCounting(display);
    for (const auto& shape : shapes) shape->Draw(display, GetTransform());
    for (auto& child : children) child->Draw(display);
    EndCounting(display);
}

void SceneNode::DrawSimplifiedShape(VectorDisplay& display, const VectorShape& shape) const {
    const std::vector<int32_t>& kept = shape.simplifiedIndices;
    if (kept.empty()) return shape.Draw(display, GetTransform());
    shape.SetPen(display);
    if (kept.size() < 2) return;
    const glm::mat4* matrix = GetTransform() ? &GetTransform()->matrix : nullptr;
    const auto count = static_cast<int32_t>(shape.points.size());
    bool open = false;
    for (int32_t index : kept) {
        if (index < 0 || index >= count) continue; // points taken away since the list was made
        const glm::vec3 p = TransformPoint(matrix, shape.points[static_cast<size_t>(index)]);
        if (open) display.LineTo(p.x, p.y, p.z);
        else display.MoveTo(p.x, p.y, p.z);
        open = true;
    }
    if (open) display.EndStrip();
}

void SceneNode::DrawSimplified(VectorDisplay& display) {
    BeginCounting(display);
    for (const auto& shape : shapes) DrawSimplifiedShape(display, *shape);
    for (auto& child : children) child->DrawSimplified(display);
    EndCounting(display);
}

void SceneNode::DrawPartial(VectorDisplay& display, float from, float to) {
    BeginCounting(display);
    float total = 0.0f;
    for (const auto& shape : shapes) total += shape->length;
    const float a = from * total;
    const float b = to * total;
    float s = 0.0f;
    for (const auto& shape : shapes) {
        const float e = s + shape->length;
        if (s < b && a < e) shape->DrawPartial(display, GetTransform(), std::max(0.0f, a - s), std::min(shape->length, b - s));
        s = e;
    }
    // The range counts children: child j (a glyph) is drawn from its start once
    // j reaches `from`, and whole, every part of it, once `to` reaches j + 1.
    // A polygon glyph's back face is its node's second child: handed only
    // to - j, it would wait for the range to pass the glyph by a second unit.
    for (size_t j = 0; j < children.size(); ++j) {
        const auto index = static_cast<float>(j);
        if (!(from <= index && index <= to)) continue;
        SceneNode& child = *children[j];
        const float reach = to - index;
        child.DrawPartial(display, from - index, reach >= 1.0f ? std::max(reach, child.WholeReach()) : reach);
    }
    EndCounting(display);
}

// Own shapes span the first unit, child k the unit from k: the end that covers them all.
float SceneNode::WholeReach() const { return std::max(1.0f, static_cast<float>(children.size())); }

void SceneNode::Draw() {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) Draw(*display);
}

void SceneNode::DrawSimplified() {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) DrawSimplified(*display);
}

void SceneNode::DrawPartial(float from, float to) {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) DrawPartial(*display, from, to);
}
