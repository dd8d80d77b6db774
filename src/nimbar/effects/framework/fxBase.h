#pragma once
// Base class of every effect: what the timeline and the framework need of an
// effect, and the virtual operations through which the timeline steps it
// through its states.
//
//   std::unique_ptr<fxBase> fx = info->factory(info); // state 0: created, attributes at their defaults
//   fx->SetState(1);   // OnStartDemo (read files, build GPU objects), then viewport inputs resolved
//   fx->SetState(2);   // OnLoad
//   fx->SetState(3);   // Start: clocks reset, drivers applied, OnPlay
//   fx->requestedStep = dt;  fx->ExternalUpdate();   // each frame while playing (or pendingSeek = tick)
//   fx->SetState(0);   // OnStop, OnUnload, OnKillDemo, in that order
//
// States: -1 under construction and destroyed, 0 created, 1 initialised,
// 2 loaded, 3 playing. SetState moves one state at a time and each step runs
// exactly one operation. The timeline owns its effects and brings them back
// to 0 before deleting them.
//
// An effect class follows the pattern shown in FxClassInfo.h. Classes whose
// record (or an ancestor's) has the per-instance flag get a private copy of
// the class chain in classInfo; the effect frees it on destruction.
//
// Effect JSON ({"Class", "Properties", "PropertiesDynamic"}; FxRegistry makes
// effects from it): Load applies "Properties" (values of the shared records'
// attributes and the "_apAttribDrivers" array), then "PropertiesDynamic"
// (values of the private records' attributes), then the drivers; SaveJson
// writes the same object back. Keys are the full names of leaves.
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/render/target/ViewportRect.h"
#include "nimbar/core/Dependency.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

class NoneDriver;
class RenderBuffer;
class SceneNode;
class rvTransform;

// Bits of fxBase::flags owned by the framework; the others belong to the effect classes.
enum fxBaseFlags : uint32_t {
    fxBaseFlags_DebugView = 0x4,                // an effect's debug switches are on (nothing reads it yet)
    fxBaseFlags_ApplyDriversEveryUpdate = 0x40, // set by a sequence driver exposing one of the effect's values
};

// Bits of fxBase::viewportSources: which viewport of the FxIn / FxOut effect is the base.
enum fxViewportSource : uint32_t {
    fxViewportSource_FxInUsesInput = 1u << 0,  // FxIn ends in ".in": its input viewport (else its output)
    fxViewportSource_FxOutUsesInput = 1u << 1, // the same for FxOut
};

class fxBase;

// The effect whose OnUpdate is running; null outside every OnUpdate. Nested
// updates set it to the inner effect and leave it null when they return.
extern fxBase* currentEffect;

class fxBase : public Dependency {
public:
    explicit fxBase(FxClassInfo* classInfo);
    ~fxBase() override;

    // The class record of fxBase, the root of every effect class chain.
    static FxClassInfo* GetClassInfo();
    // Declares fxBase's attributes on the first call; returns the record.
    static FxClassInfo* DeclareAttributes();
    static std::unique_ptr<fxBase> CreateInstance(FxClassInfo* info);

    // The operations the timeline and the loader call; all do nothing here.
    virtual void OnStartDemo(); // 0 -> 1: acquire resources, attribute values in place
    virtual void OnKillDemo();  // 1 -> 0: release them
    virtual void OnLoad();      // 1 -> 2
    virtual void OnUnload();    // 2 -> 1
    virtual void OnPlay();      // entry into 3, after Start reset the clocks and applied the drivers
    virtual void OnStop();      // 3 -> 2
    virtual void OnUpdate();    // each update while Enabled, input viewport set
    virtual void OnSeek(int tick, float newTime, float oldTime);
    virtual void OnLoadPhase(int phase); // 0 .. 4 around loading from JSON
    // May rewrite an old attribute name read from JSON to its current one.
    virtual void RenameLegacyAttribute(std::string& name);
    virtual void OnAttributeChanged(FxAttribute& attribute); // after the loader set its value
    virtual void OnAttributeEdited(FxAttribute& attribute);  // interactive edits; nothing here calls it
    virtual std::string GetAttributeLabel(const FxAttribute& attribute) const; // the leaf name

    // Steps to target (0..3; anything else is clamped) and returns the state.
    // Does nothing on an object in state -1.
    int SetState(int target);
    // Entry into state 3: local time from the item's start, clocks reset,
    // every driver applied, OnPlay.
    void Start();
    // The "ReInit" button's action: the next update re-initialises the effect.
    static void RequestReInit(fxBase* effect);
    // When ReInit is set: down to state 0 and back up to the state it left; the
    // per-frame update runs this first.
    void ProcessReInit();
    // 0..1: rises over FadeIn ticks from the item's start, falls over FadeOut
    // ticks before its end; a length of 0 or less has no ramp.
    float GetFade() const;
    // Time of the outermost timeline, seconds; the local time without one.
    float GetRootTime() const;
    // True when a record of the class chain has that class name.
    bool IsKindOf(std::string_view className) const;
    // The scene root with the drivers applied and the transforms composed at
    // time t; the local time is restored. Unchanged when t < 0, NaN or the local time.
    SceneNode* EvaluateSceneAt(float t);

    // The effect owns its drivers from here on.
    void AddDriver(std::unique_ptr<NoneDriver> driver);
    void DeleteDrivers();
    // NoneDriver::Apply on every driver, in list order.
    void ApplyDrivers();
    // After attribute nodes were made anew (generated groups): each driver
    // finds its attribute again by name; one whose attribute is gone is
    // dropped with a log line "[<class>] <Name>: the driver of <attribute> is
    // dropped, its attribute is gone".
    void FindDriverAttributes();
    // t rounded to a whole tick. NaN gives 0; times beyond the int range stop at its ends.
    static float FrameRoundTime(float t);
    // Finds the effects named by FxIn and FxOut (".in" / ".out" suffixes pick
    // their input or output viewport) in this effect's timeline.
    void ResolveViewportInputs();

    // The per-frame update, in state 3 (the item bounds the clock): a pending
    // ReInit; the clock advanced by requestedStep, or moved to pendingSeek
    // (ticks from the item's start; OnSeek runs) and the seek cleared; the
    // drivers applied when the clock moved, a seek happened, driversDirty is
    // raised or fxBaseFlags_ApplyDriversEveryUpdate is set. When Enabled: the
    // scene transforms, the input viewport (RectIn, OffsetIn, ScaleIn, FxIn)
    // made the GL viewport, the StencilIn test, OnUpdate with currentEffect
    // and the shader clock set, then the output viewport (RectOut, OffsetOut,
    // ScaleOut, FxOut) made the GL viewport of the effects after it.
    void ExternalUpdate();

    // Makes a driver of type id `type` for `attribute` (DriverFactory); null
    // for ids without a driver class.
    static std::unique_ptr<NoneDriver> CreateDriver(fxBase* effect, int32_t type, FxAttribute* attribute);
    // Drivers deleted; then "Properties", "PropertiesDynamic" and the drivers
    // loaded, with OnLoadPhase 0 .. 4 around the steps. Never throws: values
    // of a kind that does not fit their attribute are ignored.
    void Load(const Json::Value& properties, const Json::Value& propertiesDynamic);
    // Each member in key order (so "!" names first): the name passed through
    // RenameLegacyAttribute, looked up along the chain (ancestors first), its
    // value assigned, OnAttributeChanged. Unknown names and values that do not
    // fit are skipped without a notice.
    void LoadAttributes(const Json::Value& object);
    // The "_apAttribDrivers" array of `properties`; elements naming no
    // attribute or no driver type are dropped. Past state 0 the effect then
    // re-initialises at its next update.
    void LoadDrivers(const Json::Value& properties);
    // Values of shared records into `properties`, of private copies into
    // `propertiesDynamic` (which stays null when they hold none), and the
    // drivers into properties["_apAttribDrivers"].
    void Save(Json::Value& properties, Json::Value& propertiesDynamic) const;
    void SaveAttributes(Json::Value& properties, Json::Value& propertiesDynamic) const;
    // A leaf's value, unless the first driver driving it produces a value; a
    // composite's leaves (a Bool with children writes its own value first).
    void SaveAttribute(Json::Value& target, const FxAttribute& node) const;
    // {"Class", "Properties", "PropertiesDynamic"}; returns true.
    bool SaveJson(Json::Value& json) const;

    FxClassInfo* classInfo;                 // shared record, or this instance's private chain
    ItemSpan* item = nullptr;               // the timeline item: FrameStart and FrameEnd bound the clock
    EffectTimeline* sequence = nullptr;     // the owning timeline
    RenderBuffer* outputBuffer = nullptr;   // what a texture naming this effect shows
    SceneNode* sceneRoot = nullptr;         // owned by the effect class that builds it
    rvTransform* transform = nullptr;       // main transform; other effects read its position
    int8_t state = -1;
    std::string Name;                       // initially the class name
    int32_t FadeIn = 0;                     // ticks
    int32_t FadeOut = 0;                    // ticks
    uint32_t flags = 0;                     // fxBaseFlags and class bits
    ViewportRect inputViewport{0.0f, 0.0f, 1.0f, 1.0f};
    ViewportRect outputViewport{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 RectIn{0.0f, 0.0f, 1.0f, 1.0f}; // x0, y0, x1, y1 in fractions of the base viewport
    glm::vec4 RectOut{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec2 OffsetIn{0.0f};  // in units of the rectangle's own width and height
    glm::vec2 OffsetOut{0.0f};
    float ScaleIn = 1.0f;      // about the rectangle's centre
    float ScaleOut = 1.0f;
    std::string FxIn;          // effect whose viewport is the base, optionally + ".in" / ".out"
    std::string FxOut;
    fxBase* FxInEffect = nullptr;  // resolved by ResolveViewportInputs
    fxBase* FxOutEffect = nullptr;
    uint32_t viewportSources = 0;  // bit 0: FxIn gives its input viewport; bit 1: the same for FxOut
    int32_t viewportDebug = 0;     // "Viewport/Debug"; stored and saved only
    bool StencilIn = false;        // draw only where the stencil holds 2
    float step = 0.0f;             // seconds applied at the current update
    float previousTime = 0.0f;     // local time before the current update's step
    float localTime = 0.0f;        // seconds since the item's start, within its span
    float requestedStep = 0.0f;    // seconds the owner asks the next update to advance
    int32_t pendingSeek = -1;      // tick from FrameStart to jump to at the next update; -1 none
    std::vector<std::unique_ptr<NoneDriver>> drivers; // in load order
    bool ReInit = false;
    bool Enabled = true;
    FxButtonAction ReInitAction = &fxBase::RequestReInit;

private:
    void StepUp();
    void StepDown();
    fxBase* FindViewportSource(const std::string& name, uint32_t inputBit);
    // Per-frame update steps.
    void AdvanceClock(int32_t seek);
    bool DriversDue(int32_t seek) const;
    void ApplyInputViewport();
    void RunOnUpdate();
    void ApplyOutputViewport();
    void LoadDriver(const Json::Value& element);
    const NoneDriver* FindDriverOf(const FxAttribute& node) const;
};
