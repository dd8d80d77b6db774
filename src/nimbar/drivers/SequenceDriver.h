#pragma once
// Driver type 10: exposes its attribute as an attribute of the enclosing
// nested-sequence effect (the effect that owns the driver's timeline), so the
// outer timeline animates a parameter of an effect inside a nested sequence;
// the driver copies the exposed value back into its attribute.
//
//   effect in the nested timeline of `outer` (an fxSequence):
//   SequenceDriver d(&effect, effect.classInfo->FindAttribute("Speed"));
//   d.Bind();   // outer gets the attribute "<effect Name>/Speed", set to _fExposedValue
//   ... an outer driver or the file moves it; d.Evaluate gives it back:
//   value = exposed (x the outer fade with _bModulatedByFade), then with
//   _bRemapping clamp(value, 0, 1) mapped onto _fMap[0] .. _fMap[1].
//
// Bool, Int, Frames, Float and Enum attributes are exposed; each exposure
// takes one of the enclosing effect's 1024 slots, and drivers whose effects
// share a Name and attribute share it. On the application's timeline (no
// enclosing effect), beyond the slots or for another type the driver gives
// no value. It binds again when its effect moves to another timeline.
#include "nimbar/effects/framework/NoneDriver.h"

#include <string>

class ExposureSlots;

class SequenceDriver : public NoneDriver {
public:
    // Registers "_fMap[0]", "_fMap[1]", "_bRemapping", "_bModulatedByFade",
    // "_fExposedValue" (the attribute's value now) after the base keys.
    SequenceDriver(fxBase* effect, FxAttribute* attribute);

    bool Evaluate(float t, float& value) override;
    void Bind() override; // Expose
    // The exposed name, the fade and remap switches and the "Map" pair.
    void DrawEditor() override;

    // Binds to the enclosing effect, unless it is the one bound already:
    // finds or adds the exposed attribute there, gives it the exposed value
    // and a range, and makes the driver's effect apply its drivers every frame.
    void Expose();

    float _fMap[2] = {0.0f, 1.0f};   // outputs for the exposed values 0 and 1 when remapping
    bool _bRemapping = false;
    bool _bModulatedByFade = false;
    float _fExposedValue = 0.0f;     // given to the exposed attribute when it is bound

    std::string exposedName;                  // "<effect Name>/<attribute full name>"
    fxBase* boundEffect = nullptr;            // the enclosing effect bound to; not owned
    FxAttribute* exposedAttribute = nullptr;  // in that effect's own class record

private:
    fxBase* FindEnclosingEffect() const;
    FxAttribute* FindOrAddExposed(fxBase& enclosing, ExposureSlots& slots) const;
    void WriteExposedValue() const;
    void SetExposedRange() const;
};
