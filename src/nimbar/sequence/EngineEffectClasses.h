#pragma once
// The engine's effect classes, handed to the effect registry: the table names
// classes of every engine layer up to the timeline, so it sits here, above
// them, and the registry (effects/framework/) only receives it.
//
//   InstallEngineEffectClasses();             // start-up (Application::Init, the test programs)
//   FxRegistry& r = FxRegistry::GetInstance(); // the engine's 40 classes, indices 0..39
//
// Installing again changes nothing once the registry is filled.
void InstallEngineEffectClasses();
