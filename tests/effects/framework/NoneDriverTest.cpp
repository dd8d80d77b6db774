/*
 * Pins down what a driver does to its effect and how it is stored. Apply evaluates a value at the
 * effect's local time, converts it to the attribute's type and writes it into the effect's field.
 * The remaining tests cover Save and Load of the base fields, including non-finite ones, and the
 * mapping of a wave value to the Min/Max range. ConstantDriver supplies a fixed value, so that a
 * result depends on the conversion alone.
 */
#include "nimbar/effects/framework/NoneDriver.h"

#include "support/DriverTestEffect.h"
#include "support/NonFinite.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(NoneDriver, ApplyConvertsTheValueByTheAttributeType) {
    struct Case {
        const char* attribute;
        float value;
        int32_t expected; // the int stored, or the bool as 0/1
    };
    // Ints round to nearest with halves away from zero, so 2.5 gives 3 and -0.5 gives -1. NaN and
    // values beyond the int32 range, such as 3.0e9, give INT32_MIN. A bool needs a magnitude above
    // one half: -0.6 is true, while 0.5 and NaN are false.
    for (const Case& c : std::initializer_list<Case>{
             {"Mode", 2.5f, 3},
             {"Mode", -2.5f, -3},
             {"Count", 2.49f, 2},
             {"Delay", -0.5f, -1},
             {"Count", kNaN, INT32_MIN},
             {"Delay", 3.0e9f, INT32_MIN},
             {"Mode", -3.0e9f, INT32_MIN},
             {"On", -0.6f, 1},
             {"On", 0.5f, 0},
             {"On", kNaN, 0},
         }) {
        SCOPED_TRACE(std::string(c.attribute) + " <- " + std::to_string(c.value));
        fxDriven effect;
        // Starting from true lets the cases that expect 0 prove that false was really written.
        effect.on = true;
        ConstantDriver(&effect, effect.Attribute(c.attribute), c.value).Apply();
        const FxAttribute& node = *effect.Attribute(c.attribute);
        // The read must match the field's type, since a bool is narrower than an int32_t.
        const int32_t stored =
            node.type == FxAttributeType::Bool ? node.ValueIn<bool>(&effect) : node.ValueIn<int32_t>(&effect);
        EXPECT_EQ(stored, c.expected);
    }
}

TEST(NoneDriver, ApplyStoresFloatsUnchangedNaNIncluded) {
    fxDriven effect;
    ConstantDriver(&effect, effect.Attribute("Value"), 1.0e30f).Apply();
    EXPECT_EQ(effect.value, 1.0e30f);
    ConstantDriver(&effect, effect.Attribute("Value"), kNaN).Apply();
    EXPECT_TRUE(std::isnan(effect.value));
}

TEST(NoneDriver, ApplyWritesTextOnlyIntoTextAttributes) {
    fxDriven effect;
    ConstantDriver(&effect, effect.Attribute("Label"), 1.0f).Apply();
    EXPECT_EQ(effect.label, "driven");
}

TEST(NoneDriver, WithoutAValueOrOnACompositeApplyWritesNothing) {
    fxDriven effect;
    for (const char* name : {"Value", "Count", "On", "Label"})
        ConstantDriver(&effect, effect.Attribute(name), 5.0f, false).Apply();
    ConstantDriver(&effect, effect.Attribute("Position"), 5.0f).Apply();
    // A driver may have no attribute at all, and Apply has to cope with the null pointer.
    ConstantDriver(&effect, nullptr, 5.0f).Apply();
    EXPECT_EQ(effect.value, 0.25f);
    EXPECT_EQ(effect.count, 7);
    EXPECT_FALSE(effect.on);
    EXPECT_EQ(effect.label, "label");
    EXPECT_EQ(effect.position, glm::vec3(0.0f));
}

TEST(NoneDriver, ApplyEvaluatesAtTheEffectsLocalTime) {
    struct Clock : NoneDriver {
        using NoneDriver::NoneDriver;
        // Returning the time as the value makes the stored float show which time Apply passed in.
        bool Evaluate(float t, float& out) override {
            out = t;
            return true;
        }
    };
    fxDriven effect;
    effect.localTime = 1.75f;
    Clock(&effect, effect.Attribute("Value")).Apply();
    EXPECT_EQ(effect.value, 1.75f);
}

TEST(NoneDriver, SavesTheBaseKeysWithTheirDefaultsAndLoadsThemBack) {
    fxDriven effect;
    ConstantDriver driver(&effect, effect.Attribute("Position.y"), 0.0f);
    EXPECT_EQ(driver.GetName(), "Position.y");
    Json::Value saved;
    driver.Save(saved);
    EXPECT_EQ(saved["_eType"].asInt(), 0);
    EXPECT_EQ(saved["_attribName"].asString(), "Position.y");
    EXPECT_EQ(saved["_fMin"].asFloat(), 0.0f);
    EXPECT_EQ(saved["_fMax"].asFloat(), 1.0f);
    EXPECT_EQ(saved["_fPeriod"].asFloat(), 2.0f);
    EXPECT_EQ(saved["_fPhase"].asFloat(), 0.0f);
    // The exact count catches a key that is added to the base without being checked here.
    EXPECT_EQ(saved.size(), 6u);

    saved["_fMin"] = -3.5;
    saved["_fPhase"] = "not a number"; // ignored: the field keeps its value
    ConstantDriver loaded(&effect, effect.Attribute("Position.y"), 0.0f);
    loaded.Load(saved);
    EXPECT_EQ(loaded._fMin, -3.5f);
    EXPECT_EQ(loaded._fPhase, 0.0f);
}

TEST(NoneDriver, ADriverWithoutAnAttributeRegistersNoKeys) {
    fxDriven effect;
    ConstantDriver driver(&effect, nullptr, 0.0f);
    Json::Value saved;
    driver.Save(saved);
    // Save turns the null value into an object even when there is nothing to put in it.
    EXPECT_TRUE(saved.isObject());
    EXPECT_EQ(saved.size(), 0u);
}

TEST(NoneDriver, MapToRangeSpansMinToMax) {
    fxDriven effect;
    ConstantDriver driver(&effect, effect.Attribute("Value"), 0.0f);
    driver._fMin = -2.0f;
    driver._fMax = 6.0f;
    // The input runs from -1 to 1, not from 0 to 1. With a range of -2 to 6, an input of 0 lands
    // halfway: -2 + 0.5 * 8 = 2.
    EXPECT_EQ(driver.MapToRange(-1.0f), -2.0f);
    EXPECT_EQ(driver.MapToRange(0.0f), 2.0f);
    EXPECT_EQ(driver.MapToRange(1.0f), 6.0f);
}

TEST(NoneDriver, NonFiniteFieldsSaveAsValuesAReaderTakesBack) {
    fxDriven effect;
    ConstantDriver driver(&effect, effect.Attribute("Value"), 0.0f);
    driver._fMax = std::numeric_limits<float>::infinity();
    driver._fPhase = kNaN;
    Json::Value saved;
    driver.Save(saved);
    // JSON has no infinity, so the largest finite float stands in for it and loads back as that
    // number.
    EXPECT_EQ(saved["_fMax"].asDouble(), static_cast<double>(std::numeric_limits<float>::max()));
    EXPECT_TRUE(saved["_fPhase"].isNull());

    ConstantDriver loaded(&effect, effect.Attribute("Value"), 0.0f);
    loaded.Load(saved);
    EXPECT_EQ(loaded._fMax, std::numeric_limits<float>::max());
    EXPECT_EQ(loaded._fPhase, 0.0f); // null reads as absent
}
