#pragma once
// Base class of every effect: what the timeline and the framework need of an
// effect, and the virtual operations through which the timeline steps it
// through its states.
//
//   std::unique_ptr<fxBase> fx = info->factory(info); // state 0: created, attributes at their defaults
//   fx->SetState(1);   // OnStartDemo (read files, build GPU objects), then viewport inputs resolved
//   fx->SetState(2);   // OnLoad
//   fx->SetState(3);   // Start: clocks reset, drivers applied, OnPlay
//   ...                // each frame while playing: the per-frame update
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
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/render/ViewportRect.h"
#include "nimbar/core/Dependency.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NoneDriver;
class RenderBuffer;
class SceneNode;
class rvTransform;

// Bits of fxBase::flags owned by the framework; the others belong to the effect classes.
enum fxBaseFlags : uint32_t {
    fxBaseFlags_ApplyDriversEveryUpdate = 0x40, // set by a sequence driver exposing one of the effect's values
};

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
    // t rounded to a whole tick. NaN gives 0; times beyond the int range stop at its ends.
    static float FrameRoundTime(float t);
    // Finds the effects named by FxIn and FxOut (".in" / ".out" suffixes pick
    // their input or output viewport) in this effect's timeline.
    void ResolveViewportInputs();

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
};
