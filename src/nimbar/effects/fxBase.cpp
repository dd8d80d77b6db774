/*
 * Steps an effect through its states and provides the clock, fade, driver and viewport handling
 * that goes with them. SetState repeats StepUp or StepDown until the target is reached, and the
 * last step up runs Start, which sets the clocks and applies the drivers before OnPlay. Attributes
 * are declared once on the class record, while an instance whose class chain asks for it works on
 * a cloned chain. localTime is the central shared value: Start sets it, GetFade and GetRootTime
 * read it, and EvaluateSceneAt replaces it for the length of one evaluation.
 */
#include "nimbar/effects/fxBase.h"

#include "nimbar/vector/SceneNode.h"
#include "nimbar/drivers/NoneDriver.h"
#include "nimbar/core/SafeRound.h"
#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const char* const kViewportDebugNames[] = {"None", "ViewportIn", "ViewportOut"};

// "Viewport/Fx<side>", "Viewport/Rect<side>", "Viewport/Offset<side>", "Viewport/Scale<side>".
void DeclareViewportSide(FxClassInfo& info, const fxBase& sample, const std::string& side, std::string fxBase::*fx,
                         glm::vec4 fxBase::*rect, glm::vec2 fxBase::*offset, float fxBase::*scale) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::String, "Viewport/Fx" + side, sample, fx);
    info.AddAttribute(Type::Vec4, "Viewport/Rect" + side, sample, rect)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Vec2, "Viewport/Offset" + side, sample, offset)->SetRange(-0.5f, 0.5f);
    info.AddAttribute(Type::Float, "Viewport/Scale" + side, sample, scale)->SetRange(0.0f, 1.0f);
}

// Item length in seconds; FrameEnd is inclusive. Counted in 64 bits so that
// extreme spans do not overflow.
float SpanSeconds(const ItemSpan& item) {
    // Ticks 10 to 19 count 19 - 10 + 1 = 10; widening the first operand makes the whole sum
    // 64-bit.
    return static_cast<float>(static_cast<int64_t>(item.FrameEnd) - item.FrameStart + 1) / ticksPerSecond;
}

} // namespace

// The record is dereferenced at once, so info must not be null. state holds -1 until the class
// chain is settled.
fxBase::fxBase(FxClassInfo* info) : classInfo(info), Name(info->className) {
    if (FxClassInfo::HasInstanceAttributesAbove(info)) classInfo = FxClassInfo::CloneChain(info);
    state = 0;
}

// No state operation runs here: the derived parts are already destroyed, so overrides could no
// longer be reached. The owner has to step the effect down to 0 beforehand.
fxBase::~fxBase() {
    DeleteDrivers(); // they point into the attribute trees freed below
    state = -1;
    FxClassInfo::DeleteCopiedChain(classInfo); // shared records are left alone
}

FxClassInfo* fxBase::GetClassInfo() {
    // Built on the first call, so static initialisers in other source files can ask for it in any
    // order.
    static FxClassInfo info(nullptr, "fxBase", &fxBase::CreateInstance);
    return &info;
}

FxClassInfo* fxBase::DeclareAttributes() {
    FxClassInfo* info = GetClassInfo();
    // A filled attribute list doubles as the mark that the declaration has already run.
    if (!info->attributes.empty()) return info;
    using Type = FxAttributeType;
    info->group = "_HIDDEN_";
    // A temporary instance with freshly constructed members, passed along with each member
    // pointer; it is gone when this function returns.
    const fxBase sample(info);
    info->AddAttribute(Type::Button, "ReInit", sample, &fxBase::ReInitAction)
        ->SetTooltip("ReInit : Force call kill then Init");
    info->AddAttribute(Type::String, "Name", sample, &fxBase::Name);
    info->AddAttribute(Type::Frames, "FadeIn", sample, &fxBase::FadeIn);
    info->AddAttribute(Type::Frames, "FadeOut", sample, &fxBase::FadeOut);
    info->AddAttribute(Type::Bool, "Enabled", sample, &fxBase::Enabled);
    DeclareViewportSide(*info, sample, "In", &fxBase::FxIn, &fxBase::RectIn, &fxBase::OffsetIn, &fxBase::ScaleIn);
    info->AddAttribute(Type::Bool, "Viewport/StencilIn", sample, &fxBase::StencilIn);
    DeclareViewportSide(*info, sample, "Out", &fxBase::FxOut, &fxBase::RectOut, &fxBase::OffsetOut, &fxBase::ScaleOut);
    info->AddAttribute(Type::Enum, "Viewport/Debug", sample, &fxBase::viewportDebug)
        ->SetEnumTable(kViewportDebugNames, std::size(kViewportDebugNames));
    return info;
}

std::unique_ptr<fxBase> fxBase::CreateInstance(FxClassInfo* info) { return std::make_unique<fxBase>(info); }

void fxBase::OnStartDemo() {}
void fxBase::OnKillDemo() {}
void fxBase::OnLoad() {}
void fxBase::OnUnload() {}
void fxBase::OnPlay() {}
void fxBase::OnStop() {}
void fxBase::OnUpdate() {}
void fxBase::OnSeek(int, float, float) {}
void fxBase::OnLoadPhase(int) {}
void fxBase::RenameLegacyAttribute(std::string&) {}
void fxBase::OnAttributeChanged(FxAttribute&) {}
void fxBase::OnAttributeEdited(FxAttribute&) {}
std::string fxBase::GetAttributeLabel(const FxAttribute& attribute) const { return attribute.leafName; }

int fxBase::SetState(int target) {
    if (state < 0) return state;
    // Beyond 0..3 there is no step to take: stepping towards it would never end.
    target = std::clamp(target, 0, 3);
    while (state < target) StepUp();
    while (state > target) StepDown();
    return state;
}

// The state is written after the operation returns.
void fxBase::StepUp() {
    switch (state) {
    case 0:
        OnStartDemo();
        // Comes after OnStartDemo, so an override can still set FxIn and FxOut before they are
        // looked up.
        ResolveViewportInputs();
        state = 1;
        break;
    case 1:
        OnLoad();
        state = 2;
        break;
    default:
        // Reached from state 2, as SetState stops at 3. Start writes the state itself before
        // OnPlay, so OnPlay already sees 3, whereas OnStartDemo and OnLoad still see the state
        // being left.
        Start();
        break;
    }
}

void fxBase::StepDown() {
    switch (state) {
    case 3:
        // state is still 3 during OnStop, so an override sees the state it is leaving.
        OnStop();
        state = 2;
        break;
    case 2:
        OnUnload();
        state = 1;
        break;
    default:
        OnKillDemo();
        state = 0;
        break;
    }
}

void fxBase::Start() {
    // An item that started before the timeline's 0 is already that far in.
    const float frameStart = item ? static_cast<float>(item->FrameStart) : 0.0f;
    // At 60 ticks per second, a FrameStart of -120 starts the clock at 2 seconds; a start of 0 or
    // later gives 0.
    localTime = previousTime = std::max(0.0f, -frameStart / ticksPerSecond);
    step = 0.0f;
    requestedStep = 0.0f;
    state = 3;
    // After the clocks, so that drivers work from the starting time, and before OnPlay, so that an
    // override finds the driven values in place.
    ApplyDrivers();
    OnPlay();
}

void fxBase::RequestReInit(fxBase* effect) { effect->ReInit = true; }

void fxBase::ProcessReInit() {
    if (!ReInit) return;
    const int resumeState = state;
    SetState(0);
    // An effect that was playing passes through Start again, so its clock restarts too.
    SetState(resumeState);
    // Cleared last, so a request raised by the operations above does not cause another cycle at
    // the next update.
    ReInit = false;
}

float fxBase::GetFade() const {
    const float t = localTime;
    if (FadeIn > 0) {
        const float fadeIn = FadeIn / ticksPerSecond;
        // The fade-in wins where both ramps overlap. At 60 ticks per second, a FadeIn of 120 lasts
        // 2 seconds, so 0.5 seconds in gives 0.25.
        if (fadeIn > t) return std::max(t / fadeIn, 0.0f);
    }
    // Without an item there is no end to fade out towards.
    if (FadeOut <= 0 || !item) return 1.0f;
    const float fadeOut = FadeOut / ticksPerSecond;
    // Time since the fade-out began, negative before it. For a 10 second span and a 1 second fade,
    // t = 9.25 gives 0.25 and a result of 0.75.
    const float intoFadeOut = t - (SpanSeconds(*item) - fadeOut);
    return intoFadeOut > 0.0f ? std::max(1.0f - intoFadeOut / fadeOut, 0.0f) : 1.0f;
}

float fxBase::GetRootTime() const {
    const fxBase* effect = this;
    // Climbs from an effect to its timeline and on to the effect owning that timeline, until one
    // of the two links is missing.
    while (effect->sequence) {
        const fxBase* owner = effect->sequence->GetOwner();
        if (!owner) return effect->sequence->GetTime();
        effect = owner;
    }
    return effect->localTime;
}

bool fxBase::IsKindOf(std::string_view className) const {
    // Starts at the effect's own class. Names are compared rather than addresses, because a
    // private chain has records of its own.
    for (const FxClassInfo* record = classInfo; record; record = record->parent)
        if (record->className == className) return true;
    return false;
}

SceneNode* fxBase::EvaluateSceneAt(float t) {
    // The negated comparison also catches NaN, for which t >= 0 is false.
    if (!sceneRoot || !(t >= 0.0f) || t == localTime) return sceneRoot;
    const float savedTime = localTime;
    localTime = t;
    ApplyDrivers();
    sceneRoot->UpdateTransforms();
    // Only the clock goes back; driven values and transforms stay at time t for the caller to
    // read.
    localTime = savedTime;
    return sceneRoot;
}

void fxBase::AddDriver(std::unique_ptr<NoneDriver> driver) { drivers.push_back(std::move(driver)); }

void fxBase::DeleteDrivers() {
    // Resetting one by one destroys the drivers front to back, an order that clear alone does not
    // promise.
    for (auto& driver : drivers) driver.reset();
    drivers.clear();
}

void fxBase::ApplyDrivers() {
    for (auto& driver : drivers) driver->Apply();
}

float fxBase::FrameRoundTime(float t) {
    const float ticks = t * ticksPerSecond;
    int32_t n = 0;
    // NaN skips the rounding and keeps n at 0; when rounding fails, the sign picks the end of the
    // range.
    if (!std::isnan(ticks) && !TryRoundToInt32(ticks, n)) n = ticks > 0.0f ? INT32_MAX : INT32_MIN;
    return static_cast<float>(n) / ticksPerSecond;
}

void fxBase::ResolveViewportInputs() {
    // Both bits start at 0, so a name without a suffix selects the output viewport.
    viewportSources = 0;
    FxInEffect = FindViewportSource(FxIn, 1u << 0);
    FxOutEffect = FindViewportSource(FxOut, 1u << 1);
}

fxBase* fxBase::FindViewportSource(const std::string& name, uint32_t inputBit) {
    if (name.empty()) return nullptr;
    std::string effectName = name;
    // "Cam.in" looks up "Cam" and sets the bit; "Cam.out" looks up the same effect with the bit
    // clear.
    if (EndsWith(effectName, ".out")) {
        effectName.resize(effectName.size() - 4);
        viewportSources &= ~inputBit;
    }
    if (EndsWith(effectName, ".in")) {
        effectName.resize(effectName.size() - 3);
        viewportSources |= inputBit;
    }
    // The bit is settled by now, even if no effect is found or there is no timeline to search.
    return sequence ? sequence->FindEffect(effectName.c_str(), nullptr, false) : nullptr;
}
