#pragma once
// Makes drivers by type id, as effect loading and the classes that build
// their own drivers do. The driver kinds live in a higher layer (drivers/)
// and register their makers here at start-up (InstallDriverKinds).
//
//   DriverFactory::SetMaker(DriverType_Sinus, &MakeSinus);   // start-up, once per kind
//   std::unique_ptr<NoneDriver> d = DriverFactory::Create(&effect, type, attribute);
//   if (d) { d->Load(json); d->Bind(); effect.AddDriver(std::move(d)); }
//
// The class is chosen by the low 8 bits of the id; the driver's runtime type
// is those bits and its "_eType" the whole id (so 257 makes a type-1 driver
// that saves "_eType" 257 back). Ids 0 and above 10, and ids whose class has
// no maker (not part of the engine yet), make no driver.
#include "nimbar/effects/framework/NoneDriver.h"

#include <cstdint>
#include <memory>

namespace DriverFactory {

using DriverMaker = std::unique_ptr<NoneDriver> (*)(fxBase* effect, FxAttribute* attribute);

// The maker of one class (1 .. DriverType_Sequence); null removes it. Other types are ignored.
void SetMaker(uint8_t classType, DriverMaker maker);
std::unique_ptr<NoneDriver> Create(fxBase* effect, int32_t type, FxAttribute* attribute);

} // namespace DriverFactory
