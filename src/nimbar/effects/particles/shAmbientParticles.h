#pragma once
// The ambient particles' full-screen program: one soft particle per cell of a
// 2D grid, repeated in DENSITY depth layers that scroll towards the viewer
// with CAMERA_POSITION.z, each particle wobbling on a small circle and
// coloured between COLOR0 and COLOR1, lit by a soft screen-space spotlight.
//
//   program.shape = 2;                    // a Bubble: a changed shape rebuilds the program
//   program.density = 10;  program.fade.value = 0.5f;  ...
//   program.Begin();  program.DrawQuad();  program.End();
//
// The values live here and reach the program at each Begin; DENSITY is sent
// within 0..kMaxDensity (each layer costs a full pass over the picture), the
// flags as 0 or 1. SCALE 0 (whose reciprocal sizes the grid) and SIZE 0 draw
// no particle.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/shader/shShader2D.h"

class shAmbientParticles : public shShader2D {
public:
    static constexpr const char* kVertexName = "shAmbientParticles_vert_glsl";
    static constexpr const char* kFragmentName = "shAmbientParticles_frag_glsl";
    static constexpr int kMaxDensity = 20;
    static constexpr int kShapeCount = 6; // Sphere, Square, Bubble, Diamond, Cross, Circle

    // The embedded stages where none is set, then shShader2D::Init.
    void Init() override;
    // CONST_PARTICLE_SHAPE from `shape`, shShader2D::Begin, then every value.
    void Begin() override;

    int shape = 0; // CONST_PARTICLE_SHAPE; other values draw nothing
    StoredUniform<int> seed{"SEED", 0};
    StoredUniform<float> fade{"FADE", 1.0f};
    StoredUniform<glm::vec4> color0{"COLOR0", {0.0f, 0.0f, 0.0f, 1.0f}};
    StoredUniform<glm::vec4> color1{"COLOR1", {1.0f, 1.0f, 1.0f, 1.0f}};
    StoredUniform<glm::vec3> globalMotion{"GLOBAL_MOTION", {0.0f, 0.0f, 0.0f}};
    StoredUniform<int> enabled{"ENABLED", 1};
    StoredUniform<float> blur{"BLUR", 0.75f};
    StoredUniform<float> noiseMotion{"NOISE_MOTION", 1.0f};
    int density = 10; // DENSITY, sent within 0..kMaxDensity
    StoredUniform<float> scale{"SCALE", 0.5f};
    StoredUniform<float> depthScale{"DEPTH_SCALE", 0.8f};
    StoredUniform<float> size{"SIZE", 0.25f};
    StoredUniform<float> depthAlpha{"DEPTH_ALPHA", 0.8f};
    StoredUniform<float> spotlight{"SPOTLIGHT", 0.0f};
    StoredUniform<glm::vec2> lightPosXY{"LIGHT_POSXY", {1.5f, 0.8f}};
    StoredUniform<float> lightRotZ{"LIGHT_ROTZ", 0.7f};         // radians
    StoredUniform<float> lightAperture{"LIGHT_APERTURE", 0.15f}; // radians
    StoredUniform<float> lightFallback{"LIGHT_FALLBACK", 0.15f}; // radians
    StoredUniform<float> lightDistance{"LIGHT_DISTANCE", 0.25f};
    bool debugGrid = false;      // DEBUG_GRID
    bool debugSpotlight = false; // DEBUG_SPOTLIGHT
    StoredUniform<glm::vec3> cameraPosition{"CAMERA_POSITION", {0.0f, 0.0f, 0.0f}};
    StoredUniform<glm::vec3> cameraRotation{"CAMERA_ROTATION", {0.0f, 0.0f, 0.0f}};

protected:
    void OnCompiled() override;

private:
    // Every uniform of the program, in declaration order.
    template <class Visit>
    void VisitUniforms(Visit&& visit) {
        visit(seed); visit(fade); visit(color0); visit(color1); visit(globalMotion); visit(enabled); visit(blur);
        visit(noiseMotion); visit(densitySent); visit(scale); visit(depthScale); visit(size); visit(depthAlpha);
        visit(spotlight); visit(lightPosXY); visit(lightRotZ); visit(lightAperture); visit(lightFallback);
        visit(lightDistance); visit(debugGridSent); visit(debugSpotlightSent); visit(cameraPosition);
        visit(cameraRotation);
    }

    StoredUniform<int> debugGridSent{"DEBUG_GRID", 0};
    StoredUniform<int> debugSpotlightSent{"DEBUG_SPOTLIGHT", 0};
    StoredUniform<int> densitySent{"DENSITY", 10};
};
