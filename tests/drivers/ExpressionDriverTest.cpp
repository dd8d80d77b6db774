/*
 * Tests how the expression driver compiles a formula, binds its user variables and stores both as
 * JSON. Evaluation compiles when the text or the variable list has changed, and a successful
 * compile rewrites the list to the names the formula uses. Later evaluations read the values in
 * place. The tests therefore watch three things together: the value, the list after evaluation and
 * the compile count. Failed compiles are seen through the shared log, which a test clears before
 * it counts lines.
 */
#include "nimbar/drivers/ExpressionDriver.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/DriverFactory.h"
#include "support/CountOf.h"
#include "support/DriverTestEffect.h"

#include <json/value.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Variables = std::vector<std::pair<std::string, float>>;

// Copies the list into pairs, which compare with == and keep the order, so a test also notices a
// reordered list.
Variables VariablesOf(const ExpressionDriver& driver) {
    Variables variables;
    for (const auto& variable : driver.userVariables) variables.emplace_back(variable.name, variable.value);
    return variables;
}

// Replaces the list without going through a compile, so it may hold names that no formula could
// use, or duplicates.
void SetVariables(ExpressionDriver& driver, const Variables& variables) {
    driver.userVariables.clear();
    for (const auto& [name, value] : variables) driver.userVariables.push_back({name, value});
}

// EXPECT is used because ASSERT cannot appear in a function that returns a value. Text that does
// not parse fails the test but still returns root.
Json::Value ParseJson(const char* text) {
    Json::Value root;
    EXPECT_TRUE(JsonRead::Parse(text, root)) << text;
    return root;
}

} // namespace

TEST(ExpressionDriver, ComputesItsFormulaAndKeepsTheUserVariablesItUses) {
    struct Case {
        const char* what;
        Variables before;
        const char* formula;
        float t, expected;
        Variables after;
    };
    // Names found in the formula are lower-cased, and new ones are added in alphabetical order
    // with the value 0: "b*x+a" lists a, then b, and gives 0 * 2 + 0 = 0. Stored names are not
    // lower-cased, so "Speed" does not match "speed" and is dropped along with its 4. A formula
    // that fails to parse leaves the list alone, while "_q*x" gets as far as listing _q and still
    // gives NaN.
    for (const Case& c : std::initializer_list<Case>{
             {"sin(x): no user variable", {}, "sin(x)", 0.7f, std::sin(0.7f), {}},
             {"new names appended with 0, in order", {}, "b*x+a", 2.0f, 0.0f, {{"a", 0}, {"b", 0}}},
             {"a constant is no user variable", {}, "pi*x", 2.0f, 6.2831853f, {}},
             {"kept values are used", {{"a", 3}, {"b", 1}}, "a*x+b", 2.0f, 7.0f, {{"a", 3}, {"b", 1}}},
             {"names no longer used go", {{"a", 3}, {"b", 1}}, "a*x", 2.0f, 6.0f, {{"a", 3}}},
             {"names compare exactly after lower-casing", {{"Speed", 4}}, "speed*x", 2.0f, 0.0f, {{"speed", 0}}},
             {"case of the text does not matter", {{"speed", 4}}, "SPEED*X", 2.0f, 8.0f, {{"speed", 4}}},
             {"the first of two equal names is bound", {{"a", 1}, {"a", 5}}, "a*10", 0.0f, 10.0f, {{"a", 1}, {"a", 5}}},
             {"invalid names are dropped when unused", {{"2b", 3}, {"sin", 4}, {"", 5}, {"a", 2}}, "a", 0.0f, 2.0f,
              {{"a", 2}}},
             {"a text that does not parse keeps the list", {{"2b", 3}, {"a", 2}}, "a*x+", 1.0f, NAN, {{"2b", 3}, {"a", 2}}},
             {"a name no variable may have", {}, "_q*x", 1.0f, NAN, {{"_q", 0}}},
             {"the empty formula", {{"a", 1}}, "", 1.0f, NAN, {{"a", 1}}},
             {"x is the time, not a user variable", {{"x", 9}}, "x", 3.0f, 3.0f, {{"x", 9}}},
             {"a name before ( multiplies", {{"a", 2}}, "a(1+x)", 3.0f, 8.0f, {{"a", 2}}},
             {"implicit products list their names", {}, "2x+3sin(b)", 1.0f, 2.0f, {{"b", 0}}},
             {"x( is no call of a function x", {}, "x(x)", 3.0f, 9.0f, {}},
             {"word operators are no variables", {{"m", 4}}, "x mod m and 1", 6.0f, 1.0f, {{"m", 4}}},
             {"if picks a branch", {{"hi", 5}, {"lo", -5}}, "if(x<1,lo,hi)", 0.0f, -5.0f, {{"hi", 5}, {"lo", -5}}},
         }) {
        SCOPED_TRACE(c.what);
        fxDriven effect;
        auto driver = ValueDriver<ExpressionDriver>(effect);
        SetVariables(driver, c.before);
        driver._sExpression = c.formula;
        const float value = EvaluateAt(driver, c.t);
        // NaN is unequal to everything, itself included, so a plain comparison could not accept an
        // expected NaN.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_FLOAT_EQ(value, c.expected);
        // Read after the evaluation, since it is the compile inside it that adds and removes
        // names.
        EXPECT_EQ(VariablesOf(driver), c.after);
    }
}

TEST(ExpressionDriver, AFormulaThatGivesNoNumberDrivesFloatsToNaNAndIntegersToTheLowestInt) {
    // The first three do not give a usable formula, while "0/0" compiles and yields NaN, so both
    // routes must end in the same attribute values.
    for (const char* formula : {"", "sin(", "a+", "0/0"}) {
        SCOPED_TRACE(formula);
        fxDriven effect;
        effect.localTime = 1.0f;
        for (const char* name : {"Value", "Count"}) {
            // One driver per attribute, with the same formula, shows how the result is written to
            // a float and to an integer.
            ExpressionDriver driver(&effect, effect.Attribute(name));
            driver._sExpression = formula;
            driver.Apply();
        }
        EXPECT_TRUE(std::isnan(effect.value));
        EXPECT_EQ(effect.count, INT32_MIN);
    }
}

TEST(ExpressionDriver, LogsWhyAFormulaDoesNotCompileOncePerText) {
    const std::string prefix = "[Expression] The formula ";
    Log::Get().Clear();
    fxDriven effect;
    auto driver = ValueDriver<ExpressionDriver>(effect);
    driver._sExpression = "sin(x";
    // Three evaluations of one failing text must leave a single log line, otherwise a bad formula
    // would fill the log every frame.
    for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_TRUE(std::isnan(EvaluateAt(driver, t)));
    EXPECT_EQ(CountOf(Log::Get().GetText(), prefix), 1) << Log::Get().GetText();
    EXPECT_NE(Log::Get().GetText().find(prefix + "\"sin(x\" does not compile: "), std::string::npos);

    // The same text compiled again (its variable list was reloaded) says nothing new.
    driver.Load(ParseJson(R"({"nVarCount": 0})"));
    EvaluateAt(driver, 2.0f);
    // The JSON has no formula, so the failing text stays. The reload causes a second compile, but
    // the text was already reported.
    EXPECT_EQ(driver.GetCompileCount(), 2u);
    EXPECT_EQ(CountOf(Log::Get().GetText(), prefix), 1);

    struct Step {
        const char* text;
        int lines; // after evaluating it twice
    };
    // The counts are running totals that start from the one line logged for "sin(x". "x+" is
    // logged again the second time because "2x" compiled in between, while empty and blank texts
    // add nothing.
    for (const Step& step : std::initializer_list<Step>{
             {"x+", 2},     // another failing text
             {"2x", 2},     // compiles
             {"", 2},       // nothing written yet
             {"  ", 2},
             {"x+", 3},     // failing again after a success
             {"x)+\n(", 4}, // quoted on one line
         }) {
        SCOPED_TRACE(step.text);
        driver._sExpression = step.text;
        // Evaluating twice at different times shows that the line depends on the text and not on
        // the time.
        EvaluateAt(driver, 1.0f);
        EvaluateAt(driver, 2.0f);
        EXPECT_EQ(CountOf(Log::Get().GetText(), prefix), step.lines) << Log::Get().GetText();
    }
    EXPECT_NE(Log::Get().GetText().find(prefix + "\"x)+ (\""), std::string::npos);
    // The formula's own line break is logged as a space, so counting "\n" counts log entries.
    EXPECT_EQ(CountOf(Log::Get().GetText(), "\n"), 4) << "one line each";

    // A long formula is quoted cut short.
    driver._sExpression = std::string(5000, '(');
    // Of the 5000 brackets the log quotes the first 200, followed by "...".
    EvaluateAt(driver, 1.0f);
    EXPECT_NE(Log::Get().GetText().find(prefix + "\"" + std::string(200, '(') + "...\""), std::string::npos);
}

TEST(ExpressionDriver, CompilesOncePerTextChangeAndReadsUserValuesWithoutRecompiling) {
    fxDriven effect;
    auto driver = ValueDriver<ExpressionDriver>(effect);
    driver._sExpression = "a*x+b";
    // Both names are new and start at 0, so the result is 0 * 1 + 0. This evaluation also creates
    // the entries that are indexed below.
    EXPECT_EQ(EvaluateAt(driver, 1.0f), 0.0f);
    EXPECT_EQ(driver.GetCompileCount(), 1u);

    driver.userVariables[0].value = 2.0f; // a, as the panel's slider sets it
    driver.userVariables[1].value = 0.5f; // b
    // The new values are picked up without a compile: 2 * 3 + 0.5 = 6.5, and then 2 * -1 + 0.5 =
    // -1.5.
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 3.0f), 6.5f);
    EXPECT_FLOAT_EQ(EvaluateAt(driver, -1.0f), -1.5f);
    // A new string object with equal content must count as unchanged, so the comparison is by text
    // and not by address.
    driver._sExpression = std::string("a*x+b"); // the same text again
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 1.0f), 2.5f);
    EXPECT_EQ(driver.GetCompileCount(), 1u);

    driver._sExpression = "a*x";
    // The recompile drops b but keeps a at 2, so the result at time 1 is 2.
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 1.0f), 2.0f);
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 2.0f), 4.0f);
    EXPECT_EQ(driver.GetCompileCount(), 2u);

    // A list that changed length or place (not through a compile) is bound
    // anew instead of being read where it was.
    driver.userVariables.push_back({"zz", 1.0f});
    // Shrinking may move the elements to new storage, and a formula still bound to the old
    // addresses would then read freed memory.
    driver.userVariables.shrink_to_fit();
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 2.0f), 4.0f);
    EXPECT_EQ(driver.GetCompileCount(), 3u);
    // Binding anew is a full compile, so it also removes zz, which "a*x" does not use.
    EXPECT_EQ(VariablesOf(driver), (Variables{{"a", 2.0f}}));
}

TEST(ExpressionDriver, LoadReleasesTheCompiledFormulaAndReadsTheSavedValues) {
    fxDriven effect;
    auto driver = ValueDriver<ExpressionDriver>(effect);
    driver._sExpression = "a*x";
    // Compiles with a = 0 first, so that Load has a bound formula to release. Afterwards a is 3
    // and the result is 3 * 2 = 6, at the cost of a second compile.
    EXPECT_EQ(EvaluateAt(driver, 1.0f), 0.0f);
    driver.Load(ParseJson(R"({"nVarCount": 1, "Vars": [{"name": "a", "value": 3}]})"));
    EXPECT_FLOAT_EQ(EvaluateAt(driver, 2.0f), 6.0f);
    EXPECT_EQ(driver.GetCompileCount(), 2u);
}

TEST(ExpressionDriver, SavesItsFormulaAndVariablesSoThatLoadingAndSavingAgainChangesNothing) {
    fxDriven effect;
    auto driver = ValueDriver<ExpressionDriver>(effect);
    driver._sExpression = "sin(x*Speed)+Lift";
    // Nothing evaluates this driver before Save, so "Unused" is not dropped and its capital letter
    // stays. The value 1e30 checks that a large float survives the round trip.
    SetVariables(driver, {{"lift", 0.25f}, {"speed", -3.5f}, {"Unused", 1e30f}});
    Json::Value first;
    driver.Save(first);
    // The formula is saved as typed. Lower-casing applies to matching names and does not alter the
    // text.
    EXPECT_EQ(first["_sExpression"].asString(), "sin(x*Speed)+Lift");
    EXPECT_EQ(first["nVarCount"].asInt(), 3);
    ASSERT_EQ(first["Vars"].size(), 3u);
    EXPECT_EQ(first["Vars"][1]["name"].asString(), "speed");
    EXPECT_FLOAT_EQ(first["Vars"][1]["value"].asFloat(), -3.5f);

    auto loaded = ValueDriver<ExpressionDriver>(effect);
    loaded.Load(first);
    EXPECT_EQ(loaded._sExpression, driver._sExpression);
    EXPECT_EQ(VariablesOf(loaded), VariablesOf(driver));
    Json::Value second;
    loaded.Save(second);
    // Comparing the whole JSON tree also catches a key that is added or lost on the second save.
    EXPECT_EQ(second, first);
}

TEST(ExpressionDriver, MalformedVariableListsReadOnlyTheEntriesThereAre) {
    struct Case {
        const char* json;
        Variables expected;
    };
    // The number read is the smaller of nVarCount and the entries present, so a count of
    // 2000000000 with one entry reads one. A negative, missing or string count reads none, and 1.9
    // is cut to 1. A malformed entry within the count still takes its place, with an empty name
    // and 0 for a value that is no number or too large for a float.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"nVarCount": 2000000000, "Vars": [{"name": "a", "value": 1}]})", {{"a", 1}}},
             {R"({"nVarCount": 1, "Vars": [{"name": "a", "value": 1}, {"name": "b", "value": 2}]})", {{"a", 1}}},
             {R"({"nVarCount": -3, "Vars": [{"name": "a", "value": 1}]})", {}},
             {R"({"nVarCount": 2, "Vars": "a"})", {}},
             {R"({"nVarCount": 2})", {}},
             {R"({"nVarCount": "2", "Vars": [{"name": "a"}, {"name": "b"}]})", {}},
             {R"({"Vars": [{"name": "a"}]})", {}},
             {R"({"nVarCount": 3, "Vars": [5, {"name": 3, "value": "x"}, {"value": 1e300}]})", {{"", 0}, {"", 0}, {"", 0}}},
             {R"({"nVarCount": 1.9, "Vars": [{"name": "a", "value": 2}]})", {{"a", 2}}},
             {R"([1, 2])", {}},
         }) {
        SCOPED_TRACE(c.json);
        fxDriven effect;
        auto driver = ValueDriver<ExpressionDriver>(effect);
        // A list that is already filled shows that Load replaces it even when the JSON holds no
        // usable variables.
        SetVariables(driver, {{"old", 7}});
        driver._sExpression = "old";
        driver.Load(ParseJson(c.json));
        EXPECT_EQ(VariablesOf(driver), c.expected);
        // None of the cases has a formula key, and Load then leaves the current text as it was.
        EXPECT_EQ(driver._sExpression, "old");
    }
}

TEST(ExpressionDriver, TheFactoryMakesOneThatLoadsFromEffectJson) {
    fxDriven effect;
    std::unique_ptr<NoneDriver> made = DriverFactory::Create(&effect, DriverType_Expression, effect.Attribute("Value"));
    auto* driver = dynamic_cast<ExpressionDriver*>(made.get());
    ASSERT_NE(driver, nullptr);
    driver->Load(ParseJson(R"({"_sExpression": "k*x", "nVarCount": 1, "Vars": [{"name": "k", "value": 4}]})"));
    // The loaded k is used at the first evaluation: 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(EvaluateAt(*driver, 0.5f), 2.0f);
}
