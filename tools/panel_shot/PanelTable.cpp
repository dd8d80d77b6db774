/*
 * Maps panel names to factory functions that each build a PanelSubject holding sample content
 * ready to draw. Driver subjects own both an effect and the driver bound to it, and the shader
 * subject owns an effect made through the registry. Variable subjects hold nothing and look their
 * variable up on every draw. Some drivers resolve variables or seeds by name while they are being
 * made, so RegisterSampleLists has to run before those factories. The fixed sample names are
 * shared by the registration code, the prepare functions and the table.
 */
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
#include "nimbar/effects/framework/FxAttributePanel.h"
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/shader/fxShader2d.h"
#include "nimbar/sequence/EngineEffectClasses.h"
#include "nimbar/variables/SeedManager.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableManager.h"
#include "nimbar/variables/VariableTexture3d.h"
#include "nimbar/variables/VariableTextureBuf.h"

#include <imgui.h>
#include <json/value.h>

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
        // DriverSubject finds this attribute by the same string, "Value", so the two must change
        // together.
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
    // Runs in the constructor body, when the effect and the driver are both built, and only once,
    // so Draw never resets what the user edits.
    DriverSubject() { Prepare(driver); }
    void Draw() override { driver.DrawEditor(); }

private:
    // Must stay declared before the driver: members are built in this order, and the driver's
    // initialiser reads classInfo from the effect. Destruction runs in reverse, so the driver goes
    // while its effect still exists.
    fxPanelSubject effect;
    D driver{&effect, effect.classInfo->FindAttribute("Value")};
};

// Each instantiation has exactly the signature of NamedPanel::make, so it can sit in the constexpr
// table as a plain function pointer.
template <class D, void (*Prepare)(D&) = AsMade<D>>
std::unique_ptr<PanelSubject> MakeDriver() {
    return std::make_unique<DriverSubject<D, Prepare>>();
}

// The sample variable `name` (RegisterSampleLists), drawn as the variable list shows it.
template <const char* Name>
class VariableSubject : public PanelSubject {
public:
    void Draw() override {
        // Looking the name up on each draw avoids keeping a pointer that clearing the lists would
        // leave dangling. An unregistered name draws nothing.
        if (VariableItem* variable = VariableManager::FindVariable(Name)) variable->DrawEditor();
    }
};

// The argument must be an array with static storage, since a string literal can't be a template
// argument of this type. That is why the sample names are named constants.
template <const char* Name>
std::unique_ptr<PanelSubject> MakeVariable() {
    return std::make_unique<VariableSubject<Name>>();
}

// One of the two pickers with its selection.
template <class Item, bool (*Picker)(const char*, Item*&, int32_t&)>
class PickerSubject : public PanelSubject {
public:
    // Keeps the pointer, not a copy, so the text must outlive the subject; the table passes string
    // literals.
    explicit PickerSubject(const char* label_) : label(label_) {}
    void Draw() override {
        // Scopes the widget ids to this object, so equal labels in another picker in the same
        // window don't clash.
        ImGui::PushID(this);
        Picker(label, selected, element);
        ImGui::PopID();
    }

private:
    const char* label;
    // Not owned. The picker receives this and the element by reference, so a choice made in one
    // frame is still there in the next.
    Item* selected = nullptr;
    int32_t element = -1;
};

// A 2D shader effect as its three files left it: the paths in its file
// attributes and their texts in the program's stages (nothing compiled). It
// shows the attributes the shader effect declares, each file with its source.
class ShaderSubject : public PanelSubject {
public:
    ShaderSubject() {
        InstallEngineEffectClasses(); // the registry makes the effect with its own records
        Json::Value json(Json::objectValue);
        json["Class"] = fxShader2d::kClassName;
        made = FxRegistry::GetInstance().CreateFromJson(json, nullptr);
        // Null when the registry returns nothing or an effect of another type. The constructor
        // then stops here and Draw shows nothing.
        effect = dynamic_cast<fxShader2d*>(made.get());
        if (!effect) return;
        for (const Stage& stage : kStages) {
            FxAttribute* file = effect->classInfo->FindAttribute(stage.attribute);
            if (file) file->ValueIn<std::string>(effect) = stage.path;
            effect->program.SetStageSource(stage.stage, stage.text, stage.path);
        }
    }
    void Draw() override {
        // Walks from the effect's own class record up through its parents and draws just the
        // fxShader one, so attributes declared at other levels stay out of the picture.
        for (const FxClassInfo* record = effect ? effect->classInfo : nullptr; record; record = record->parent)
            if (record->className == fxShader::kClassName) DrawAttributePanel(*effect, *record);
    }

private:
    struct Stage {
        const char* attribute;
        int stage;
        const char* path;
        const char* text;
    };
    static constexpr Stage kStages[] = {
        {"Shaders/Vertex", SHADER_ID_Vertex, "shader/sample/quad.vs",
         "SHADER_HEADER\nlayout(location = 0) in vec2 aPos;\nout vec2 uv;\nvoid main() {\n"
         "    uv = aPos * 0.5 + 0.5;\n    gl_Position = vec4(aPos, 0.0, 1.0);\n}\n"},
        {"Shaders/Geometry", SHADER_ID_Geometry, "shader/sample/pass.gs",
         "SHADER_HEADER\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\nvoid main() {\n"
         "    for (int i = 0; i < 3; ++i) {\n        gl_Position = gl_in[i].gl_Position;\n        EmitVertex();\n"
         "    }\n}\n"},
        {"Shaders/Fragment", SHADER_ID_Fragment, "shader/sample/glow.fs",
         "SHADER_HEADER\nin vec2 uv;\nout vec4 FragColor;\nuniform float fSpeed; // ATTR=Speed, MIN=0, MAX=4, 1\n"
         "void main() {\n    float glow = 0.5 + 0.5 * sin(iTime * fSpeed + uv.x * 6.0);\n"
         "    FragColor = vec4(glow, glow * 0.6, 0.2, 1.0);\n}\n"},
    };

    // Owns the effect; the pointer below is a typed view of the same object and is valid only as
    // long as this is.
    std::unique_ptr<fxBase> made;
    fxShader2d* effect = nullptr;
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
    // Gives "Mesh_Var.warp_length": variable name, dot, element name. Both halves must match what
    // RegisterSampleLists adds, and the name must be set before ResolveSource.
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
    // The remap range and the name are both in place before Resolve is called.
    d.seed._fRemap[0] = 0.25f;
    d.seed._fRemap[1] = 0.75f;
    d.seed.Resolve();
}

void PrepareExpression(ExpressionDriver& d) {
    d._sExpression = "a*sin(x)+b";
    // Only receives the result, which is dropped; Evaluate is called for its side effect.
    float value = 0.0f;
    d.Evaluate(0.0f, value); // lists the user variables a and b
}

// Draw never ticks the driver, so this is the one Tick it gets before its panel is shown.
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
         // A lambda is needed because this constructor takes a label; having no captures, it still
         // converts to the plain function pointer.
         return std::make_unique<PickerSubject<VariableItem, VariableManager::DrawPicker>>("Variable Selection");
     }},
    {"SeedPicker",
     []() -> std::unique_ptr<PanelSubject> {
         return std::make_unique<PickerSubject<Seed, SeedManager::DrawPicker>>("Seed Selection");
     }},
    // Three source boxes of 16 lines below the shader effect's fields.
    {"fxShader", []() -> std::unique_ptr<PanelSubject> { return std::make_unique<ShaderSubject>(); }, 1024},
};

} // namespace

std::span<const NamedPanel> GetPanelTable() { return kPanels; }

// Compares exactly, including case, so "sinusdriver" finds nothing. The name must not be null. The
// returned row lives in static storage and needs no freeing.
const NamedPanel* FindPanel(const char* name) {
    for (const NamedPanel& row : kPanels)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

void RegisterSampleLists() {
    // The names are split by bars and line up with the values by position: warp_length is second,
    // so it gets values[1], 0.25.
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
    // The loop writes the HSV components directly, so each of the two colours needs its RGB
    // updated afterwards.
    colours->UpdateRgb(0);
    colours->UpdateRgb(1);
    VariableManager::Add(std::move(colours));

    VariableManager::CreateTextureBuf(kPaintBuf, 64, 32);
    VariableManager::Add(std::make_unique<VariableTexture3d>(kNoise3dBuf));

    auto moodVariable = std::make_unique<VariableFloat>(kMoodSeed, "calm|wild");
    moodVariable->values[0] = 0.25f;
    moodVariable->values[1] = 0.75f;
    auto seed = std::make_unique<Seed>();
    // The seed takes its pointer from Add's return value, because moodVariable is empty after the
    // move. The variable therefore has to be added before the seed is.
    seed->variable = VariableManager::Add(std::move(moodVariable));
    seed->value = 3;
    SeedManager::Add(std::move(seed));
}

// Destroy the subjects first: a picker may still hold a raw pointer to a listed item.
void ClearSampleLists() {
    SeedManager::Clear(); // seeds point at variables
    VariableManager::Clear();
}
