#pragma once
// Driver type 5: a formula of the time typed by the author, such as
// sin(x*3)*0.5+y, where x is the effect's local time in seconds. Every other
// identifier of the formula is a user variable: a named float kept in the
// driver, saved with it and offered on its panel.
//
//   ExpressionDriver d(&effect, attribute);
//   d._sExpression = "a*x+b";
//   d.Evaluate(t, v);                 // compiles: appends a and b (0 each), v = 0
//   d.userVariables[0].value = 2.0f;  // used from the next evaluation on, no recompiling
//
// The formula is compiled at the first evaluation after its text changed:
// the text's identifiers (lower-cased) become the user variables, keeping
// the values of names already there, dropping the others. A formula that
// does not compile, and an empty one, give not-a-number (a Float attribute
// receives NaN, an integer one INT32_MIN); the first failure of a text logs
// the parser's reason. Formula language: platform/Formula.h.
#include "nimbar/effects/framework/NoneDriver.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ExpressionDriver : public NoneDriver {
public:
    struct UserVariable {
        std::string name;
        float value = 0.0f;
    };

    // Registers "_sExpression" after the base keys.
    ExpressionDriver(fxBase* effect, FxAttribute* attribute);
    ~ExpressionDriver() override;

    // The registered keys, then "nVarCount" user variables from "Vars" (at
    // most as many as "Vars" holds). Releases the compiled formula.
    void Load(const Json::Value& v) override;
    // The registered keys, "nVarCount" and "Vars" ({"name", "value"} each).
    void Save(Json::Value& v) const override;
    bool Evaluate(float t, float& value) override;
    // The help link, the formula's text field and a slider per user variable.
    void DrawEditor() override;

    // How many times a formula was compiled (each costs a parse; evaluations don't).
    uint32_t GetCompileCount() const { return compileCount; }

    // The page the panel's help link opens.
    static constexpr const char* kHelpAddress = "https://beltoforion.de/en/muparser/features.php";

    std::string _sExpression;                // the formula
    std::vector<UserVariable> userVariables; // in list order; the formula binds their values by address

private:
    struct CompiledExpression;

    void Compile();
    void ReportCompileFailure(const std::string& text, const std::string& error);
    // The user variables after the listing of the formula's names: new names
    // appended with 0, names the formula no longer uses removed.
    void MatchUserVariables(const std::vector<std::string>& listed);
    bool IsCompiledFor(const CompiledExpression& state) const;
    void DrawHelpLink();

    std::unique_ptr<CompiledExpression> compiled; // absent until the first evaluation
    uint32_t compileCount = 0;
    std::string reportedText;                     // the failing text logged last; empty after a success
};
