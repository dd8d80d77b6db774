#include "nimbar/drivers/ExpressionDriver.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/core/JsonWrite.h"
#include "nimbar/core/Log.h"
#include "platform/Formula.h"

#include <algorithm>

// The compiled form of one text. The formula reads the time float and, by
// address, every user variable's value: it is only valid for the list
// storage it was bound to (IsCompiledFor).
struct ExpressionDriver::CompiledExpression {
    std::string text;
    platform::Formula formula;
    float time = 0.0f;
    const UserVariable* boundList = nullptr;
    size_t boundCount = 0;
};

ExpressionDriver::ExpressionDriver(fxBase* effect, FxAttribute* attribute) : NoneDriver(effect, attribute) {
    AddString("_sExpression", &_sExpression);
}

ExpressionDriver::~ExpressionDriver() = default;

void ExpressionDriver::Load(const Json::Value& v) {
    NoneDriver::Load(v);
    // The count says how many "Vars" entries to read; a count beyond them (a
    // file may say two billion) reads only the entries there are.
    const Json::Value* vars = JsonRead::Array(v, "Vars");
    int32_t count = 0;
    JsonRead::Read(v, "nVarCount", count);
    const int32_t available = vars ? static_cast<int32_t>(std::min<Json::ArrayIndex>(vars->size(), INT32_MAX)) : 0;
    count = std::clamp(count, 0, available);
    compiled.reset(); // the list's storage changes
    userVariables.assign(static_cast<size_t>(count), UserVariable{});
    for (int32_t i = 0; i < count; ++i) {
        const Json::Value& entry = (*vars)[static_cast<Json::ArrayIndex>(i)];
        JsonRead::Read(entry, "name", userVariables[static_cast<size_t>(i)].name);
        JsonRead::Read(entry, "value", userVariables[static_cast<size_t>(i)].value);
    }
}

void ExpressionDriver::Save(Json::Value& v) const {
    NoneDriver::Save(v);
    v["nVarCount"] = static_cast<Json::Int>(userVariables.size());
    Json::Value vars(Json::arrayValue);
    for (const UserVariable& variable : userVariables) {
        Json::Value entry(Json::objectValue);
        entry["name"] = variable.name;
        entry["value"] = JsonWrite::Float(variable.value);
        vars.append(entry);
    }
    v["Vars"] = vars;
}

bool ExpressionDriver::Evaluate(float t, float& value) {
    if (compiled && !IsCompiledFor(*compiled)) compiled.reset();
    if (!compiled) Compile();
    compiled->time = t;
    value = compiled->formula.Evaluate();
    return true;
}

bool ExpressionDriver::IsCompiledFor(const CompiledExpression& state) const {
    // A list that grew, shrank or moved since would leave the formula reading
    // freed memory.
    return state.text == _sExpression && state.boundList == userVariables.data() &&
           state.boundCount == userVariables.size();
}

void ExpressionDriver::Compile() {
    ++compileCount;
    compiled = std::make_unique<CompiledExpression>();
    CompiledExpression& state = *compiled;
    state.text = _sExpression;
    platform::Formula& formula = state.formula;
    formula.AddVariable("x", &state.time);
    formula.AddConstants();
    std::vector<std::string> listed;
    if (platform::Formula::ListVariables(state.text, listed)) MatchUserVariables(listed);
    // A name given twice, or one that is no valid name, stays unbound: the
    // formula then finds the first of that name, or does not compile.
    for (UserVariable& variable : userVariables) formula.AddVariable(variable.name, &variable.value);
    state.boundList = userVariables.data();
    state.boundCount = userVariables.size();
    // A text that does not compile evaluates to NaN.
    if (formula.Compile(state.text))
        reportedText.clear();
    else
        ReportCompileFailure(state.text, formula.GetError());
}

namespace {

// A formula as a log line quotes it: on one line, and a long one cut short.
std::string QuotedFormula(const std::string& text) {
    constexpr size_t kShownLength = 200;
    std::string shown = text.substr(0, kShownLength);
    std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return shown.size() < text.size() ? shown + "..." : shown;
}

} // namespace

// Once per text: a list that moved compiles the same text again, and an
// author mid-edit should see why a formula fails, not a line per frame.
void ExpressionDriver::ReportCompileFailure(const std::string& text, const std::string& error) {
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return; // nothing written yet
    if (text == reportedText) return;
    reportedText = text;
    Log::Get().Print("[Expression] The formula \"%s\" does not compile: %s\n", QuotedFormula(text).c_str(),
                     error.c_str());
}

void ExpressionDriver::MatchUserVariables(const std::vector<std::string>& listed) {
    const platform::Formula& formula = compiled->formula;
    auto named = [this](const std::string& name) {
        return std::any_of(userVariables.begin(), userVariables.end(),
                           [&](const UserVariable& variable) { return variable.name == name; });
    };
    for (const std::string& name : listed)
        if (!formula.IsDefined(name) && !named(name)) userVariables.push_back({name, 0.0f});
    const auto unused = [&](const UserVariable& variable) {
        return !std::binary_search(listed.begin(), listed.end(), variable.name);
    };
    userVariables.erase(std::remove_if(userVariables.begin(), userVariables.end(), unused), userVariables.end());
}
