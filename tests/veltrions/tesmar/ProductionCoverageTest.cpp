// Every effect class of the engine and of the production shows in the
// production: an item of its timeline or of a timeline nested in it (a nested
// sequence plays its whole file, a reference the one effect it names). Only
// the base class and the engine's test effects, which the README names, stay
// off the screen.
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/JsonRead.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "support/TestArchive.h"
#include "veltrions/tesmar/ProductionClasses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// fxBase draws nothing: every effect derives from it.
constexpr const char* kBaseClass = "fxBase";
// The engine's test effects: a wireframe cube, a spiral and a test scene.
constexpr const char* kTestEffects[] = {"fxBasicShader2d", "fxBasicShader3d", "fxBasicScene"};

class ClassesShown {
public:
    // The classes of the file's items and of the timelines they nest.
    void WalkFile(const std::string& path) {
        if (!walked.insert(path).second) return;
        const Json::Value document = Read(path);
        WalkValue(document);
    }

    std::set<std::string> classes;

private:
    Json::Value Read(const std::string& path) {
        std::string text;
        Json::Value document;
        EXPECT_TRUE(production.ReadFileToString(path, text)) << path;
        EXPECT_TRUE(JsonRead::Parse(text, document)) << path;
        return document;
    }

    void WalkValue(const Json::Value& value) {
        if (value.isArray())
            for (const Json::Value& element : value) WalkValue(element);
        if (!value.isObject()) return;
        if (value["Class"].isString()) WalkEffect(value);
        for (const std::string& key : value.getMemberNames()) WalkValue(value[key]);
    }

    void WalkEffect(const Json::Value& effect) {
        const std::string className = effect["Class"].asString();
        classes.insert(className);
        const Json::Value& properties = effect["Properties"];
        if (!properties.isObject() || !properties["Sequence File"].isString()) return;
        const std::string file = properties["Sequence File"].asString();
        if (className == "fxReference")
            AddReferenced(file, properties["Fx Name"].asString());
        else if (className == "fxSequence" || className == "fxBufferSequence")
            WalkFile(file); // a music reference's file only lends its music

    }

    // The class of the effect named `name` in `file`, which a reference copies.
    void AddReferenced(const std::string& file, const std::string& name) {
        std::string found;
        FindNamed(Read(file), name, found);
        EXPECT_FALSE(found.empty()) << "a reference names " << name << " in " << file;
        if (!found.empty()) classes.insert(found);
    }

    static void FindNamed(const Json::Value& value, const std::string& name, std::string& found) {
        if (value.isArray())
            for (const Json::Value& element : value) FindNamed(element, name, found);
        if (!value.isObject() || !found.empty()) return;
        if (value["Class"].isString() && value["Properties"].isObject() && value["Properties"]["Name"] == name)
            found = value["Class"].asString();
        for (const std::string& key : value.getMemberNames()) FindNamed(value[key], name, found);
    }

    FileSystem production{"DataTesmar", ProductionArchivePath()};
    std::set<std::string> walked;
};

std::string ReadReadme() {
    std::ifstream file(std::string(NIMBAR_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(ProductionCoverage, ShowsEveryEngineAndProductionClassButTheBaseAndTheTestEffects) {
    FxRegistry& registry = FxRegistry::GetInstance();
    tesmar::RegisterProductionClasses(registry);
    const auto& registered = registry.GetClasses();
    const size_t count = FxRegistry::kEngineClassCount + tesmar::kProductionClassCount;
    ASSERT_GE(registered.size(), count);

    ClassesShown shown;
    shown.WalkFile("seq/_DemoFull_.seq");
    std::set<std::string> exempt(std::begin(kTestEffects), std::end(kTestEffects));
    exempt.insert(kBaseClass);
    std::string missing;
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = registered[i]->className;
        if (!exempt.count(name) && !shown.classes.count(name)) missing += "\n  " + std::to_string(i) + " " + name;
    }
    EXPECT_TRUE(missing.empty()) << "classes (index, name) that no item of the production's timelines places:" << missing;
}

TEST(ProductionCoverage, LeavesOutOnlyTheTestEffectsTheReadmeNames) {
    const std::string readme = ReadReadme();
    std::istringstream lines(readme);
    std::string sentence; // the README's paragraph that names the test effects
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            if (sentence.find("test effects") != std::string::npos) break;
            sentence.clear();
        }
        sentence += line + " ";
    }
    ASSERT_NE(sentence.find("test effects"), std::string::npos) << "the README names the test effects";
    for (const char* name : kTestEffects) EXPECT_NE(sentence.find(std::string("`") + name + "`"), std::string::npos) << name;
}
