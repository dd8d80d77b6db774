#pragma once
// The vector console: a bevelled cabinet on a plinth, its front and plinth
// front textured from one picture every console shares ("img/VX2-Unit.png"),
// a screen on the front showing any texture (an image, a texture variable,
// another effect's output), and a wire cube standing out of the screen whose
// parts behind it are pressed flat onto the screen in their own style.
//
//   fx->SetState(1);          // OnStartDemo: shared picture loaded, records, screen bytes, screen texture
//   fx->ExternalUpdate();     // OnUpdate: 15 outlined fans, front quads, plinth front, cube strips
//
// Model units: the cabinet spans x +-0.5, y 0.2..1.2, its front at z -0.5
// facing -z; the screen lies 0.01 in front of it. The Transform starts at
// scale 0.01. Only the cube follows the effect's fade.
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

class VectorDisplay;

class fxObjVectrex : public FxClass<fxObjVectrex, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjVectrex";
    static constexpr const char* kPictureFile = "img/VX2-Unit.png";
    static constexpr int kPointCount = 30;
    static constexpr int kFanCount = 15;

    explicit fxObjVectrex(FxClassInfo* info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjVectrex& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // The picture every console shares, alive for the whole run.
    static Texture& SharedTexture();

    // The screen plane from the first three corners of a front quad: unit
    // normal out of the front and offset (normal . q0). False when an edge
    // has no length (a zero scale): there is then no plane.
    static bool ScreenPlane(const glm::vec3& q0, const glm::vec3& q1, const glm::vec3& q2, glm::vec3& normal,
                            float& offset);

    rvTransform3D Transform;
    float Thickness = 0.3f;
    glm::vec3 Color{1.0f, 1.0f, 1.0f};
    bool Textured = true;
    Texture ScreenTexture;
    glm::vec2 ScreenUVi{0.0f, 0.0f};
    glm::vec2 ScreenUVf{1.0f, 1.0f};
    bool MirrorU = false;
    bool MirrorV = false;
    rvTransform3D CubeTransform;
    float CubeThicknessIn = 0.1f;
    float CubeThicknessOut = 0.3f;
    float CubeScale = 0.1f;
    glm::vec4 CubeColorIn{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 CubeColorOut{1.0f, 1.0f, 1.0f, 1.0f};

    std::array<VectorVertex, kPointCount> vertices{};
    std::array<VectorVertex, 8> cubeVertices{};
    std::array<glm::vec4, 8> cubeCorners{};
    // The screen's texture bytes, fixed at the start.
    uint8_t screenU0 = 0, screenV0 = 0, screenU1 = 255, screenV1 = 255;

private:
    // A textured quad over four model points with the byte pairs A and B.
    struct QuadBytes {
        uint8_t uA, vA, uB, vB;
    };
    // Appends the front quads; returns the first three corners of the last one.
    std::array<glm::vec3, 3> AddFront(VectorDisplay& display);
    void AddTexturedModelQuad(VectorDisplay& display, const std::array<int, 4>& points, QuadBytes bytes,
                              Texture& texture, int32_t bits);
    void AddPlainModelQuad(VectorDisplay& display, const std::array<int, 4>& points);
    void AddCube(VectorDisplay& display, const glm::mat4& model, float fade, const std::array<glm::vec3, 3>& front);
};
