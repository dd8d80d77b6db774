#pragma once
// Base of every driver: computes a value from its effect's local time and
// writes it into one attribute (a leaf) of the effect. A driver saves and
// loads itself as one JSON object of the keys it registers (rvpersist).
//
//   std::unique_ptr<NoneDriver> d = DriverFactory::Create(&effect, DriverType_Sinus, attribute);
//   d->Load(json);  d->Bind();  effect.AddDriver(std::move(d));   // as the effect loader does
//   effect.ApplyDrivers();       // each driver's Apply, at the effect's local time
//
// Time conventions of every driver: t is the effect's local time in seconds;
// periodic drivers work on x = t / period + phase, in cycles; the wave and
// noise drivers compute w in [-1, 1] and output it mapped onto [_fMin, _fMax]
// (MapToRange).
#include "nimbar/effects/framework/rvpersist.h"

#include <cstdint>
#include <string>

class FxAttribute;
class fxBase;

// Driver type ids: the value of "_eType". Wherever a driver's class is chosen
// or tested, only the low 8 bits of the id count.
enum DriverType : uint8_t {
    DriverType_None = 0,         // no driver is ever made of it
    DriverType_KeyFrame = 1,     // interpolated key frames
    DriverType_Sinus = 2,        // sum of up to four sine waves
    DriverType_Triangle = 3,     // triangle wave with adjustable symmetry
    DriverType_Noise = 4,        // fractal 1-D noise, optionally frozen in steps
    DriverType_Expression = 5,   // user formula of the time
    DriverType_FFT = 6,          // band level of the sound being played
    DriverType_Variable = 7,     // a component of a variable, offset and scaled
    DriverType_SeedKeyframe = 8, // key frames plus a remapped seed value
    DriverType_SeedRange = 9,    // 1 or 0: whether a seed value lies in a range
    DriverType_Sequence = 10,    // a value exposed on the enclosing nested-sequence effect
};

class NoneDriver : public rvpersist {
public:
    // Registers the base keys ("_eType", "_attribName", "_fMin", "_fMax",
    // "_fPeriod", "_fPhase") when there is an attribute.
    NoneDriver(fxBase* effect, FxAttribute* attribute);
    ~NoneDriver() override;

    // The driver's text at time t (seconds); false when it has none.
    virtual bool EvaluateText(float t, std::string& text);
    // The driver's value at time t (seconds); false when it has none.
    virtual bool Evaluate(float t, float& value);
    // Whether the driver overwrites its attribute, so that the effect saver
    // can leave the attribute's own value out.
    virtual bool ProducesValue() const;
    virtual bool HasKeyAt(int tick) const;
    virtual bool HasKeyInRange(float t0, float t1) const;
    // Once a frame, for drivers that follow a live source.
    virtual void Tick();
    // Right after loading: drivers that link to something outside the effect do it here.
    virtual void Bind();
    // The driver's editing panel (Dear ImGui), drawn into the caller's
    // window under this driver's ID; no frame of the engine draws one. The
    // base draws nothing. Panels live in <Class>Panel.cpp.
    virtual void DrawEditor();

    // Writes the value at the effect's local time into the attribute by its
    // type (FxAttribute::StoreDriverValue: Float as is; Int, Frames, Enum
    // rounded, NaN or beyond int32 as INT32_MIN; Bool |v| > 0.5), text into
    // String and File attributes. Nothing without an attribute or a value, and
    // nothing for composite attributes: drivers drive leaves.
    void Apply();
    // (_fMax - _fMin) / 2 x w + (_fMin + _fMax) / 2.
    float MapToRange(float w) const;
    // The panel rows "Min" and "Max" of the output range: within the driven
    // attribute's range when it declares one, else -100 .. 100.
    void DrawRangeEditor();

    uint8_t runtimeType = DriverType_None; // the class's type: low 8 bits of the id it was made with
    int32_t _eType = 0;                    // the id as made and saved; loading replaces only this
    FxAttribute* attribute;                // driven leaf, not owned; null for a driver made without one
    fxBase* effect;                        // owner, not owned
    std::string _attribName;               // the driven attribute's full name
    float _fMin = 0.0f;                    // lower end of the output range
    float _fMax = 1.0f;                    // upper end
    float _fPeriod = 2.0f;                 // seconds per cycle (triangle, noise)
    float _fPhase = 0.0f;                  // cycles, added after the division by the period
};
