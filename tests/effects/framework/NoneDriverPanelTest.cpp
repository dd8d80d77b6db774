/*
 * Runs driver editors inside a PanelHarness and looks at the widgets they draw. The first test
 * binds a driver to attributes with different ranges and checks the limits of the Min and Max
 * sliders. The second confirms that a plain NoneDriver draws no widgets.
 */
#include "nimbar/effects/framework/NoneDriver.h"

#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"

#include <gtest/gtest.h>

namespace {

// Attributes with and without declared ranges; an Int range is held as ints.
class fxRanged : public FxClass<fxRanged, fxBase> {
public:
    static constexpr const char* kClassName = "fxRanged";
    explicit fxRanged(FxClassInfo* info = DeclareAttributes()) : FxClass(info) {}

    static void DeclareOwnAttributes(FxClassInfo& info, const fxRanged& sample) {
        using Type = FxAttributeType;
        // The bounds are passed high first. The panel test still expects -2 to 3, so the order of
        // the two arguments must not matter.
        info.AddAttribute(Type::Float, "Level", sample, &fxRanged::level)->SetRange(3.0f, -2.0f);
        info.AddAttribute(Type::Int, "Steps", sample, &fxRanged::steps)->SetIntRange(1, 8);
        info.AddAttribute(Type::Float, "Free", sample, &fxRanged::free);
    }

    float level = 0.0f;
    int32_t steps = 1;
    float free = 0.0f;
};

} // namespace

TEST(NoneDriverPanel, MinAndMaxFollowTheAttributesRangeElseMinusToPlusHundred) {
    struct Case {
        const char* attribute;
        float min, max;
    };
    // "Free" never gets a range, which makes it the case for the -100 to 100 fallback.
    for (const Case& c : {Case{"Level", -2.0f, 3.0f}, Case{"Steps", 1.0f, 8.0f}, Case{"Free", -100.0f, 100.0f}}) {
        SCOPED_TRACE(c.attribute);
        PanelHarness ui;
        fxRanged effect;
        ConstantDriver driver(&effect, effect.classInfo->FindAttribute(c.attribute), 0.0f);
        auto draw = [&] {
            // The driver's address scopes the "Min" and "Max" ids. CheckSliderRows receives the
            // same pointer, so keep the two in step.
            ImGui::PushID(&driver);
            driver.DrawRangeEditor();
            ImGui::PopID();
        };
        CheckSliderRows(ui, &driver, draw,
                        {{"Min", FloatField(driver._fMin), c.min, c.max}, {"Max", FloatField(driver._fMax), c.min, c.max}});
    }
}

TEST(NoneDriverPanel, TheBaseDrawsNothingOfItsOwn) {
    PanelHarness ui;
    fxDriven effect;
    NoneDriver driver(&effect, effect.Attribute("Value"));
    auto draw = [&] { driver.DrawEditor(); };
    EXPECT_TRUE(ui.MapWidgets(draw).empty());
}
