#pragma once
// The production's vector objects in test timelines on the vector effect
// tests' 64 x 64 "Default" (VectorEffectGl), with the production's classes
// (registered by the test process, as start-up registers them), and what the
// tests read of them:
//   "fxViewCamera"  sets the current buffer's view (looking from "Eye" at the
//                   origin, "Up" up) and an orthographic projection of half
//                   size "HalfSize", MVP and cached inverses with them
//
//   auto s = PlayOneFrame(Tracks({Item("fxObjBoing", R"("Radius": 0.5)")}));
//   const std::vector<VectorTriangle> drawn = DrawnTriangles();  // this frame's, before the render
//   EndFrame();
#include "effects/vector/VectorEffectTestSupport.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/render/target/RenderCamera.h"
#include "sequence/TimelineText.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vector_object_test {

// Triangles of a grid of N cells per circle, and its vertices.
inline int64_t BallTriangles(int64_t n) { return 4 * (n - 1) * (n - 3); }
inline int64_t BallVertices(int64_t n) { return 2 + (n - 3) * (2 * n - 2); }

class fxViewCamera : public FxClass<fxViewCamera, fxBase> {
public:
    static constexpr const char* kClassName = "fxViewCamera";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxViewCamera& sample) {
        info.AddAttribute(FxAttributeType::Vec3, "Eye", sample, &fxViewCamera::eye);
        info.AddAttribute(FxAttributeType::Vec3, "Up", sample, &fxViewCamera::up);
        info.AddAttribute(FxAttributeType::Float, "HalfSize", sample, &fxViewCamera::halfSize);
    }
    void OnUpdate() override {
        if (!RenderBuffer::Current) return;
        RenderCamera& c = RenderBuffer::Current->camera;
        c.view = glm::lookAt(eye, glm::vec3(0.0f), up);
        c.projection = glm::ortho(-halfSize, halfSize, -halfSize, halfSize, 0.01f, 100.0f);
        c.modelView = c.view * c.model;
        c.mvp = c.projection * c.modelView;
        c.inverseProjectionValid = c.inverseViewValid = c.inverseModelValid = c.inverseMvpValid = 0;
    }
    glm::vec3 eye{0.0f, 0.0f, 10.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    float halfSize = 2.0f;
};

class VectorObjectGl : public vector_effect_test::VectorEffectGl {
protected:
    void SetUp() override {
        VectorEffectGl::SetUp();
        vector_effect_test::Register<fxViewCamera>();
    }

    // "Default" remade at another size (its camera with it).
    static void ResizeDefault(int width, int height) {
        RenderBuffer::Default.Release();
        RenderBuffer::CreateDefault(width, height);
    }

    // This frame's triangles on "Default"'s display, before it renders them.
    static std::vector<VectorTriangle> DrawnTriangles() {
        const VectorArray<VectorTriangle>& list = DefaultDisplay().drawList.triangles;
        return {list.begin(), list.end()};
    }
};

// An item of the view camera looking from z 10 at the origin, `halfSize`
// units each way from the centre of the picture.
inline std::string Camera(float halfSize = 2.0f) {
    return timeline_text::Item("fxViewCamera", "\"Eye.z\": 10, \"HalfSize\": " + std::to_string(halfSize));
}

// A timeline of these tracks played for one frame of 1/60 s (or `step`),
// the frame left open: the display still holds what the effects appended.
inline std::unique_ptr<Sequence> PlayOneFrame(const std::string& text, float step = 1.0f / 60) {
    std::unique_ptr<Sequence> sequence = buffer_test::PlayedSequence(text);
    buffer_test::PlayFrame(*sequence, step);
    return sequence;
}

// The first effect of that class in the timeline.
template <class Effect>
Effect& FirstOf(Sequence& sequence) {
    return dynamic_cast<Effect&>(*sequence.FindEffect(nullptr, Effect::kClassName, false));
}

// The box around points.
struct Extent {
    glm::vec3 low{std::numeric_limits<float>::max()};
    glm::vec3 high{std::numeric_limits<float>::lowest()};
    void Add(const glm::vec3& p) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    glm::vec3 Size() const { return high - low; }
};

inline Extent ExtentOf(const std::vector<VectorTriangle>& triangles) {
    Extent e;
    for (const VectorTriangle& t : triangles)
        for (const VectorVertex& v : t.v) e.Add(v.position);
    return e;
}

inline Extent ExtentOfStrips(const VectorDisplay& display) {
    Extent e;
    for (const VectorVertex& v : display.drawList.strips) e.Add(v.position);
    return e;
}

// The alpha a vertex carries in its flags' high bits.
inline uint32_t AlphaCode(const VectorVertex& v) { return static_cast<uint32_t>(v.flags) >> 16; }

} // namespace vector_object_test
