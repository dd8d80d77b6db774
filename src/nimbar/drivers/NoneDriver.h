#pragma once
// Base of every driver: computes a value from its effect's local time and
// writes it into one attribute of the effect.
//
//   effect.AddDriver(std::make_unique<SomeDriver>(&effect, attribute));
//   driver->Apply();   // at the effect's local time, by the attribute's type
//
// Minimal form: evaluation and application. The persisted fields, the type
// table and factory, and the other operations come with the driver classes.
#include <string>

class FxAttribute;
class fxBase;

class NoneDriver {
public:
    NoneDriver(fxBase* effect, FxAttribute* attribute);
    virtual ~NoneDriver();
    NoneDriver(const NoneDriver&) = delete;
    NoneDriver& operator=(const NoneDriver&) = delete;

    // The driver's text at time t (seconds); false when it has none.
    virtual bool EvaluateText(float t, std::string& text);
    // The driver's value at time t (seconds); false when it has none.
    virtual bool Evaluate(float t, float& value);

    // Writes the value at the effect's local time into the attribute (text
    // for String and File attributes). Nothing without an attribute or a value.
    void Apply();

    FxAttribute* attribute; // driven leaf, not owned; null for a driver made without one
    fxBase* effect;         // owner, not owned
};
