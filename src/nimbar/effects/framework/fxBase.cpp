#include "nimbar/effects/framework/fxBase.h"

#include "nimbar/vector/shapes/SceneNode.h"
#include "nimbar/effects/framework/DriverFactory.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/effects/framework/FxAttributeJson.h"
#include "nimbar/render/shader/ShaderContext.h"
#include "nimbar/render/target/StencilTest.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/SafeRound.h"
#include "nimbar/core/StringHelpers.h"
#include "platform/Profiler.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

fxBase* currentEffect = nullptr;

namespace {

// Profiler blocks of the per-frame update.
constexpr uint32_t kUpdateBlockColour = 0xffffecb3;
constexpr uint32_t kDriversBlockColour = 0xff3f51b5;
constexpr uint32_t kClassBlockColour = 0xff00bcd4;
// The stencil value a stencil pass writes where StencilIn effects may draw.
constexpr int32_t kStencilInValue = 2;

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
    return static_cast<float>(static_cast<int64_t>(item.FrameEnd) - item.FrameStart + 1) / ticksPerSecond;
}

// Settings at their defaults leave the viewport alone. Every comparison
// with NaN is false, so a NaN component counts as a change.
bool ChangesViewport(const glm::vec4& rect, const glm::vec2& offset, float scale, const fxBase* source) {
    const bool wholeRect = rect.x == 0.0f && rect.y == 0.0f && rect.z == 1.0f && rect.w == 1.0f;
    const bool noOffset = offset.x == 0.0f && offset.y == 0.0f;
    return !wholeRect || !noOffset || !(scale == 1.0f) || source;
}

// Shifted by `offset` times its own size, then scaled about its centre.
ViewportRect OffsetAndScale(ViewportRect r, const glm::vec2& offset, float scale) {
    const float dx = (r.x1 - r.x0) * offset.x;
    const float dy = (r.y1 - r.y0) * offset.y;
    r.x0 += dx;
    r.x1 += dx;
    r.y0 += dy;
    r.y1 += dy;
    const float cx = (r.x0 + r.x1) * 0.5f;
    const float cy = (r.y0 + r.y1) * 0.5f;
    r.x0 = (r.x0 - cx) * scale + cx;
    r.x1 = (r.x1 - cx) * scale + cx;
    r.y0 = (r.y0 - cy) * scale + cy;
    r.y1 = (r.y1 - cy) * scale + cy;
    return r;
}

// The rectangle `rect` (fractions of `base`) placed, shifted and scaled.
ViewportRect PlaceViewport(const ViewportRect& base, const glm::vec4& rect, const glm::vec2& offset, float scale,
                           const ViewportRect* zeroRectGives) {
    const ViewportRect child{rect.x, rect.y, rect.z, rect.w};
    return OffsetAndScale(ComposeViewportRect(base, child, zeroRectGives), offset, scale);
}

// One viewport step of the update: `viewport` becomes the current viewport;
// unless the side's settings are at their defaults, it becomes `rect` placed
// on its base (the source effect's input or output viewport, else the current
// one) and is made the GL viewport.
void StepViewport(ViewportRect& viewport, const glm::vec4& rect, const glm::vec2& offset, float scale,
                  const fxBase* source, bool sourceGivesInput, const ViewportRect* zeroRectGives) {
    viewport = GetViewportRect(false);
    if (!ChangesViewport(rect, offset, scale, source)) return;
    ViewportRect base = viewport;
    if (source) base = sourceGivesInput ? source->inputViewport : source->outputViewport;
    viewport = PlaceViewport(base, rect, offset, scale, zeroRectGives);
    viewport.Apply();
}

// A Json::Value that is neither an object nor null cannot take members.
void MakeWritable(Json::Value& target) {
    if (!target.isObject() && !target.isNull()) target = Json::Value();
}

} // namespace

fxBase::fxBase(FxClassInfo* info) : classInfo(info), Name(info->className) {
    if (FxClassInfo::HasInstanceAttributesAbove(info)) classInfo = FxClassInfo::CloneChain(info);
    state = 0;
}

fxBase::~fxBase() {
    DeleteDrivers(); // they point into the attribute trees freed below
    state = -1;
    FxClassInfo::DeleteCopiedChain(classInfo); // shared records are left alone
}

FxClassInfo* fxBase::GetClassInfo() {
    static FxClassInfo info(nullptr, "fxBase", &fxBase::CreateInstance);
    return &info;
}

FxClassInfo* fxBase::DeclareAttributes() {
    FxClassInfo* info = GetClassInfo();
    if (!info->attributes.empty()) return info;
    using Type = FxAttributeType;
    info->group = "_HIDDEN_";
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
        ResolveViewportInputs();
        state = 1;
        break;
    case 1:
        OnLoad();
        state = 2;
        break;
    default:
        Start();
        break;
    }
}

void fxBase::StepDown() {
    switch (state) {
    case 3:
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
    localTime = previousTime = std::max(0.0f, -frameStart / ticksPerSecond);
    step = 0.0f;
    requestedStep = 0.0f;
    state = 3;
    ApplyDrivers();
    OnPlay();
}

void fxBase::RequestReInit(fxBase* effect) { effect->ReInit = true; }

void fxBase::ProcessReInit() {
    if (!ReInit) return;
    const int resumeState = state;
    SetState(0);
    SetState(resumeState);
    ReInit = false;
}

float fxBase::GetFade() const {
    const float t = localTime;
    if (FadeIn > 0) {
        const float fadeIn = FadeIn / ticksPerSecond;
        if (fadeIn > t) return std::max(t / fadeIn, 0.0f);
    }
    // Without an item there is no end to fade out towards.
    if (FadeOut <= 0 || !item) return 1.0f;
    const float fadeOut = FadeOut / ticksPerSecond;
    const float intoFadeOut = t - (SpanSeconds(*item) - fadeOut);
    return intoFadeOut > 0.0f ? std::max(1.0f - intoFadeOut / fadeOut, 0.0f) : 1.0f;
}

float fxBase::GetRootTime() const {
    const fxBase* effect = this;
    while (effect->sequence) {
        const fxBase* owner = effect->sequence->GetOwner();
        if (!owner) return effect->sequence->GetTime();
        effect = owner;
    }
    return effect->localTime;
}

bool fxBase::IsKindOf(std::string_view className) const {
    for (const FxClassInfo* record = classInfo; record; record = record->parent)
        if (record->className == className) return true;
    return false;
}

SceneNode* fxBase::EvaluateSceneAt(float t) {
    if (!sceneRoot || !(t >= 0.0f) || t == localTime) return sceneRoot;
    const float savedTime = localTime;
    localTime = t;
    ApplyDrivers();
    sceneRoot->UpdateTransforms();
    localTime = savedTime;
    return sceneRoot;
}

void fxBase::AddDriver(std::unique_ptr<NoneDriver> driver) { drivers.push_back(std::move(driver)); }

void fxBase::DeleteDrivers() {
    for (auto& driver : drivers) driver.reset();
    drivers.clear();
}

void fxBase::ApplyDrivers() {
    for (auto& driver : drivers) driver->Apply();
}

void fxBase::FindDriverAttributes() {
    for (auto it = drivers.begin(); it != drivers.end();) {
        NoneDriver& driver = **it;
        driver.attribute = classInfo->FindAttribute(driver._attribName);
        if (driver.attribute) {
            ++it;
            continue;
        }
        Log::Get().Print("[%s] %s: the driver of %s is dropped, its attribute is gone\n", classInfo->className.c_str(),
                         Name.c_str(), driver._attribName.c_str());
        it = drivers.erase(it);
    }
}

float fxBase::FrameRoundTime(float t) {
    const float ticks = t * ticksPerSecond;
    int32_t n = 0;
    if (!std::isnan(ticks) && !TryRoundToInt32(ticks, n)) n = ticks > 0.0f ? INT32_MAX : INT32_MIN;
    return static_cast<float>(n) / ticksPerSecond;
}

void fxBase::ResolveViewportInputs() {
    viewportSources = 0;
    FxInEffect = FindViewportSource(FxIn, fxViewportSource_FxInUsesInput);
    FxOutEffect = FindViewportSource(FxOut, fxViewportSource_FxOutUsesInput);
}

fxBase* fxBase::FindViewportSource(const std::string& name, uint32_t inputBit) {
    if (name.empty()) return nullptr;
    std::string effectName = name;
    if (EndsWith(effectName, ".out")) {
        effectName.resize(effectName.size() - 4);
        viewportSources &= ~inputBit;
    }
    if (EndsWith(effectName, ".in")) {
        effectName.resize(effectName.size() - 3);
        viewportSources |= inputBit;
    }
    return sequence ? sequence->FindEffect(effectName.c_str(), nullptr, false) : nullptr;
}

// ---------------------------------------------------------------------------
// Per-frame update

void fxBase::ExternalUpdate() {
    const platform::ProfileBlock updateBlock("fxBase::ExternalUpdate", kUpdateBlockColour);
    ProcessReInit();
    const int32_t seek = pendingSeek;
    AdvanceClock(seek);
    if (DriversDue(seek)) {
        const platform::ProfileBlock driversBlock("Apply Drivers", kDriversBlockColour);
        ApplyDrivers();
    }
    pendingSeek = -1;
    if (!Enabled) return;

    const platform::ProfileBlock classBlock(classInfo->className.c_str(), kClassBlockColour);
    if (sceneRoot) sceneRoot->UpdateTransforms();
    ApplyInputViewport();
    // OnUpdate may change StencilIn; the test it turned on is turned off again.
    const bool stencil = StencilIn;
    if (stencil) BeginStencilEqual(kStencilInValue);
    RunOnUpdate();
    ApplyOutputViewport();
    if (stencil) EndStencilTest();
}

void fxBase::AdvanceClock(int32_t seek) {
    if (seek >= 0) requestedStep = static_cast<float>(seek) / ticksPerSecond - localTime;
    step = requestedStep;
    previousTime = localTime;
    const float target = previousTime + step;
    // Without an item there is no end to stop at.
    const float end = item ? SpanSeconds(*item) : std::numeric_limits<float>::infinity();
    localTime = target >= 0.0f ? std::min(target, end) : 0.0f; // NaN gives 0
    if (seek >= 0) OnSeek(seek, target, previousTime);
}

bool fxBase::DriversDue(int32_t seek) const {
    // requestedStep is read after OnSeek, which may change it; NaN counts as a step.
    return requestedStep != 0.0f || seek >= 0 || driversDirty || (flags & fxBaseFlags_ApplyDriversEveryUpdate);
}

void fxBase::ApplyInputViewport() {
    StepViewport(inputViewport, RectIn, OffsetIn, ScaleIn, FxInEffect,
                 (viewportSources & fxViewportSource_FxInUsesInput) != 0, nullptr);
}

void fxBase::RunOnUpdate() {
    const ShaderEffectClock clock{localTime, sequence ? sequence->GetTime() : localTime, GetRootTime(), GetFade()};
    currentEffect = this;
    ShaderContext::currentEffect = &clock;
    OnUpdate();
    currentEffect = nullptr;
    ShaderContext::currentEffect = nullptr;
}

void fxBase::ApplyOutputViewport() {
    // OnUpdate may have bound another render buffer or changed the viewport.
    // A RectOut of all zeros passes this effect's input viewport on.
    StepViewport(outputViewport, RectOut, OffsetOut, ScaleOut, FxOutEffect,
                 (viewportSources & fxViewportSource_FxOutUsesInput) != 0, &inputViewport);
}

// ---------------------------------------------------------------------------
// Effect JSON

std::unique_ptr<NoneDriver> fxBase::CreateDriver(fxBase* effect, int32_t type, FxAttribute* attribute) {
    return DriverFactory::Create(effect, type, attribute);
}

void fxBase::Load(const Json::Value& properties, const Json::Value& propertiesDynamic) {
    DeleteDrivers();
    OnLoadPhase(0);
    // Every "Properties" value comes first: their change hooks may create the
    // private attributes that "PropertiesDynamic" fills.
    LoadAttributes(properties);
    OnLoadPhase(1);
    LoadAttributes(propertiesDynamic);
    OnLoadPhase(2);
    LoadDrivers(properties);
    OnLoadPhase(3);
    OnLoadPhase(4);
}

void fxBase::LoadAttributes(const Json::Value& object) {
    JsonRead::ForEachMember(object, [this](std::string_view key, const Json::Value& value) {
        std::string name(key);
        RenameLegacyAttribute(name);
        FxAttribute* node = classInfo->FindAttribute(name);
        if (!node) return;
        // A value of the wrong kind is ignored, and so is its change notice.
        if (FxAttributeJson::Read(*node, this, value) == FxAttributeJson::ReadResult::Refused) return;
        OnAttributeChanged(*node);
    });
}

void fxBase::LoadDrivers(const Json::Value& properties) {
    if (const Json::Value* list = JsonRead::Array(properties, "_apAttribDrivers"))
        for (const Json::Value& element : *list) LoadDriver(element);
    // Resources built from the old values are rebuilt at the next update.
    if (state >= 1) ReInit = true;
}

void fxBase::LoadDriver(const Json::Value& element) {
    std::string name;
    JsonRead::Read(element, "_attribName", name);
    RenameLegacyAttribute(name);
    FxAttribute* node = classInfo->FindAttribute(name);
    if (!node) return;
    int32_t type = 0;
    JsonRead::Read(element, "_eType", type);
    std::unique_ptr<NoneDriver> driver = CreateDriver(this, type, node);
    if (!driver) return;
    driver->Load(element);
    driver->Bind();
    AddDriver(std::move(driver));
}

void fxBase::Save(Json::Value& properties, Json::Value& propertiesDynamic) const {
    SaveAttributes(properties, propertiesDynamic);
    if (drivers.empty()) return;
    Json::Value& list = properties["_apAttribDrivers"];
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    for (const auto& driver : drivers) {
        Json::Value saved;
        driver->Save(saved);
        list.append(std::move(saved));
    }
}

void fxBase::SaveAttributes(Json::Value& properties, Json::Value& propertiesDynamic) const {
    MakeWritable(properties);
    MakeWritable(propertiesDynamic);
    for (const FxClassInfo* record = classInfo; record; record = record->parent) {
        Json::Value& target = record->copy ? propertiesDynamic : properties;
        for (const auto& tree : record->attributes) SaveAttribute(target, *tree);
    }
}

void fxBase::SaveAttribute(Json::Value& target, const FxAttribute& node) const {
    if (node.children.empty()) {
        // The driver's value replaces the attribute's own at every update.
        const NoneDriver* driver = FindDriverOf(node);
        if (!driver || !driver->ProducesValue()) FxAttributeJson::Write(node, this, target);
        return;
    }
    if (node.type == FxAttributeType::Bool) FxAttributeJson::Write(node, this, target);
    for (const auto& child : node.children) SaveAttribute(target, *child);
}

const NoneDriver* fxBase::FindDriverOf(const FxAttribute& node) const {
    for (const auto& driver : drivers)
        if (driver->attribute == &node) return driver.get();
    return nullptr;
}

bool fxBase::SaveJson(Json::Value& json) const {
    if (!json.isObject()) json = Json::Value(Json::objectValue);
    json["Class"] = classInfo->className;
    json["Properties"] = Json::Value();
    json["PropertiesDynamic"] = Json::Value();
    Save(json["Properties"], json["PropertiesDynamic"]);
    return true;
}
