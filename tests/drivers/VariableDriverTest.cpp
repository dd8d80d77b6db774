/*
 * Checks that a driver returns the named component with the offset added first and the scale
 * applied after, and that a name without a match counts as 0. The fixture registers two variables
 * with known values and hands out drivers bound to one test effect. A driver looks its name up at
 * the first evaluation, keeps the variable and component it found, and reads the live value from
 * then on, so the name has to be set before evaluating.
 */
#include "nimbar/drivers/VariableDriver.h"

#include "nimbar/effects/framework/DriverFactory.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "support/DriverTestEffect.h"
#include "support/VariableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// "Mesh_Var" with warp_length 0.25, "Abstract_Col" with fog's green 0.5.
class VariableDriverTest {
public:
    VariableDriverTest() {
        mesh = VariableManager::Add(std::make_unique<VariableFloat>("Mesh_Var", "warp_centerx|warp_offsetz|warp_length"));
        mesh->values[2] = 0.25f;
        colours = VariableManager::Add(std::make_unique<VariableColor>("Abstract_Col", "dust|fog"));
        // A colour element takes three floats: dust has 0 to 2, fog starts at 3, and its green is
        // 3 + 1 = 4.
        colours->values[4] = 0.5f;
    }
    std::unique_ptr<VariableDriver> Driver(const char* name, float offset = 0.0f, float scale = 1.0f) {
        auto driver = std::make_unique<VariableDriver>(&effect, effect.Attribute("Value"));
        driver->_sVarName = name;
        driver->_fOffset = offset;
        driver->_fScale = scale;
        return driver;
    }

    FreshVariableLists lists;
    fxDriven effect;
    // Not owned: the constructor moves both variables into VariableManager and keeps these
    // pointers to change or inspect them.
    VariableItem* mesh = nullptr;
    VariableItem* colours = nullptr;
};

} // namespace

TEST(VariableDriver, GivesTheComponentOffsetAndScaled) {
    struct Case {
        const char* name;
        float offset, scale, expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Mesh_Var.warp_length", 1, 2, (0.25f + 1) * 2},
             {"Mesh_Var[2]", 0, 1, 0.25f},
             {"Abstract_Col.fog.g", 0, 1, 0.5f},
             {"Abstract_Col.fog", 0, 1, 0.0f},   // the element's first component, red
             {"Nothing.here", 1, 2, 2.0f},       // no match: offset x scale
             {"Mesh_Var[3]", 1, 2, 2.0f},        // past the floats
             {"Mesh_Var[-1]", 1, 2, 2.0f},
             {"", 1, 2, 2.0f},
         }) {
        SCOPED_TRACE(c.name);
        VariableDriverTest test;
        auto driver = test.Driver(c.name, c.offset, c.scale);
        EXPECT_EQ(EvaluateAt(*driver, 0.0f), c.expected);
    }
}

TEST(VariableDriver, ResolvesOnceAndMarksTheElementUsed) {
    VariableDriverTest test;
    auto driver = test.Driver("Abstract_Col.fog.b");
    EXPECT_EQ(test.colours->usedMask, 0u);
    EXPECT_EQ(EvaluateAt(*driver, 0.0f), 0.0f);
    EXPECT_TRUE(driver->resolved && driver->valid);
    EXPECT_EQ(driver->source, test.colours);
    EXPECT_EQ(driver->component, 5);
    // fog is element 1, so reading its blue sets bit 1 for the whole element.
    EXPECT_EQ(test.colours->usedMask, 0b10u);

    // The value follows the variable; the name is not looked up again.
    test.colours->values[5] = 0.75f;
    // A second lookup would give 0.25 here instead of 0.75.
    driver->_sVarName = "Mesh_Var.warp_length";
    EXPECT_EQ(EvaluateAt(*driver, 3.0f), 0.75f);
    EXPECT_EQ(test.mesh->usedMask, 0u);
}

TEST(VariableDriver, IsMadeForIds7And263) {
    fxDriven effect;
    // 263 is 256 + 7, so an id cut to 8 bits would fail the _eType check.
    for (int32_t type : {7, 263}) {
        std::unique_ptr<NoneDriver> driver = DriverFactory::Create(&effect, type, effect.Attribute("Value"));
        ASSERT_NE(dynamic_cast<VariableDriver*>(driver.get()), nullptr) << type;
        EXPECT_EQ(driver->_eType, type);
    }
}
