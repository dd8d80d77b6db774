#pragma once
// The engine's driver kinds, handed to the effect framework's factory: the
// effect base makes drivers by type id without seeing their classes.
//
//   InstallDriverKinds();   // start-up (Application::Init, the test programs), before effects load
//
// Installing again changes nothing.
void InstallDriverKinds();
