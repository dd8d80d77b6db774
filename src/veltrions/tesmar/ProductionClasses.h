#pragma once
// The production's effect classes, at the fixed indices 40..50 after the
// engine's forty, in the order sequence files and saved data rely on.
//
//   tesmar::RegisterProductionClasses(registry);   // RegisterDemoContent, before the variables
//
// The registry lives for the process while the application may start several
// times in it (the app tests do): the classes are added once, and a later call
// finds them in place and adds nothing.
class FxRegistry;

namespace tesmar {

constexpr int kFirstProductionClass = 40;
constexpr int kProductionClassCount = 11;

void RegisterProductionClasses(FxRegistry& registry);

} // namespace tesmar
