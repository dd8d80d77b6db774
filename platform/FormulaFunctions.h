#pragma once
// The functions and operators the formula language (Formula.h) has beyond
// the parser's own, defined on a parser before it reads a text.
namespace mu {
class Parser;
}

namespace platform {

// Throws the parser's error should a definition be refused; callers guard it.
void DefineFormulaFunctions(mu::Parser& parser);

} // namespace platform
