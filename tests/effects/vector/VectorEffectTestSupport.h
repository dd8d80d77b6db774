#pragma once
// Small effects that feed the current vector display, for the display effect
// tests (timelines played on BufferEffectGl's 64 x 64 "Default"):
//   "fxDot"     appends one dot at "Pos" in "Color", "Size" thick
//   "fxSquare"  appends a square facing +z over x "X0".."X1", y -0.8..0.8 at height "Z"
//   "fxLine"    owns a scene whose root holds one line from (-0.5, 0) to (0.5, 0) and draws it
//               (unless "Draw" is off)
//   "fxStripProbe" keeps a copy of the display's strip vertices as they are at its update
#include "effects/buffers/BufferEffectTestSupport.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"
#include "nimbar/vector/shapes/SceneNode.h"

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace vector_effect_test {

inline VectorVertex Vertex(glm::vec3 p, glm::vec3 color, float thickness, int32_t flags = 0) {
    VectorVertex v;
    v.position = p;
    v.color = color;
    v.thickness = thickness;
    v.flags = flags;
    return v;
}

class fxDot : public FxClass<fxDot, fxBase> {
public:
    static constexpr const char* kClassName = "fxDot";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxDot& sample) {
        info.AddAttribute(FxAttributeType::Vec3, "Pos", sample, &fxDot::pos);
        info.AddAttribute(FxAttributeType::ColorRGB, "Color", sample, &fxDot::color);
        info.AddAttribute(FxAttributeType::Float, "Size", sample, &fxDot::size);
    }
    void OnUpdate() override {
        if (VectorDisplay* display = GetCurrentVectorDisplay()) display->AddDot(Vertex(pos, color, size));
    }
    glm::vec3 pos{0.0f};
    glm::vec3 color{1.0f};
    float size = 0.2f;
};

class fxSquare : public FxClass<fxSquare, fxBase> {
public:
    static constexpr const char* kClassName = "fxSquare";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxSquare& sample) {
        info.AddAttribute(FxAttributeType::Float, "X0", sample, &fxSquare::x0);
        info.AddAttribute(FxAttributeType::Float, "X1", sample, &fxSquare::x1);
        info.AddAttribute(FxAttributeType::Float, "Z", sample, &fxSquare::z);
        info.AddAttribute(FxAttributeType::ColorRGB, "Color", sample, &fxSquare::color);
    }
    void OnUpdate() override {
        VectorDisplay* d = GetCurrentVectorDisplay();
        if (!d) return;
        const int32_t flags = PTF_COLOR_BACK | PTF_TRIANGLE_DISCARDLINE;
        d->AddQuad(Vertex({x0, -0.8f, z}, color, 0.05f, flags), Vertex({x1, -0.8f, z}, color, 0.05f, flags),
                   Vertex({x1, 0.8f, z}, color, 0.05f, flags), Vertex({x0, 0.8f, z}, color, 0.05f, flags));
    }
    float x0 = -0.9f, x1 = 0.9f, z = 0.0f;
    glm::vec3 color{0.5f};
};

// x and y -1..1 as they are, z towards the viewer.
inline const glm::mat4 kTestCamera = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);

// "Default"'s camera is set anew at each frame's start: this effect, first in
// every test timeline, makes it kTestCamera.
class fxOrthoCamera : public FxClass<fxOrthoCamera, fxBase> {
public:
    static constexpr const char* kClassName = "fxOrthoCamera";
    using FxClass::FxClass;
    void OnUpdate() override {
        if (RenderBuffer::Current) RenderBuffer::Current->camera.mvp = kTestCamera;
    }
};

class fxLine : public FxClass<fxLine, fxBase> {
public:
    static constexpr const char* kClassName = "fxLine";
    explicit fxLine(FxClassInfo* info) : FxClass(info) {
        VectorShape* shape = root.AddShape();
        shape->AddPoint({-0.5f, 0.0f, 0.0f});
        shape->AddPoint({0.5f, 0.0f, 0.0f});
        sceneRoot = &root;
    }
    static void DeclareOwnAttributes(FxClassInfo& info, const fxLine& sample) {
        info.AddAttribute(FxAttributeType::Bool, "Draw", sample, &fxLine::draw);
    }
    void OnUpdate() override {
        if (draw) root.Draw();
    }
    SceneNode root;
    bool draw = true;
};

class fxStripProbe : public FxClass<fxStripProbe, fxBase> {
public:
    static constexpr const char* kClassName = "fxStripProbe";
    using FxClass::FxClass;
    void OnUpdate() override {
        seen.clear();
        if (VectorDisplay* d = GetCurrentVectorDisplay())
            for (const VectorVertex& v : d->drawList.strips) seen.push_back(v.position);
    }
    static inline std::vector<glm::vec3> seen;
};

template <class Effect>
void Register() {
    FxRegistry& registry = FxRegistry::GetInstance();
    if (!registry.FindClass(Effect::kClassName)) registry.Add(Effect::DeclareAttributes());
}

inline void RegisterVectorTestEffects() {
    Register<fxDot>();
    Register<fxSquare>();
    Register<fxLine>();
    Register<fxStripProbe>();
    Register<fxOrthoCamera>();
}

// One track per item, in drawing order, after the camera's.
inline std::string Tracks(std::initializer_list<std::string> items) {
    std::string text = "{\"Tracks\": [" + buffer_test::Track(buffer_test::Item("fxOrthoCamera", ""));
    for (const std::string& item : items) text += "," + buffer_test::Track(item);
    return text + "]}";
}

// BufferEffectGl with the test effects registered and "Default"'s camera as
// fxOrthoCamera makes it (for what is drawn outside a timeline's update).
class VectorEffectGl : public buffer_test::BufferEffectGl {
protected:
    void SetUp() override {
        BufferEffectGl::SetUp();
        RegisterVectorTestEffects();
        RenderBuffer::Default.camera.mvp = kTestCamera;
    }
    // A frame begun outside a timeline, "Default" current with the test camera.
    static void BeginBareFrame() {
        RenderBuffer::BeginFrame(1.0f / 60, false);
        RenderBuffer::Bind(nullptr);
        RenderBuffer::Default.camera.mvp = kTestCamera;
    }
    static VectorDisplay& DefaultDisplay() {
        return dynamic_cast<VectorDisplay&>(*RenderBuffer::Default.GetDisplay(DisplayKind_Vector, true));
    }
};

// The frame in which the items start: a display effect's start discards
// what the effects before it appended in that frame, so tests look at the next.
inline void PlayStartFrame(Sequence& sequence) {
    buffer_test::PlayFrame(sequence, 1.0f / 60);
    buffer_test::EndFrame();
}

template <class Effect>
Effect& Find(Sequence& sequence, const char* name) {
    return dynamic_cast<Effect&>(*sequence.FindEffectByName(name));
}

} // namespace vector_effect_test
