#pragma once
// An effect class for the timeline and effect JSON programs: an attribute of
// each value kind an effect file can set or a driver can drive, and nothing
// drawn. It is never enabled (its "Enabled" is neither read nor driven), so an
// update moves its clock and drivers and stops before any GL work: the fuzz
// programs have no GL context.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/VideoClip.h"
#include "nimbar/effects/framework/NamedEntry.h"
#include "nimbar/core/rvTransform2D.h"
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/drivers/DriverKinds.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

namespace fuzz {

class fxFuzz : public FxClass<fxFuzz, fxBase> {
public:
    static constexpr const char* kClassName = "fxFuzz";
    explicit fxFuzz(FxClassInfo* info) : FxClass(info) { Enabled = false; }

    static void DeclareOwnAttributes(FxClassInfo& info, const fxFuzz& s) {
        using Type = FxAttributeType;
        info.AddAttribute(Type::Bool, "Flag", s, &fxFuzz::flag);
        info.AddAttribute(Type::Int, "Int", s, &fxFuzz::integer);
        info.AddAttribute(Type::Frames, "Frames", s, &fxFuzz::frames);
        info.AddAttribute(Type::Float, "Float", s, &fxFuzz::value);
        info.AddAttribute(Type::String, "String", s, &fxFuzz::text);
        info.AddAttribute(Type::File, "File", s, &fxFuzz::file);
        info.AddAttribute(Type::Enum, "Enum", s, &fxFuzz::mode);
        info.AddAttributeArray("Clips", Type::VideoClip, s, &fxFuzz::clips, &fxFuzz::clipCount);
        info.AddAttribute(Type::ColorRGBA, "ColorRGBA", s, &fxFuzz::rgba);
        info.AddAttribute(Type::ColorScaled, "ColorScaled", s, &fxFuzz::scaled);
        info.AddAttribute(Type::IntVec3, "IntVec3", s, &fxFuzz::ivec3);
        info.AddAttribute(Type::Vec2, "Vec2", s, &fxFuzz::vec2);
        info.AddAttribute(Type::Vec3, "Vec3", s, &fxFuzz::vec3);
        info.AddAttribute(Type::Scale3, "Scale3", s, &fxFuzz::scale3);
        info.AddAttribute(Type::Transform2D, "Transform2D", s, &fxFuzz::transform2d);
        info.AddAttribute(Type::Transform3D, "Transform3D", s, &fxFuzz::transform3d);
        info.AddAttribute(Type::OrbitCamera, "Orbit", s, &fxFuzz::orbit);
        info.AddAttribute(Type::NamedEntry, "Entry", s, &fxFuzz::entry);
    }

    // Neither a file nor a driver may switch the effect on.
    void RenameLegacyAttribute(std::string& name) override {
        fxBase::RenameLegacyAttribute(name);
        if (name == "Enabled") name.clear();
    }

    bool flag = false;
    int32_t integer = 0;
    int32_t frames = 0;
    float value = 0.0f;
    std::string text;
    std::string file;
    int32_t mode = 0;
    VideoClip clips[3];
    int32_t clipCount = 0;
    glm::vec4 rgba{0.0f};
    glm::vec4 scaled{0.0f};
    glm::ivec3 ivec3{0};
    glm::vec2 vec2{0.0f};
    glm::vec3 vec3{0.0f};
    glm::vec3 scale3{1.0f};
    rvTransform2D transform2d;
    rvTransform3D transform3d;
    float orbit[6] = {};
    NamedEntry entry;
};

// The fuzz class and the engine's driver kinds, once.
inline void RegisterFuzzEffect() {
    InstallDriverKinds();
    FxRegistry& registry = FxRegistry::GetInstance();
    if (!registry.FindClass(fxFuzz::kClassName)) registry.Add(fxFuzz::DeclareAttributes());
}

} // namespace fuzz
