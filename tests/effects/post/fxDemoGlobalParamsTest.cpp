// Which global parameters are current: the default, or the item's effect
// initialised last, from the timeline's load until it goes back to state 0
// or is destroyed.
#include "nimbar/effects/post/fxDemoGlobalParams.h"

#include "sequence/SequenceTestEffects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The suite carries the class's name; the class is reached by this alias.
using GlobalParams = ::fxDemoGlobalParams;

namespace global_params_test {

namespace {

// Within this namespace the plain name means this fixture, so a test that wrote it instead of the
// alias would reach the wrong class.
class fxDemoGlobalParams : public testing::Test {
protected:
    // The current parameters are shared by the whole process, so an effect left current would
    // reach the next test. This runs after the test body's locals are gone, including a sequence
    // it didn't clear.
    void TearDown() override { EXPECT_EQ(GlobalParams::GetCurrent(), &GlobalParams::GetDefault()) << "left behind"; }
    ScopedTickRate rate{60.0f};
};

// An item of the global parameters over [start, end] with this "MonochromeColor" and properties.
std::string Globals(int start, int end, const char* name, float r, float g, float b, const std::string& more = "") {
    // The extra text goes in right after the blue value, so it must be empty or begin with a
    // comma. Alpha isn't written and keeps its default, which is why the tests expect 1 for it.
    // The name is pasted in unescaped.
    return "{\"FrameStart\": " + std::to_string(start) + ", \"FrameEnd\": " + std::to_string(end) +
           ", \"FX\": {\"Class\": \"fxDemoGlobalParams\", \"Properties\": {\"Name\": \"" + name +
           "\", \"MonochromeColor.r\": " + std::to_string(r) + ", \"MonochromeColor.g\": " + std::to_string(g) +
           ", \"MonochromeColor.b\": " + std::to_string(b) + more + "}}}";
}

// One track holding the items, which the caller joins with commas; an empty string gives a track
// without items.
std::string TimelineOf(const std::string& items) { return "{\"Tracks\": [{\"Items\": [" + items + "]}]}"; }

// Returns a copy, so the colour outlives the effect it came from.
glm::vec4 CurrentColour() { return GlobalParams::GetCurrent()->MonochromeColor; }

void ExpectColour(const glm::vec4& got, const glm::vec4& want) {
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
}

} // namespace

TEST_F(fxDemoGlobalParams, WithoutAnItemTheDefaultWhiteIsCurrent) {
    ASSERT_NE(GlobalParams::GetCurrent(), nullptr);
    EXPECT_EQ(GlobalParams::GetCurrent(), &GlobalParams::GetDefault());
    ExpectColour(CurrentColour(), glm::vec4(1.0f));
    EXPECT_EQ(GlobalParams::GetDefault().state, 0) << "never on a timeline";
    auto sequence = sequence_test::ParseSequence(TimelineOf(""));
    EXPECT_EQ(GlobalParams::GetCurrent(), &GlobalParams::GetDefault());
}

TEST_F(fxDemoGlobalParams, AnItemStartingLateIsCurrentFromTheLoadWithItsLoadedColour) {
    // Its driver would give green, but drivers run only while the item plays.
    const std::string driver = R"(, "_apAttribDrivers": [{"_attribName": "MonochromeColor.g", "_eType": 5,
        "_sExpression": "1"}])";
    // The sequence is loaded but never updated, so being current can't depend on the item's start
    // at tick 6000.
    auto sequence = sequence_test::ParseSequence(TimelineOf(Globals(6000, 6600, "Late", 0.9f, 0.2f, 0.1f, driver)));
    const fxBase& late = sequence_test::EffectAt(*sequence, 0, 0);
    EXPECT_EQ(GlobalParams::GetCurrent(), &late);
    // Green is the loaded 0.2, not the driver's 1.
    ExpectColour(CurrentColour(), {0.9f, 0.2f, 0.1f, 1.0f});
    sequence->Clear();
}

// Loading alone initialises both items, in the order they are listed, so the second replaces the
// first before either has played.
TEST_F(fxDemoGlobalParams, OfTwoItemsTheOneInitialisedLastIsCurrent) {
    auto sequence = sequence_test::ParseSequence(
        TimelineOf(Globals(0, 60, "First", 1, 0, 0) + ", " + Globals(120, 180, "Second", 0, 0, 1)));
    EXPECT_EQ(GlobalParams::GetCurrent(), &sequence_test::EffectAt(*sequence, 0, 1));
    ExpectColour(CurrentColour(), {0, 0, 1, 1});
    sequence->Clear();
}

TEST_F(fxDemoGlobalParams, KillingOrDestroyingEitherOfTwoMakesTheDefaultCurrent) {
    FxClassInfo* info = GlobalParams::DeclareAttributes();
    for (const bool destroy : {false, true}) {
        for (const size_t which : {size_t{0}, size_t{1}}) {
            SCOPED_TRACE(std::string(destroy ? "destroying" : "killing") + " effect " + std::to_string(which));
            // Made by the factory, without a sequence, so the test alone decides when each one
            // changes state.
            std::unique_ptr<fxBase> effects[] = {info->factory(info), info->factory(info)};
            // State 1 initialises an effect and makes it current, so the second ends up as the
            // current one.
            for (auto& effect : effects) effect->SetState(1);
            ASSERT_EQ(GlobalParams::GetCurrent(), effects[1].get());
            if (destroy)
                effects[which].reset();
            else
                effects[which]->SetState(0);
            // Holds for effect 0 too, which wasn't current: stopping either one resets to the
            // default, with no return to the one still running.
            EXPECT_EQ(GlobalParams::GetCurrent(), &GlobalParams::GetDefault()) << "even with the other initialised";
            // A destroyed effect has left a null slot; the others go back to state 0 before the
            // next round.
            for (auto& effect : effects)
                if (effect) effect->SetState(0);
        }
    }
}

TEST_F(fxDemoGlobalParams, ClearingTheTimelineLeavesTheDefaultCurrent) {
    auto sequence = sequence_test::ParseSequence(TimelineOf(Globals(0, 60, "Only", 0.5f, 0.5f, 0)));
    // Without this, the check after Clear would pass even if loading had never changed the current
    // parameters.
    ASSERT_NE(GlobalParams::GetCurrent(), &GlobalParams::GetDefault());
    sequence->Clear();
    EXPECT_EQ(GlobalParams::GetCurrent(), &GlobalParams::GetDefault());
    ExpectColour(CurrentColour(), glm::vec4(1.0f));
}

TEST_F(fxDemoGlobalParams, DeclaringTheAttributesAgainAddsNothing) {
    FxClassInfo* info = GlobalParams::DeclareAttributes();
    EXPECT_EQ(GlobalParams::DeclareAttributes(), info);
    // Must stop on failure, because the next line reads the first entry. A second declaration that
    // added its attribute again would make this 2.
    ASSERT_EQ(info->attributes.size(), 1u);
    EXPECT_EQ(info->attributes[0]->fullName, "MonochromeColor");
    EXPECT_EQ(GlobalParams::GetDefault().classInfo, info);
}

} // namespace global_params_test
