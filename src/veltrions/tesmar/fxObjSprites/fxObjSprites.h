#pragma once
// A field of glowing dots laid out by a seeded generator on a sphere, a
// cylinder, a circle or all at one point, animated by two sets of drivers
// sampled at a different time for every sprite (a keyframe or a wave runs
// through the field as a ripple, a spiral or a trail), optionally sorted by
// depth, faded towards a second colour behind the centre, with flattened
// shadow dots on the display's projection plane.
//
//   fx->SetState(1);          // OnStartDemo: driver handles, the field generated
//   fx->ExternalUpdate();     // OnUpdate: moved, sorted, shadows then sprites appended
//
// The dots' look (brush or texture) is the display's dot texture setting.
// The unit shapes fill the half extents of "Size" (times "AmplitudeScale").
// Drivers on "DriverN X/Y/Z" are evaluated at the sprites' own times; X moves
// a sprite along its radial direction, Y vertically, Z turns it about the
// vertical axis (plain offsets for "Dots").
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/effects/framework/FxClass.h"
#include "veltrions/tesmar/VectorObjects/CountRange.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

class NoneDriver;
class VectorDisplay;

struct SpriteInstance {
    glm::vec4 base{0.0f, 0.0f, 0.0f, 1.0f}; // on the unit shape
    glm::vec3 world{0.0f};                   // rewritten every frame
    glm::vec2 direction{0.0f};               // radial (x, z)
    float h = 0.0f;                          // height parameter, -1..1
    float angle = 0.0f;                      // about the vertical axis, radians
    float depth = 0.0f;                      // beyond the centre as the camera sees it
    float shade = 0.0f;                      // 0 "Color" .. 1 "ColorBack"
};

class fxObjSprites : public FxClass<fxObjSprites, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjSprites";
    static constexpr CountRange kSpriteCount{0, 1024};
    enum Form : int32_t { Form_Dots = 0, Form_Sphere = 1, Form_Cylinder = 2, Form_Circular = 3 };
    enum Sort : int32_t { Sort_None = 0, Sort_Forward = 1, Sort_Backward = 2 };

    explicit fxObjSprites(FxClassInfo* info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjSprites& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // Lays `count` sprites out on the form, the generator started from `seed`.
    void Generate(int32_t count, int32_t form, int32_t seed);

    // The generator: s := s x 1664525 + 1013904223, then a fraction of 23
    // bits of the new s in [0, 1).
    static float NextFraction(uint32_t& state);

    rvTransform3D Transform;
    glm::vec3 Size{1.0f, 1.0f, 1.0f};
    int32_t NbSprites = 1;
    float AmplitudeScale = 1.0f;
    float TimeScale = 1.0f;
    int32_t FormKind = Form_Dots;
    int32_t Seed = 0;
    glm::vec4 Color{1.0f, 1.0f, 1.0f, 1.0f};
    float Thickness = 0.5f;
    bool Shadow = false;
    glm::vec4 ColorShadow{0.0f, 0.0f, 0.0f, 0.5f};
    int32_t SortBack = Sort_None;
    float DistBack = 0.0f;
    glm::vec4 ColorBack{0.5f, 0.5f, 0.5f, 1.0f};
    float ThicknessBack = 1.0f;
    std::array<float, 4> Driver1{0.0f, 0.0f, 0.0f, 0.1f}; // X, Y, Z, Step
    std::array<float, 4> Driver2{0.0f, 0.0f, 0.0f, 0.1f};
    bool Debug = false;

    // The (count, form, seed) of the last generation.
    std::array<int32_t, 3> builtWith{1, 0, 0};
    std::vector<SpriteInstance> sprites;

private:
    enum Axis { X = 0, Y = 1, Z = 2 };
    // Handles of "Driver1 X", "Driver2 X", "Driver1 Y", ... "Driver2 Z".
    std::array<const FxAttribute*, 6> driverAttributes{};
    int32_t reportedCount = 1; // the last out-of-range count logged

    // Each handle's driver this frame: the first of the effect's drivers that drives it.
    std::array<NoneDriver*, 6> FindDrivers() const;
    float DriverValue(const std::array<NoneDriver*, 6>& drivers, int slot, float t) const;
    // The sprites' evaluation time for set k (0 or 1).
    float SampleTime(const SpriteInstance& sprite, size_t n, float t0, float step) const;
    void MoveSprites(const glm::mat4& model);
    void MeasureDepths(const glm::vec3& centre);
    void SortSprites();
    void AddDots(VectorDisplay& display, float fade) const;
};
