#pragma once
// An effect with one attribute of each kind a driver may drive, and drivers on
// it, for the driver tests.
//
//   fxDriven effect;
//   auto driver = ValueDriver<SinusDriver>(effect);
//   EXPECT_NEAR(EvaluateAt(driver, 0.5f), 1.0f, 1e-5f);
//   EXPECT_EQ(TicksOf(keyFrameDriver), (std::vector<int32_t>{0, 60}));
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "support/ScopedTickRate.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class fxDriven : public FxClass<fxDriven, fxBase> {
public:
    static constexpr const char* kClassName = "fxDriven";
    explicit fxDriven(FxClassInfo* info = DeclareAttributes()) : FxClass(info) {}

    static void DeclareOwnAttributes(FxClassInfo& info, const fxDriven& sample) {
        using Type = FxAttributeType;
        info.AddAttribute(Type::Float, "Value", sample, &fxDriven::value);
        info.AddAttribute(Type::Int, "Count", sample, &fxDriven::count);
        info.AddAttribute(Type::Frames, "Delay", sample, &fxDriven::delay);
        info.AddAttribute(Type::Enum, "Mode", sample, &fxDriven::mode);
        info.AddAttribute(Type::Bool, "On", sample, &fxDriven::on);
        info.AddAttribute(Type::String, "Label", sample, &fxDriven::label);
        info.AddAttribute(Type::Vec3, "Position", sample, &fxDriven::position);
    }

    FxAttribute* Attribute(const std::string& name) const { return classInfo->FindAttribute(name); }

    float value = 0.25f;
    int32_t count = 7;
    int32_t delay = 7;
    int32_t mode = 7;
    bool on = false;
    std::string label = "label";
    glm::vec3 position{0.0f};
};

// Gives the same number (and text) at every time; or nothing.
class ConstantDriver : public NoneDriver {
public:
    ConstantDriver(fxBase* effect, FxAttribute* attribute, float value_, bool hasValue_ = true)
        : NoneDriver(effect, attribute), value(value_), hasValue(hasValue_) {}
    bool Evaluate(float, float& out) override {
        out = value;
        return hasValue;
    }
    bool EvaluateText(float, std::string& out) override {
        out = "driven";
        return hasValue;
    }
    float value;
    bool hasValue;
};

// A driver of kind D on `effect`'s "Value".
template <class D>
D ValueDriver(fxDriven& effect) {
    return D(&effect, effect.Attribute("Value"));
}

// What `driver` gives at `t`; it must give something.
template <class D>
float EvaluateAt(D& driver, float t) {
    float value = -999.0f;
    EXPECT_TRUE(driver.Evaluate(t, value));
    return value;
}

// The ticks of a key frame driver's keys, in their order.
inline std::vector<int32_t> TicksOf(const KeyFrameDriver& driver) {
    std::vector<int32_t> ticks;
    for (const KeyRecord& key : driver.GetKeys()) ticks.push_back(key.tick);
    return ticks;
}
