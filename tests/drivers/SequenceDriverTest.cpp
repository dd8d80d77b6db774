/*
 * Checks how a driver on an effect inside an fxSequence publishes the attribute it drives as a new
 * attribute of that outer effect. Binding finds the outer effect through the inner effect's
 * sequence, adds an attribute named "effect/attribute" to the outer effect's own record and backs
 * it with a slot that starts at the driver's exposed value. Evaluation reads the slot, then scales
 * it by the outer fade and remaps it if asked, so a change of the outer attribute moves the inner
 * one. Settings that shape the attribute or its first value must therefore be in place before
 * Bind.
 */
#include "nimbar/drivers/SequenceDriver.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/DriverFactory.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/fxSequence.h"
#include "support/CountOf.h"
#include "support/DriverTestEffect.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>

namespace {

const char* const kStyles[] = {"Low", "Mid", "High"};

// fxDriven with a ranged float and an enum of three items numbered 1 to 3.
class fxRangedStyle : public FxClass<fxRangedStyle, fxDriven> {
public:
    static constexpr const char* kClassName = "fxRangedStyle";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxRangedStyle& sample) {
        info.AddAttribute(FxAttributeType::Float, "Level", sample, &fxRangedStyle::level)->SetRange(-2.0f, 4.0f);
        // Numbering starts at 1, so the valid values are 1 to 3, and an exposed value is clamped
        // to these.
        info.AddAttribute(FxAttributeType::Enum, "Style", sample, &fxRangedStyle::style)->SetEnumTable(kStyles, 3, 1);
        info.AddAttribute(FxAttributeType::Int, "Steps", sample, &fxRangedStyle::steps)->SetIntRange(-5, 5);
    }
    float level = 0.5f;
    int32_t style = 1;
    int32_t steps = 0;
};

// An fxSequence on the application's timeline with effects of its own.
class Nesting {
public:
    Nesting() {
        auto made = std::make_unique<fxSequence>(fxSequence::DeclareAttributes());
        // Taken before the move: `root` owns the effect from the next line on, and the tests reach
        // it through this pointer.
        outer = made.get();
        root.AddEffect(std::move(made));
    }
    // An effect inside the fxSequence, named `name`.
    fxRangedStyle& AddInner(const std::string& name) {
        auto made = std::make_unique<fxRangedStyle>(fxRangedStyle::DeclareAttributes());
        fxRangedStyle& inner = *made;
        inner.Name = name;
        outer->nested.AddEffect(std::move(made));
        return inner;
    }
    // A bound sequence driver on `attribute` of `effect`.
    static std::unique_ptr<SequenceDriver> Expose(fxBase& effect, const char* attribute) {
        // The driver's constructor copies the attribute's present value, so a test that wants
        // another starting value sets the inner attribute before calling this.
        auto driver = std::make_unique<SequenceDriver>(&effect, effect.classInfo->FindAttribute(attribute));
        driver->Bind();
        return driver;
    }
    // Searches the outer instance's own record and gives null for a name that has not been exposed
    // there.
    FxAttribute* Exposed(const std::string& name) const { return outer->classInfo->FindAttribute(name); }

    Sequence root{1};
    fxSequence* outer = nullptr;
};

float Evaluated(SequenceDriver& driver) { return EvaluateAt(driver, 0.0f); }

} // namespace

TEST(SequenceDriver, OnTheApplicationsTimelineGivesNoValue) {
    Sequence root(1);
    auto made = std::make_unique<fxRangedStyle>(fxRangedStyle::DeclareAttributes());
    fxRangedStyle& effect = *made;
    root.AddEffect(std::move(made));
    auto driver = Nesting::Expose(effect, "Level");
    float value = 0.0f;
    EXPECT_FALSE(driver->Evaluate(0.0f, value));
    EXPECT_EQ(driver->exposedAttribute, nullptr);
    // With no value to give, Apply has to leave the attribute at its 0.5 and the effect without
    // the flag that a successful binding sets.
    driver->Apply();
    EXPECT_EQ(effect.level, 0.5f);
    EXPECT_EQ(effect.flags & fxBaseFlags_ApplyDriversEveryUpdate, 0u);

    // Nor on a timeline that no effect plays.
    Sequence temporary(0);
    auto loose = std::make_unique<fxRangedStyle>(fxRangedStyle::DeclareAttributes());
    fxRangedStyle& looseEffect = *loose;
    temporary.AddEffect(std::move(loose));
    // The returned driver is a temporary that lives until the end of this statement, long enough
    // for its Evaluate.
    EXPECT_FALSE(Nesting::Expose(looseEffect, "Level")->Evaluate(0.0f, value));
}

TEST(SequenceDriver, ExposesTheAttributeInTheNestedSequencesOwnRecord) {
    Nesting nesting;
    fxRangedStyle& inner = nesting.AddInner("Ball");
    inner.level = 1.5f;
    auto driver = Nesting::Expose(inner, "Level");
    EXPECT_EQ(driver->exposedName, "Ball/Level");
    FxAttribute* exposed = nesting.Exposed("Ball/Level");
    ASSERT_NE(exposed, nullptr);
    EXPECT_EQ(driver->exposedAttribute, exposed);
    EXPECT_EQ(driver->boundEffect, nesting.outer);
    EXPECT_EQ(fxSequence::GetClassInfo()->FindAttribute("Ball/Level"), nullptr) << "the shared record stays as it was";
    EXPECT_EQ(exposed->type, FxAttributeType::Float);
    // The slot starts with the 1.5 that `inner.level` held when the driver was constructed, so
    // exposing an attribute does not make it jump.
    EXPECT_EQ(exposed->ValueIn<float>(nesting.outer), 1.5f);
    EXPECT_EQ(exposed->min.f, -2.0f);
    EXPECT_EQ(exposed->max.f, 4.0f);
    EXPECT_EQ(nesting.outer->usedSlots, 1);
    EXPECT_EQ(inner.flags & fxBaseFlags_ApplyDriversEveryUpdate, fxBaseFlags_ApplyDriversEveryUpdate);
    EXPECT_EQ(Evaluated(*driver), 1.5f);
}

// Conversion to an integer truncates toward zero, so 3.9 is stored as 3 and -3.9 as -3; a bool is
// true from 0.5 up. NaN and values too large for int32 become INT_MIN. Enum clamping comes after
// the conversion, which is why 3e9 ends at the lowest Style, 1, and not at 3.
TEST(SequenceDriver, WritesTheExposedValueByType) {
    struct Case {
        const char* attribute;
        float exposedValue;
        int32_t stored; // the slot's bits: a bool in its first byte
    };
    for (const Case& c : std::initializer_list<Case>{
             {"On", 0.5f, 1},
             {"On", 0.49f, 0},
             {"Count", 3.9f, 3},
             {"Count", -3.9f, -3},
             {"Delay", 7.5f, 7},
             {"Style", 9.0f, 3},    // clamped to the items 1..3
             {"Style", -4.0f, 1},
             {"Mode", 9.0f, 9},     // no items: not clamped
             {"Count", 3e9f, INT_MIN},
             {"Count", std::numeric_limits<float>::quiet_NaN(), INT_MIN},
             {"Style", 3e9f, 1},
         }) {
        SCOPED_TRACE(testing::Message() << c.attribute << " " << c.exposedValue);
        Nesting nesting;
        fxRangedStyle& inner = nesting.AddInner("Ball");
        // Built by hand rather than by Expose, which would bind at once: Bind fills the slot from
        // _fExposedValue, so the case's value has to be set first.
        auto driver = std::make_unique<SequenceDriver>(&inner, inner.classInfo->FindAttribute(c.attribute));
        driver->_fExposedValue = c.exposedValue;
        driver->Bind();
        ASSERT_NE(driver->exposedAttribute, nullptr);
        // The first exposure on a fresh outer effect takes slot 0. Comparing the whole word also
        // requires the bytes beside a bool to be zero.
        EXPECT_EQ(nesting.outer->exposureSlots[0], c.stored);
    }
}

TEST(SequenceDriver, GivesTheRangeOfTheDrivenAttributeOrZeroToOneWhenRemapping) {
    Nesting nesting;
    fxRangedStyle& inner = nesting.AddInner("Ball");
    auto steps = Nesting::Expose(inner, "Steps");
    EXPECT_EQ(steps->exposedAttribute->min.i, -5);
    EXPECT_EQ(steps->exposedAttribute->max.i, 5);

    fxRangedStyle& other = nesting.AddInner("Other");
    auto remapped = std::make_unique<SequenceDriver>(&other, other.classInfo->FindAttribute("Level"));
    // Must precede Bind, which picks the range: 0 to 1 here instead of Level's own -2 to 4.
    remapped->_bRemapping = true;
    remapped->Bind();
    EXPECT_EQ(remapped->exposedAttribute->min.f, 0.0f);
    EXPECT_EQ(remapped->exposedAttribute->max.f, 1.0f);
}

TEST(SequenceDriver, AnOuterDriverOnTheExposedAttributeMovesTheInnerAttribute) {
    Nesting nesting;
    fxRangedStyle& inner = nesting.AddInner("Ball");
    // Expose binds the driver and so creates the attribute that the next line looks up; the two
    // lines cannot change places.
    inner.AddDriver(Nesting::Expose(inner, "Level"));
    nesting.outer->AddDriver(std::make_unique<ConstantDriver>(nesting.outer, nesting.Exposed("Ball/Level"), 3.25f));

    // Outer first: its driver writes 3.25 into the slot, which the inner driver reads afterwards.
    nesting.outer->ApplyDrivers();
    // The slot holds the raw bits of the float, not a number converted to int.
    EXPECT_EQ(nesting.outer->exposureSlots[0], std::bit_cast<int32_t>(3.25f));
    inner.ApplyDrivers();
    EXPECT_EQ(inner.level, 3.25f);
}

TEST(SequenceDriver, ScalesByTheFadeAndRemaps) {
    ScopedTickRate rate(60.0f);
    struct Case {
        const char* what;
        bool fade, remap;
        float exposed, expected;
    };
    // The outer effect is half faded in; the map runs from 10 to 20.
    for (const Case& c : std::initializer_list<Case>{
             {"plain", false, false, 0.8f, 0.8f},
             {"faded", true, false, 0.8f, 0.4f},
             {"remapped", false, true, 0.25f, 12.5f},
             {"remapped above 1", false, true, 3.0f, 20.0f},
             {"remapped below 0", false, true, -1.0f, 10.0f},
             {"faded, then remapped", true, true, 0.5f, 12.5f},
         }) {
        SCOPED_TRACE(c.what);
        Nesting nesting;
        // 60 ticks at 60 a second make a fade-in of 1 s, so a local time of 0.5 s gives a factor
        // of 0.5.
        nesting.outer->FadeIn = 60;
        nesting.outer->localTime = 0.5f;
        fxRangedStyle& inner = nesting.AddInner("Ball");
        auto driver = std::make_unique<SequenceDriver>(&inner, inner.classInfo->FindAttribute("Level"));
        driver->_bModulatedByFade = c.fade;
        driver->_bRemapping = c.remap;
        driver->_fMap[0] = 10.0f;
        driver->_fMap[1] = 20.0f;
        driver->_fExposedValue = c.exposed;
        driver->Bind();
        // The fade comes before the map: 0.5 x 0.5 = 0.25, then 10 + 10 x 0.25 = 12.5; the reverse
        // order would give 15 x 0.5 = 7.5. The map's input is held to 0..1, so 3 gives 20 and -1
        // gives 10.
        EXPECT_FLOAT_EQ(Evaluated(*driver), c.expected);
    }
}

// Exposures are matched by name. The second driver finds "Twin/Level" already there and takes no
// new slot, so one outer value feeds both effects. "Twin/Steps" is a new name and takes the second
// slot.
TEST(SequenceDriver, EffectsNamedAlikeShareOneExposedAttributeAndSlot) {
    Nesting nesting;
    fxRangedStyle& first = nesting.AddInner("Twin");
    fxRangedStyle& second = nesting.AddInner("Twin");
    auto one = Nesting::Expose(first, "Level");
    auto two = Nesting::Expose(second, "Level");
    EXPECT_EQ(one->exposedAttribute, two->exposedAttribute);
    EXPECT_EQ(nesting.outer->usedSlots, 1);
    auto three = Nesting::Expose(second, "Steps");
    EXPECT_EQ(nesting.outer->usedSlots, 2);
}

TEST(SequenceDriver, The1025thExposureLogsOnceAndGivesNoValue) {
    Nesting nesting;
    fxRangedStyle& inner = nesting.AddInner("Ball");
    std::vector<std::unique_ptr<SequenceDriver>> drivers;
    for (int i = 0; i < ExposureSlots::kSlotCount; ++i) {
        // A new name each time makes a new attribute, so a single effect can fill the slots; under
        // one name the exposures would share a slot.
        inner.Name = "Ball" + std::to_string(i);
        drivers.push_back(Nesting::Expose(inner, "Level"));
    }
    EXPECT_EQ(nesting.outer->usedSlots, 1024);
    // Drops earlier text so that the count below covers just the failed exposure and the two
    // evaluations after it.
    Log::Get().Clear();
    inner.Name = "OneTooMany";
    auto last = Nesting::Expose(inner, "Level");
    float value = 0.0f;
    EXPECT_FALSE(last->Evaluate(0.0f, value));
    EXPECT_FALSE(last->Evaluate(1.0f, value));
    // The outer effect is recorded as bound even though no slot was left, and the evaluations
    // above add no second log line.
    EXPECT_EQ(last->boundEffect, nesting.outer);
    EXPECT_EQ(nesting.outer->classInfo->FindAttribute("OneTooMany/Level"), nullptr);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[fxSequence] Too many local SequenceDriver (1024). Consider limit "
                                            "exposure or incrise fxSequence array in code\n"),
              1);
    // The driver that got the last slot still reads it, although its effect has been renamed
    // since.
    EXPECT_EQ(Evaluated(*drivers.back()), 0.5f);
}

TEST(SequenceDriver, BindsAgainWhenItsEffectMovesToAnotherNestedSequence) {
    Nesting first, second;
    auto made = std::make_unique<fxRangedStyle>(fxRangedStyle::DeclareAttributes());
    fxRangedStyle& inner = *made;
    inner.Name = "Ball";
    first.outer->nested.AddEffect(std::move(made));
    auto driver = Nesting::Expose(inner, "Level");
    EXPECT_EQ(driver->boundEffect, first.outer);

    // Just the back pointer changes; `first` still owns the effect. The evaluation notices the
    // different outer effect and binds anew, which exposes the attribute in `second` too.
    inner.sequence = &second.outer->nested;
    EXPECT_EQ(Evaluated(*driver), 0.5f);
    EXPECT_EQ(driver->boundEffect, second.outer);
    EXPECT_NE(second.Exposed("Ball/Level"), nullptr);
    inner.sequence = &first.outer->nested; // where it is destroyed
}

TEST(SequenceDriver, IsMadeForId10WithItsKeys) {
    fxDriven effect;
    // Set before Create, because the driver takes its initial _fExposedValue from the attribute
    // when it is constructed.
    effect.value = 0.75f;
    std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, 10, effect.Attribute("Value"));
    ASSERT_NE(dynamic_cast<SequenceDriver*>(driver.get()), nullptr);
    Json::Value saved;
    driver->Save(saved);
    for (const char* key : {"_fMap[0]", "_fMap[1]", "_bRemapping", "_bModulatedByFade", "_fExposedValue"})
        EXPECT_TRUE(saved.isMember(key)) << key;
    EXPECT_EQ(saved["_fExposedValue"].asFloat(), 0.75f);
    // The five keys above and six more.
    EXPECT_EQ(saved.size(), 11u);
}
