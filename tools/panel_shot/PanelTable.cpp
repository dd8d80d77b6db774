#include "PanelTable.h"

#include "nimbar/drivers/ExpressionDriver.h"
#include "nimbar/drivers/FFTDriver.h"
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/drivers/NoiseDriver.h"
#include "nimbar/drivers/SeedDriverKeyframe.h"
#include "nimbar/drivers/SeedDriverRange.h"
#include "nimbar/drivers/SequenceDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/drivers/TriangleDriver.h"
#include "nimbar/drivers/VariableDriver.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "nimbar/variables/VariableTextureBuf.h"

#include <imgui.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The effect a driver panel's driver belongs to: one float it drives.
class fxPanelSubject : public FxClass<fxPanelSubject, fxBase> {
public:
    static constexpr const char* kClassName = "fxPanelSubject";
    explicit fxPanelSubject(FxClassInfo* info = DeclareAttributes()) : FxClass(info) {}

    static void DeclareOwnAttributes(FxClassInfo& info, const fxPanelSubject& sample) {
        info.AddAttribute(FxAttributeType::Float, "Value", sample, &fxPanelSubject::value);
    }

    float value = 0.5f;
};

// A driver as made, for panels whose defaults show every row.
template <class D>
void AsMade(D&) {}

// A driver of kind D on its own effect's "Value", prepared by `Prepare`.
template <class D, void (*Prepare)(D&) = AsMade<D>>
class DriverSubject : public PanelSubject {
public:
    DriverSubject() { Prepare(driver); }
    void Draw() override { driver.DrawEditor(); }

private:
    fxPanelSubject effect;
    D driver{&effect, effect.classInfo->FindAttribute("Value")};
};

template <class D, void (*Prepare)(D&) = AsMade<D>>
std::unique_ptr<PanelSubject> MakeDriver() {
    return std::make_unique<DriverSubject<D, Prepare>>();
}

// The sample variable `name` (RegisterSampleLists), drawn as the variable list shows it.
template <const char* Name>
class VariableSubject : public PanelSubject {
public:
    void Draw() override {
        if (VariableItem* variable = VariableManager::FindVariable(Name)) variable->DrawEditor();
    }
};

template <const char* Name>
std::unique_ptr<PanelSubject> MakeVariable() {
    return std::make_unique<VariableSubject<Name>>();
}

// One of the two pickers with its selection.
template <class Item, bool (*Picker)(const char*, Item*&, int32_t&)>
class PickerSubject : public PanelSubject {
public:
    explicit PickerSubject(const char* label_) : label(label_) {}
    void Draw() override {
        ImGui::PushID(this);
        Picker(label, selected, element);
        ImGui::PopID();
    }

private:
    const char* label;
    Item* selected = nullptr;
    int32_t element = -1;
};

// The sample lists' names.
constexpr char kMeshVar[] = "Mesh_Var";
constexpr char kAbstractCol[] = "Abstract_Col";
constexpr char kPaintBuf[] = "Paint_Buf";
constexpr char kNoise3dBuf[] = "Noise3d_Buf";
constexpr char kMoodSeed[] = "Mood_Seed";

void PrepareSinus(SinusDriver& d) { d._Count = 2; }

void PrepareKeyFrame(KeyFrameDriver& d) {
    d.SetKeys({{0, 0.0f, 1}, {60, 1.0f, 2}, {150, 0.25f, 3}});
    d._eInterpolation = KeyFrameInterpolation_Bounce;
    d._fParams[0] = 0.5f; // amplitude
    d._fParams[1] = 0.3f; // attenuation
}

void PrepareVariable(VariableDriver& d) {
    d._sVarName = std::string(kMeshVar) + ".warp_length";
    d._fScale = 2.0f;
    d.ResolveSource();
}

void PrepareSeedKeyframe(SeedDriverKeyframe& d) {
    d.SetKeys({{0, 0.0f, 1}, {90, 1.0f, 2}});
    d.seed._sSeedName = std::string(kMoodSeed) + ".wild";
    d.seed.Resolve();
}

void PrepareSeedRange(SeedDriverRange& d) {
    d.seed._sSeedName = std::string(kMoodSeed) + ".calm";
    d.seed._fRemap[0] = 0.25f;
    d.seed._fRemap[1] = 0.75f;
    d.seed.Resolve();
}

void PrepareExpression(ExpressionDriver& d) {
    d._sExpression = "a*sin(x)+b";
    float value = 0.0f;
    d.Evaluate(0.0f, value); // lists the user variables a and b
}

void PrepareFFT(FFTDriver& d) { d.Tick(); }

constexpr NamedPanel kPanels[] = {
    {"SinusDriver", MakeDriver<SinusDriver, PrepareSinus>},
    {"TriangleDriver", MakeDriver<TriangleDriver>},
    {"NoiseDriver", MakeDriver<NoiseDriver>},
    {"KeyFrameDriver", MakeDriver<KeyFrameDriver, PrepareKeyFrame>},
    {"ExpressionDriver", MakeDriver<ExpressionDriver, PrepareExpression>},
    {"FFTDriver", MakeDriver<FFTDriver, PrepareFFT>},
    {"VariableDriver", MakeDriver<VariableDriver, PrepareVariable>},
    {"SeedDriverKeyframe", MakeDriver<SeedDriverKeyframe, PrepareSeedKeyframe>},
    {"SeedDriverRange", MakeDriver<SeedDriverRange, PrepareSeedRange>},
    {"SequenceDriver", MakeDriver<SequenceDriver>},
    {"VariableFloat", MakeVariable<kMeshVar>},
    {"VariableColor", MakeVariable<kAbstractCol>},
    {"VariableTextureBuf", MakeVariable<kPaintBuf>},
    {"VariableTexture3d", MakeVariable<kNoise3dBuf>},
    {"VariablePicker",
     []() -> std::unique_ptr<PanelSubject> {
         return std::make_unique<PickerSubject<VariableItem, VariableManager::DrawPicker>>("Variable Selection");
     }},
    {"SeedPicker",
     []() -> std::unique_ptr<PanelSubject> {
         return std::make_unique<PickerSubject<Seed, SeedManager::DrawPicker>>("Seed Selection");
     }},
};

} // namespace

std::span<const NamedPanel> GetPanelTable() { return kPanels; }

const NamedPanel* FindPanel(const char* name) {
    for (const NamedPanel& row : kPanels)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

void RegisterSampleLists() {
    auto mesh = std::make_unique<VariableFloat>(kMeshVar, "warp_centerx|warp_length|warp_strength");
    mesh->values[0] = 0.5f;
    mesh->values[1] = 0.25f;
    mesh->values[2] = 0.8f;
    VariableManager::Add(std::move(mesh));

    auto colours = std::make_unique<VariableColor>(kAbstractCol, "fog|lines");
    const float fog[3] = {0.55f, 0.6f, 0.7f}, lines[3] = {0.1f, 0.8f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        colours->GetHsv(0)[i] = fog[i];
        colours->GetHsv(1)[i] = lines[i];
    }
    colours->UpdateRgb(0);
    colours->UpdateRgb(1);
    VariableManager::Add(std::move(colours));

    VariableManager::CreateTextureBuf(kPaintBuf, 64, 32);
    VariableManager::Add(std::make_unique<VariableTexture3d>(kNoise3dBuf));

    auto moodVariable = std::make_unique<VariableFloat>(kMoodSeed, "calm|wild");
    moodVariable->values[0] = 0.25f;
    moodVariable->values[1] = 0.75f;
    auto seed = std::make_unique<Seed>();
    seed->variable = VariableManager::Add(std::move(moodVariable));
    seed->value = 3;
    SeedManager::Add(std::move(seed));
}

void ClearSampleLists() {
    SeedManager::Clear(); // seeds point at variables
    VariableManager::Clear();
}
