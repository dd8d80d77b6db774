/*
 * Exercises the JSON form of effects: attributes go to "Properties" or "PropertiesDynamic", and
 * drivers to "_apAttribDrivers". Loading applies the shared attributes first, then the
 * per-instance ones, then the drivers, because each step may need attributes that the step before
 * it created. The helper classes cover the attribute types, a class that adds attributes while
 * loading, and a class that renames old names. Change notices and load phases go into logs, which
 * lets tests check order as well as values. Round trips go through written text and the
 * FxRegistry, so those tests register their class first.
 */
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxClass.h"
#include "support/ParseOrFail.h"

#include "nimbar/effects/framework/DriverFactory.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/NamedEntry.h"
#include "nimbar/effects/framework/VideoClip.h"
#include "nimbar/core/rvTransform2D.h"
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/render/texture/Texture.h"

#include <json/writer.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Type = FxAttributeType;
using CallLog = std::vector<std::string>;

// An effect class declaring an attribute of every leaf and composite type.
class fxEveryType : public FxClass<fxEveryType, fxBase> {
public:
    static constexpr const char* kClassName = "fxEveryType";
    using FxClass::FxClass;

    // The sample instance serves to turn members into offsets, so one record can describe the
    // fields of other instances. An attribute declared here should also get a value in
    // FillEveryField, or the round-trip test will only see its default.
    static void DeclareOwnAttributes(FxClassInfo& info, const fxEveryType& s) {
        // A bool with a child is both a value and a parent: "Flag" and "Flag.Strength" are saved
        // as separate keys.
        info.AddAttribute(Type::Bool, "Flag", s, &fxEveryType::flag)
            ->AddChild("Flag.Strength", Type::Float, FieldOffset(&s, &s.flagStrength));
        info.AddAttribute(Type::Int, "Int", s, &fxEveryType::integer);
        info.AddAttribute(Type::Frames, "Frames", s, &fxEveryType::frames);
        info.AddAttribute(Type::Float, "Float", s, &fxEveryType::value);
        info.AddAttribute(Type::String, "Text/String", s, &fxEveryType::text);
        info.AddAttribute(Type::File, "Text/File", s, &fxEveryType::file);
        // A separator has no field behind it, hence the offset of 0. Nothing is saved for it.
        info.AddAttribute(Type::Separator, "Separator", 0);
        info.AddAttribute(Type::Button, "Button", s, &fxEveryType::action);
        // The count field becomes the leaf "Clips.size", and the elements get names such as
        // "Clips[2].StartFrame". All three elements are saved, whatever the count is.
        info.AddAttributeArray("Clips", Type::VideoClip, s, &fxEveryType::clips, &fxEveryType::clipCount);
        info.AddAttribute(Type::Enum, "Enum", s, &fxEveryType::mode);
        info.AddAttribute(Type::ColorRGB, "ColorRGB", s, &fxEveryType::rgb);
        info.AddAttribute(Type::ColorRGBA, "ColorRGBA", s, &fxEveryType::rgba);
        info.AddAttribute(Type::ColorScaled, "ColorScaled", s, &fxEveryType::scaled);
        info.AddAttribute(Type::IntVec2, "IntVec2", s, &fxEveryType::ivec2);
        info.AddAttribute(Type::IntVec3, "IntVec3", s, &fxEveryType::ivec3);
        info.AddAttribute(Type::IntVec4, "IntVec4", s, &fxEveryType::ivec4);
        info.AddAttribute(Type::Vec2, "Vec2", s, &fxEveryType::vec2);
        info.AddAttribute(Type::Vec3, "Vec3", s, &fxEveryType::vec3);
        info.AddAttribute(Type::Vec4, "Vec4", s, &fxEveryType::vec4);
        info.AddAttribute(Type::Scale2, "Scale2", s, &fxEveryType::scale2);
        info.AddAttribute(Type::Scale3, "Scale3", s, &fxEveryType::scale3);
        info.AddAttribute(Type::Transform2D, "Transform2D", s, &fxEveryType::transform2d);
        info.AddAttribute(Type::Transform3D, "Transform3D", s, &fxEveryType::transform3d);
        info.AddAttribute(Type::OrbitCamera, "Orbit", s, &fxEveryType::orbit);
        info.AddAttribute(Type::Texture, "Texture", s, &fxEveryType::texture);
        info.AddAttribute(Type::TextureRef, "TextureRef", s, &fxEveryType::textureRef);
        info.AddAttribute(Type::VideoClip, "Clip", s, &fxEveryType::clip);
        info.AddAttribute(Type::ColorRGBA2, "ColorRGBA2", s, &fxEveryType::rgba2);
        info.AddAttribute(Type::NamedEntry, "Entry", s, &fxEveryType::entry);
        // The group only gives its children a place and has no value itself. The child's offset is
        // taken from the effect, not from the group.
        info.AddAttribute(Type::Group, "Meshes/", 0)
            ->AddChild("Meshes/Weight", Type::Float, FieldOffset(&s, &s.weight));
    }

    // A value other than its default in every field that has a value.
    void FillEveryField() {
        Name = "Filled";
        FadeIn = 30;
        Enabled = false;
        RectIn = {0.25f, 0.0f, 0.75f, 0.5f};
        flag = true;
        flagStrength = 0.125f;
        integer = -42;
        frames = 600;
        // Small and very large floats show whether the written text keeps enough digits to restore
        // the exact float.
        value = 1.0e-7f;
        // Non-ASCII bytes and quotes make the writer and the parser agree on encoding and
        // escaping.
        text = "h\xC3\xA9llo \"quoted\"";
        file = "img/a.png";
        clipCount = 2;
        clips[1].File = "video/clip.bpg";
        clips[1].StartFrame = 12;
        clips[1].Enabled = false;
        mode = 2;
        rgb = {0.1f, 0.2f, 0.3f};
        rgba = {0.4f, 0.5f, 0.6f, 0.7f};
        scaled = {0.8f, 0.9f, 1.0f, 7.5f};
        ivec2 = {-1, 2};
        ivec3 = {3, -4, 5};
        // 2147483647 is the largest int32, so a loader with a narrower limit would fail here.
        ivec4 = {6, 7, -8, 2147483647};
        vec2 = {1.5f, -2.5f};
        vec3 = {3.25f, 4.0f, -1.0e30f};
        vec4 = {0.1f, 0.2f, 0.3f, 0.4f};
        scale2 = {0.5f, 1.5f};
        scale3 = {1.25f, 1.75f, 0.01f};
        transform2d.position = {10.0f, -20.0f};
        transform2d.rotation = 45.0f;
        transform3d.rotation = {10.0f, 20.0f, 30.0f};
        transform3d.pivot = {1.0f, 2.0f, 3.0f};
        // Gives the six floats different values, 0.5 to 3.0, so that swapped elements would show
        // up.
        for (int i = 0; i < 6; ++i) orbit[i] = 0.5f * static_cast<float>(i + 1);
        texture.params.fileName = "img/tex.png";
        texture.params.referenceName = "Buffer#Depth";
        texture.params.filter = 5;
        texture.params.wrapU = 0;
        texture.uv = {0.0f, 0.0f, 2.0f, 2.0f};
        clip.File = "video/b.bpg";
        clip.StartFrame = 3;
        rgba2 = {2.0f, 3.0f, 4.0f, 5.0f};
        entry.Name = "entry";
        entry.Highlight = true;
        entry.Speed = 0.75f;
        weight = 0.33f;
    }

    // The tests for ignored values compare against these defaults. Changing one means changing
    // those expectations too.
    bool flag = false;
    float flagStrength = 1.0f;
    int32_t integer = 0;
    int32_t frames = 0;
    float value = 0.0f;
    std::string text;
    std::string file;
    FxButtonAction action = &fxBase::RequestReInit;
    // The array length sets the upper limit of clipCount: a loaded "Clips.size" of 99 becomes 3.
    VideoClip clips[3];
    int32_t clipCount = 0;
    int32_t mode = 0;
    glm::vec3 rgb{0.0f};
    glm::vec4 rgba{0.0f};
    glm::vec4 scaled{0.0f};
    glm::ivec2 ivec2{0};
    glm::ivec3 ivec3{0};
    glm::ivec4 ivec4{0};
    glm::vec2 vec2{0.0f};
    glm::vec3 vec3{0.0f};
    glm::vec4 vec4{0.0f};
    glm::vec2 scale2{1.0f};
    glm::vec3 scale3{1.0f};
    rvTransform2D transform2d;
    rvTransform3D transform3d;
    float orbit[6] = {};
    Texture texture;
    Texture* textureRef = nullptr;
    VideoClip clip;
    glm::vec4 rgba2{0.0f};
    NamedEntry entry;
    float weight = 0.0f;
};

// A class with the per-instance flag below a shared record. Its shared
// parent's "!Source" value makes the instance generate "Generated/Value" in
// its private record, the way a shader effect's source declares uniforms.
class fxSourceBase : public FxClass<fxSourceBase, fxBase> {
public:
    static constexpr const char* kClassName = "fxSourceBase";
    using FxClass::FxClass;
    static void DeclareOwnAttributes(FxClassInfo& info, const fxSourceBase& s) {
        info.AddAttribute(Type::File, "!Source", s, &fxSourceBase::source);
        info.AddAttribute(Type::Float, "Level", s, &fxSourceBase::level);
    }
    std::string source;
    float level = 1.0f;
};

class fxGenerated : public FxClass<fxGenerated, fxSourceBase> {
public:
    static constexpr const char* kClassName = "fxGenerated";
    using FxClass::FxClass;
    // With this flag each instance owns its record, so an attribute added to one instance does not
    // appear in another.
    static void DeclareRecord(FxClassInfo& info) { info.perInstanceAttributes = true; }
    static void DeclareOwnAttributes(FxClassInfo& info, const fxGenerated& s) {
        info.AddAttribute(Type::Float, "Gain", s, &fxGenerated::gain);
    }
    void OnLoadPhase(int phase) override { log.push_back("phase " + std::to_string(phase)); }
    // Runs while "Properties" is still being applied, which is early enough for
    // "PropertiesDynamic" and the drivers to find the new attribute. The lookup keeps a second
    // change of "!Source" from adding the same attribute twice.
    void OnAttributeChanged(FxAttribute& node) override {
        log.push_back("changed " + node.fullName);
        if (node.fullName == "!Source" && !classInfo->FindAttribute("Generated/Value"))
            classInfo->AddAttribute(Type::Float, "Generated/Value", FieldOffset(this, &generated));
    }
    float gain = 1.0f;
    float generated = 0.0f;
    CallLog log;
};

// Renames the attribute names of older files.
class fxRenaming : public fxEveryType {
public:
    using fxEveryType::fxEveryType;
    // Edits the name in place before the lookup, so the rest of the load sees only the current
    // name.
    void RenameLegacyAttribute(std::string& name) override {
        if (name == "OldInt") name = "Int";
    }
    // Records the name of the node found, not the key in the file, which is how a test can tell
    // that a rename took effect.
    void OnAttributeChanged(FxAttribute& node) override { changed.push_back(node.fullName); }
    CallLog changed;
};

// A driver that never writes (as a key-frame driver without keys).
class SilentDriver : public NoneDriver {
public:
    using NoneDriver::NoneDriver;
    // Saving asks this to decide whether a driven leaf may be left out. With false, the stored
    // value is the only one there is and has to be written.
    bool ProducesValue() const override { return false; }
};

// Creates the effect through its record's factory, as opposed to calling the constructor. The
// factory returns a base pointer, so ownership is released and taken over at once under the
// derived type. The cast holds because the record belongs to Effect itself.
template <class Effect>
std::unique_ptr<Effect> Make() {
    FxClassInfo* info = Effect::DeclareAttributes();
    return std::unique_ptr<Effect>(static_cast<Effect*>(info->factory(info).release()));
}

template <class Effect>
void RegisterOnce() {
    // The static is initialized once per Effect type, so several tests in one process can ask for
    // the same class and Add still runs a single time. The comma expression only gives the call a
    // value to store.
    static const bool added = (FxRegistry::GetInstance().Add(Effect::DeclareAttributes()), true);
    (void)added;
}

std::string Write(const Json::Value& value) { return Json::writeString(Json::StreamWriterBuilder(), value); }

Json::Value SaveOf(const fxBase& effect) {
    Json::Value json;
    EXPECT_TRUE(effect.SaveJson(json));
    return json;
}

// Saved, written as text, read back and made into a new effect, as a sequence file would.
std::unique_ptr<fxBase> ThroughText(const fxBase& effect) {
    // The class must be in the registry before this runs, since the new effect is created from the
    // "Class" name in the text.
    std::unique_ptr<fxBase> loaded =
        FxRegistry::GetInstance().CreateFromJson(ParseOrFail(Write(SaveOf(effect))), nullptr);
    EXPECT_NE(loaded, nullptr);
    return loaded;
}

// Builds the driver by type number, as loading does, and hands its ownership to the effect.
// ASSERT_NE needs a function returning void, and on failure it leaves only this helper, not the
// calling test.
void AddDriver(fxBase& effect, int32_t type, const std::string& attribute) {
    FxAttribute* node = effect.classInfo->FindAttribute(attribute);
    std::unique_ptr<NoneDriver> driver = fxBase::CreateDriver(&effect, type, node);
    ASSERT_NE(driver, nullptr);
    effect.AddDriver(std::move(driver));
}

} // namespace

TEST(fxBaseJson, LoadsPropertiesThenPropertiesDynamicThenDrivers) {
    auto effect = Make<fxGenerated>();
    // "Level" stands before "!Source" in the text on purpose: the expected order comes from the
    // sorted keys of the JSON object. In the same way "Gain" precedes "Generated/Value".
    effect->Load(ParseOrFail(R"({
            "Level": 2, "!Source": "shaders\\a.glsl",
            "_apAttribDrivers": [{"_eType": 2, "_attribName": "Generated/Value"}]})"),
                 ParseOrFail(R"({"Generated/Value": 3.5, "Gain": 0.5})"));
    // "!" sorts before letters; "Generated/Value" exists only once "!Source" was applied.
    const CallLog expected = {"phase 0",        "changed !Source", "changed Level",
                          "phase 1",        "changed Gain",    "changed Generated/Value",
                          "phase 2",        "phase 3",         "phase 4"};
    // The phases frame the steps: 0 comes before the shared attributes, 1 before the per-instance
    // ones and 2 after them. The list of drivers is no attribute and causes no change notice.
    EXPECT_EQ(effect->log, expected);
    EXPECT_EQ(effect->source, "shaders/a.glsl"); // a data path
    EXPECT_EQ(effect->level, 2.0f);
    EXPECT_EQ(effect->gain, 0.5f);
    EXPECT_EQ(effect->generated, 3.5f);
    ASSERT_EQ(effect->drivers.size(), 1u);
    // The driver points at the node that was created during this same load, which works only if
    // drivers are bound last.
    EXPECT_EQ(effect->drivers[0]->attribute, effect->classInfo->FindAttribute("Generated/Value"));
}

TEST(fxBaseJson, RenamesLegacyNamesBeforeLookingThemUp) {
    // fxRenaming declares no attributes, so it is constructed directly on the record of its parent
    // class.
    fxRenaming effect(fxEveryType::DeclareAttributes());
    effect.LoadAttributes(ParseOrFail(R"({"OldInt": 17, "NoSuchAttribute": 1})"));
    EXPECT_EQ(effect.integer, 17);
    // One entry shows two things: the notice carries the new name, and the unknown key produced
    // none.
    EXPECT_EQ(effect.changed, CallLog{"Int"});
}

TEST(fxBaseJson, AValueOfTheWrongKindIsIgnoredWithoutAChangeNotice) {
    // Strings are not parsed as numbers, and numbers that do not fit are refused, not clamped:
    // 1e12 and -3e10 exceed int32, and 1e39 exceeds the largest float, about 3.4e38.
    for (const char* text : {
             R"({"Int": "12"})", R"({"Int": 1e12})", R"({"Int": null})", R"({"Int": [1]})", R"({"Int": {"a": 1}})",
             R"({"Float": 1e39})", R"({"Float": "1.5"})", R"({"Flag": "yes"})", R"({"Text/String": 5})",
             R"({"Text/File": false})", R"({"Vec3.x": [1, 2, 3]})", R"({"Enum": -3e10})", R"({"Frames": "600"})",
         }) {
        SCOPED_TRACE(text);
        fxRenaming effect(fxEveryType::DeclareAttributes());
        effect.LoadAttributes(ParseOrFail(text));
        EXPECT_TRUE(effect.changed.empty());
        EXPECT_EQ(effect.integer, 0);
        EXPECT_EQ(effect.value, 0.0f);
        EXPECT_FALSE(effect.flag);
        EXPECT_EQ(effect.text, "");
        EXPECT_EQ(effect.vec3, glm::vec3(0.0f));
        EXPECT_EQ(effect.mode, 0);
        EXPECT_EQ(effect.frames, 0);
    }
}

TEST(fxBaseJson, NumbersConvertIntoTheLeafsTypeAndCompositesOnlyNotify) {
    fxRenaming effect(fxEveryType::DeclareAttributes());
    effect.LoadAttributes(ParseOrFail(R"({"Int": 2.9, "Flag": 1, "Float": true, "Vec3": [9, 9, 9], "Button": 1,
                                    "Transform3D.Pos": 4, "Separator": 0, "Meshes/": 1})"));
    // Loading cuts off the fraction, so 2.9 becomes 2. A driver writing 2.9 would round it to 3
    // instead.
    EXPECT_EQ(effect.integer, 2);
    EXPECT_TRUE(effect.flag);
    EXPECT_EQ(effect.value, 1.0f);
    EXPECT_EQ(effect.vec3, glm::vec3(0.0f));
    EXPECT_EQ(effect.action, &fxBase::RequestReInit);
    EXPECT_EQ(effect.transform3d.position, glm::vec3(0.0f));
    // Eight keys give eight notices. Five of them, "Vec3", "Button", "Transform3D.Pos",
    // "Separator" and "Meshes/", store nothing and are still reported.
    EXPECT_EQ(effect.changed.size(), 8u);
}

TEST(fxBaseJson, AnArraySizeLoadsClampedToItsRange) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // The limits are 0 and the array length of 3. Unlike other numbers that are out of range, a
    // size is clamped and applied, so that it cannot point past the clips.
    for (const Case& c : std::initializer_list<Case>{{R"({"Clips.size": 2})", 2},
                                                      {R"({"Clips.size": 99})", 3},
                                                      {R"({"Clips.size": -5})", 0},
                                                      {R"({"Clips.size": 2147483647})", 3}}) {
        SCOPED_TRACE(c.text);
        auto effect = Make<fxEveryType>();
        effect->LoadAttributes(ParseOrFail(c.text));
        EXPECT_EQ(effect->clipCount, c.expected);
    }
}

TEST(fxBaseJson, DriversNamingNoAttributeOrNoDriverTypeAreDropped) {
    auto effect = Make<fxEveryType>();
    // Only the first and the last entry survive. The others lack a known attribute, a usable type
    // number or the object form. The last one shows that the low byte selects the driver: 260 =
    // 256 + 4, and 4 is the noise type.
    effect->Load(ParseOrFail(R"({"_apAttribDrivers": [
            {"_eType": 2, "_attribName": "Float", "_fMax": 4},
            {"_eType": 2, "_attribName": "NoSuchAttribute"},
            {"_eType": 0, "_attribName": "Float"},
            {"_eType": 11, "_attribName": "Float"},
            {"_eType": 255, "_attribName": "Float"},
            {"_attribName": "Float"},
            {"_eType": 3},
            {"_eType": "3", "_attribName": "Float"},
            {"_eType": 3, "_attribName": 5},
            "not an object", 17, null, [],
            {"_eType": 260, "_attribName": "Vec3.y"}]})"),
                 Json::Value());
    ASSERT_EQ(effect->drivers.size(), 2u);
    EXPECT_EQ(effect->drivers[0]->runtimeType, DriverType_Sinus);
    EXPECT_EQ(effect->drivers[0]->_fMax, 4.0f);
    EXPECT_EQ(effect->drivers[0]->attribute, effect->classInfo->FindAttribute("Float"));
    EXPECT_EQ(effect->drivers[1]->runtimeType, DriverType_Noise);
    // The full number is kept beside the reduced runtime type, so the upper bits are not lost when
    // the driver is saved again.
    EXPECT_EQ(effect->drivers[1]->_eType, 260);
    EXPECT_EQ(effect->drivers[1]->attribute, effect->classInfo->FindAttribute("Vec3.y"));
}

TEST(fxBaseJson, LoadingReplacesTheDriversTheEffectHad) {
    auto effect = Make<fxEveryType>();
    AddDriver(*effect, DriverType_Triangle, "Int");
    effect->Load(ParseOrFail(R"({"_apAttribDrivers": [{"_eType": 2, "_attribName": "Float"}]})"), Json::Value());
    ASSERT_EQ(effect->drivers.size(), 1u);
    EXPECT_EQ(effect->drivers[0]->runtimeType, DriverType_Sinus);
    // Even a null "Properties" clears the drivers; the old ones do not survive a load that names
    // none.
    effect->Load(Json::Value(), Json::Value());
    EXPECT_TRUE(effect->drivers.empty());
}

TEST(fxBaseJson, LoadingDriversPastStateZeroSchedulesAReInit) {
    for (int state = 0; state <= 3; ++state) {
        SCOPED_TRACE(state);
        auto effect = Make<fxEveryType>();
        effect->SetState(state);
        effect->LoadDrivers(ParseOrFail(R"({"_apAttribDrivers": []})"));
        // At state 0 no re-init is requested. From state 1 on it is, even though the list of
        // drivers here is empty.
        EXPECT_EQ(effect->ReInit, state >= 1);
    }
}

TEST(fxBaseJson, ADrivenLeafIsLeftOutOnlyWhenItsDriverProducesAValue) {
    auto effect = Make<fxEveryType>();
    AddDriver(*effect, DriverType_Sinus, "Float");
    effect->AddDriver(std::make_unique<SilentDriver>(effect.get(), effect->classInfo->FindAttribute("Int")));
    // The first driver of a leaf decides.
    effect->AddDriver(std::make_unique<SilentDriver>(effect.get(), effect->classInfo->FindAttribute("Frames")));
    // The silent driver was added to "Frames" first, so this second one, which does produce a
    // value, must not cause the leaf to be skipped.
    AddDriver(*effect, DriverType_Sinus, "Frames");
    // Drivers of a composite leave its leaves to be written.
    AddDriver(*effect, DriverType_Sinus, "Vec2");

    const Json::Value json = SaveOf(*effect);
    const Json::Value& properties = json["Properties"];
    EXPECT_FALSE(properties.isMember("Float"));
    EXPECT_TRUE(properties.isMember("Int"));
    EXPECT_TRUE(properties.isMember("Frames"));
    EXPECT_TRUE(properties.isMember("Vec2.x"));
    ASSERT_TRUE(properties["_apAttribDrivers"].isArray());
    // Leaving out a leaf concerns its value only. All five drivers are saved, in the order they
    // were added, including the silent ones.
    ASSERT_EQ(properties["_apAttribDrivers"].size(), 5u);
    EXPECT_EQ(properties["_apAttribDrivers"][0]["_attribName"].asString(), "Float");
    EXPECT_EQ(properties["_apAttribDrivers"][0]["_eType"].asInt(), 2);
}

TEST(fxBaseJson, WritesLeavesUnderTheirFullNamesAndABoolWithChildrenItsOwnKeyToo) {
    auto effect = Make<fxEveryType>();
    const Json::Value properties = SaveOf(*effect)["Properties"];
    // Names here are full paths, and vector parts are separate leaves, so a composite such as
    // "Viewport/RectIn" appears only through its x, y, z and w.
    for (const char* key : {"Name", "FadeIn", "FadeOut", "Enabled", "Viewport/FxIn", "Viewport/RectIn.x",
                            "Viewport/RectIn.y", "Viewport/RectIn.z", "Viewport/RectIn.w", "Viewport/Debug",
                            "Flag", "Flag.Strength", "Clips.size", "Clips[2].StartFrame", "Transform3D.Pos.x",
                            "Transform3D.Scale.z", "Transform2D.Rot", "Orbit.Pan.y", "Texture.TexFile",
                            "Texture.TexRef", "Texture.TexFilter", "Texture.TexWrapV", "Texture.Uv.w", "Texture.Mat.x",
                            "Clip.Enabled", "Entry.Name", "Entry.b", "Meshes/Weight", "Text/File"})
        EXPECT_TRUE(properties.isMember(key)) << key;
    // Nodes without a value of their own, and composites, write nothing.
    for (const char* key : {"ReInit", "Viewport/RectIn", "Separator", "Button", "Clips", "Clips[0]", "Vec3",
                            "Transform3D", "Transform3D.Pos", "Texture", "TextureRef", "Meshes/"})
        EXPECT_FALSE(properties.isMember(key)) << key;
    EXPECT_TRUE(properties["Flag"].isBool());
    EXPECT_TRUE(properties["FadeIn"].isInt());
    EXPECT_TRUE(properties["Viewport/ScaleIn"].isDouble());
    EXPECT_TRUE(properties["Text/File"].isString());
}

TEST(fxBaseJson, SharedRecordsSaveIntoPropertiesAndPrivateCopiesIntoPropertiesDynamic) {
    auto shared = Make<fxEveryType>();
    const Json::Value sharedJson = SaveOf(*shared);
    EXPECT_EQ(sharedJson["Class"].asString(), "fxEveryType");
    EXPECT_TRUE(sharedJson["PropertiesDynamic"].isNull());
    // The key must be there even when its value is null; isNull alone would also hold for a
    // missing key.
    EXPECT_TRUE(sharedJson.isMember("PropertiesDynamic"));

    auto instance = Make<fxGenerated>();
    const Json::Value instanceJson = SaveOf(*instance);
    const Json::Value& properties = instanceJson["Properties"];
    const Json::Value& dynamic = instanceJson["PropertiesDynamic"];
    EXPECT_TRUE(properties.isMember("Name"));
    EXPECT_TRUE(properties.isMember("!Source"));
    // Where an attribute goes depends on the record that declares it. "Gain" belongs to the
    // per-instance class, while "Name" and "!Source" come from shared parents.
    EXPECT_FALSE(properties.isMember("Gain"));
    ASSERT_TRUE(dynamic.isObject());
    EXPECT_TRUE(dynamic.isMember("Gain"));
    EXPECT_FALSE(dynamic.isMember("Name"));
}

TEST(fxBaseJson, ANullPropertiesDynamicAppliesNothing) {
    auto effect = Make<fxGenerated>();
    effect->Load(ParseOrFail(R"({"Level": 3})"), Json::Value());
    // Without per-instance values, phase 1 is followed directly by phase 2, and no phase is
    // skipped.
    const CallLog expected = {"phase 0", "changed Level", "phase 1", "phase 2", "phase 3", "phase 4"};
    EXPECT_EQ(effect->log, expected);
}

TEST(fxBaseJson, SaveLoadSaveIsAFixpointForEveryAttributeType) {
    RegisterOnce<fxEveryType>();
    auto effect = Make<fxEveryType>();
    effect->FillEveryField();
    AddDriver(*effect, DriverType_Sinus, "Transform3D.Rot.y");
    AddDriver(*effect, DriverType_Noise, "Int");
    AddDriver(*effect, DriverType_Triangle, "Enum");
    // Changes a field that only the derived driver has, so the round trip covers more than the
    // base keys. The cast relies on the sinus driver having been added first.
    static_cast<SinusDriver&>(*effect->drivers[0])._Period[2] = 0.25f;

    const std::string first = Write(SaveOf(*effect));
    std::unique_ptr<fxBase> loaded = ThroughText(*effect);
    ASSERT_NE(loaded, nullptr);
    // Comparing whole texts covers the driver settings as well as the attributes.
    EXPECT_EQ(Write(SaveOf(*loaded)), first);

    const auto& copy = static_cast<const fxEveryType&>(*loaded);
    // Equal texts alone would not reveal a field that is never saved, since it would be missing
    // from both. These checks compare the loaded fields with the source directly.
    EXPECT_EQ(copy.text, effect->text);
    EXPECT_EQ(copy.value, effect->value);
    EXPECT_EQ(copy.vec3, effect->vec3);
    EXPECT_EQ(copy.ivec4, effect->ivec4);
    EXPECT_EQ(copy.clips[1].File, "video/clip.bpg");
    EXPECT_EQ(copy.texture.params.referenceName, "Buffer#Depth");
    EXPECT_EQ(copy.weight, 0.33f);
    EXPECT_EQ(copy.drivers.size(), 3u);
}

TEST(fxBaseJson, SaveLoadSaveIsAFixpointForAPerInstanceClass) {
    RegisterOnce<fxGenerated>();
    auto effect = Make<fxGenerated>();
    // Applying "!Source" creates "Generated/Value" in this instance's record. Without this step
    // the field set below would have no attribute and would not be saved.
    effect->LoadAttributes(ParseOrFail(R"({"!Source": "shaders/b.glsl", "Level": 0.5})"));
    effect->gain = 0.25f;
    effect->generated = -7.0f;
    AddDriver(*effect, DriverType_Triangle, "Gain");

    const Json::Value first = SaveOf(*effect);
    EXPECT_EQ(first["PropertiesDynamic"]["Generated/Value"].asFloat(), -7.0f);
    std::unique_ptr<fxBase> loaded = ThroughText(*effect);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded->classInfo, effect->classInfo); // each instance its own records
    EXPECT_EQ(Write(SaveOf(*loaded)), Write(first));
    // The new instance starts without the generated attribute, so the value can return only if
    // "!Source" is applied before "PropertiesDynamic".
    EXPECT_EQ(static_cast<fxGenerated&>(*loaded).generated, -7.0f);
}

TEST(fxBaseJson, NonFiniteFloatsSaveAsValuesThatReadBack) {
    RegisterOnce<fxEveryType>();
    auto effect = Make<fxEveryType>();
    effect->vec3 = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()};
    const Json::Value json = SaveOf(*effect);
    // The limit is widened to double because the JSON number is read as a double. Infinity keeps
    // its sign, as the next line shows.
    EXPECT_EQ(json["Properties"]["Vec3.x"].asDouble(), static_cast<double>(FLT_MAX));
    EXPECT_EQ(json["Properties"]["Vec3.y"].asDouble(), -static_cast<double>(FLT_MAX));
    EXPECT_TRUE(json["Properties"]["Vec3.z"].isNull());

    // The written text parses, and a null loads as "absent": the value stays as it was.
    std::unique_ptr<fxBase> loaded = ThroughText(*effect);
    ASSERT_NE(loaded, nullptr);
    const auto& copy = static_cast<const fxEveryType&>(*loaded);
    EXPECT_EQ(copy.vec3.x, FLT_MAX);
    EXPECT_EQ(copy.vec3.y, -FLT_MAX);
    EXPECT_EQ(copy.vec3.z, 0.0f);
}

TEST(fxBaseJson, MalformedEffectJsonNeverThrowsOut) {
    RegisterOnce<fxEveryType>();
    // The cases put wrong kinds at different depths: the property objects, the list of drivers,
    // its entries and their fields. Others use numbers just outside int32, such as -2147483649 and
    // 2147483648. In each case an effect must still be created, with the bad parts ignored.
    for (const char* text : {
             R"({"Class": "fxEveryType", "Properties": [1, 2], "PropertiesDynamic": "x"})",
             R"({"Class": "fxEveryType", "Properties": 5, "PropertiesDynamic": [{}]})",
             R"({"Class": "fxEveryType", "Properties": {"_apAttribDrivers": {"_eType": 2}}})",
             R"({"Class": "fxEveryType", "Properties": {"_apAttribDrivers": "drivers"}})",
             R"({"Class": "fxEveryType", "Properties": {"_apAttribDrivers": [[{"_eType": 2}], {"_eType": {}}]}})",
             R"({"Class": "fxEveryType", "Properties": {"_apAttribDrivers": [
                 {"_eType": 2, "_attribName": "Float", "_Count": "x", "_Period": 5, "_Phase": [null, "a", {}],
                  "_AmplitudeFactor": {"0": 1}, "_fMin": [], "_fMax": null}]}})",
             R"({"Class": "fxEveryType", "Properties": {"_apAttribDrivers": [
                 {"_eType": 4, "_attribName": "Clips.size", "_nOctaves": 2147483647, "_fPeriod": 0}]}})",
             R"({"Class": "fxEveryType", "Properties": {"Clips.size": 1e300, "Clips[9].File": "x",
                 "Viewport/RectIn": {"x": 1}, "Texture": "img/a.png", "Texture.Uv": [1, 2, 3, 4],
                 "Name": {"nested": {"deeper": [1, 2]}}, "": 1, "\u0000": 2, "Meshes/Weight": -1e300}})",
             R"({"Class": "fxEveryType", "Properties": {"Float": 1e-400, "Int": -2147483649, "Frames": 2147483648}})",
         }) {
        SCOPED_TRACE(text);
        const Json::Value json = ParseOrFail(text);
        std::unique_ptr<fxBase> effect;
        EXPECT_NO_THROW(effect = FxRegistry::GetInstance().CreateFromJson(json, nullptr));
        ASSERT_NE(effect, nullptr);
        // The cast is valid because every case names "fxEveryType" as its class.
        auto& fx = static_cast<fxEveryType&>(*effect);
        // "Clips.size" is given as 1e300 in one case and has a driver in another, yet the count
        // must stay within the three clips.
        EXPECT_GE(fx.clipCount, 0);
        EXPECT_LE(fx.clipCount, 3);
        // Loading without an exception is not enough: the effect must also go through its states
        // and be saved again with whatever it took from the text.
        EXPECT_NO_THROW(effect->SetState(3));
        EXPECT_NO_THROW(SaveOf(*effect));
    }
}

TEST(fxBaseJson, SavingIntoAValueOfAnotherKindReplacesIt) {
    auto effect = Make<fxEveryType>();
    // SaveJson must replace the array before it sets a key, because JsonCpp does not accept string
    // keys on an array.
    Json::Value json(Json::arrayValue);
    EXPECT_TRUE(effect->SaveJson(json));
    EXPECT_EQ(json["Class"].asString(), "fxEveryType");
    Json::Value properties(5);
    Json::Value dynamic("text");
    effect->Save(properties, dynamic);
    EXPECT_TRUE(properties.isObject());
    // This class has a shared record and thus no per-instance values, so the old text must give
    // way to null instead of remaining in the output.
    EXPECT_TRUE(dynamic.isNull());
}
