// Variables the registration callback makes take their start values from
// "VariableConfig.json" at start-up, and every start registers afresh.
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "support/ApplicationFixture.h"
#include "veltrions/tesmar/Demo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds one variable to the production's own and notes, while the program runs, how many are listed
// and what value the added one has.
class VariableConfigApp : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        PlayTestData(settings);
        // The test archive's file sets "Test_Var.speed" to 0.75.
        settings.registerContent = [registerContent = settings.registerContent](FxRegistry& registry) {
            // The earlier callback was copied into the capture before the setting was replaced. It
            // runs first, so the test's variable comes after the production's.
            registerContent(registry);
            VariableManager::Add(std::make_unique<VariableFloat>("Test_Var", "speed|size"));
        };
        // Read during the run because the list is empty again once RunDemo returns. A speed of -1
        // means the variable was not found.
        frameHook = [this](int) {
            listed = VariableManager::GetVariables().size();
            VariableItem* variable = VariableManager::FindVariable("Test_Var");
            speed = variable ? variable->GetFloat(0) : -1.0f;
        };
    }
    size_t listed = 0;
    float speed = -1.0f;
};

} // namespace

TEST_F(VariableConfigApp, ARegisteredVariableTakesItsValueFromTheConfigurationInEveryStart) {
    // Variables left over from the first start would raise the second count above 13.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // Reset so that the first start's 0.75 cannot pass for the second's.
        speed = -1.0f;
        EXPECT_EQ(tesmar::RunDemo(settings), 0);
        EXPECT_EQ(speed, 0.75f);
        EXPECT_EQ(listed, 13u) << "the production's twelve, then the test's";
        EXPECT_TRUE(VariableManager::GetVariables().empty()) << "emptied at shutdown";
    }
}
