/*
 * Checks that programs with the same stage text share one compiled GL shader object, counted by
 * its users. The tests build programs through Init or Compile, take the object name from a stage
 * and look it up in the registry's list for that stage. That registry is shared by all programs,
 * so counts are exact only for texts no other test uses, and are compared with an earlier reading
 * otherwise. The last test calls the compile function directly to see what a failure leaves
 * behind.
 */
#include "nimbar/render/shader/ShaderObjectCache.h"

#include "nimbar/render/shader/ShaderRegistry.h"
#include "nimbar/render/shader/shShader2D.h"

#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "nimbar/core/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The registry keeps ownership of the entry, so the pointer is good only until a rebuild or
// release drops it. Null means that no entry of this stage holds the object.
const ShaderObjectEntry* FindEntry(int stage, uint32_t object) {
    for (const auto& entry : shShader::GetRegistry().objectLists[size_t(stage)])
        if (entry->object == object) return entry.get();
    return nullptr;
}

// Reports 0 for an object without an entry, so callers needn't tell a missing entry from an unused
// one.
int UseCount(int stage, uint32_t object) {
    const ShaderObjectEntry* entry = FindEntry(stage, object);
    return entry ? entry->useCount : 0;
}

// Each test's own fragment texts, so that counts start from nothing. The copy
// holds the same text as "red_a.fs" under another path.
constexpr const char* kRedA = "shader/test/cache/red_a.fs";
constexpr const char* kRedACopy = "shader/test/cache/red_a_copy.fs";
constexpr const char* kRedB = "shader/test/cache/red_b.fs";

std::string ReadTestText(const char* path) {
    std::string text;
    EXPECT_TRUE(FileSystem::Get().ReadFileToString(path, text)) << path;
    return text;
}

} // namespace

TEST(ShaderCache, IdenticalStageTextsCompileOnce) {
    shShader2D first, second;
    LoadTestStage(first, SHADER_ID_Fragment, kRedA);
    LoadTestStage(second, SHADER_ID_Fragment, kRedACopy); // equal text, another path
    // The precondition of the test: if the two files ever differ, separate objects would be
    // correct and the checks below would mean nothing.
    ASSERT_STREQ(second.GetStage(SHADER_ID_Fragment).source, first.GetStage(SHADER_ID_Fragment).source);
    first.Init();
    const uint32_t vertex = first.GetStage(SHADER_ID_Vertex).object;
    // Read between the two Init calls, since programs of other tests may already use the default
    // vertex stage. Only the increase by one belongs to second.
    const int vertexUses = UseCount(SHADER_ID_Vertex, vertex);
    second.Init();

    const uint32_t fragment = first.GetStage(SHADER_ID_Fragment).object;
    ASSERT_NE(fragment, 0u);
    EXPECT_EQ(second.GetStage(SHADER_ID_Fragment).object, fragment);
    EXPECT_EQ(UseCount(SHADER_ID_Fragment, fragment), 2);
    EXPECT_EQ(second.GetStage(SHADER_ID_Vertex).object, vertex) << "the 2D vertex stage is shared";
    EXPECT_EQ(UseCount(SHADER_ID_Vertex, vertex), vertexUses + 1);

    // Rebuilding one gives its use back and takes it again.
    EXPECT_TRUE(second.Compile());
    EXPECT_EQ(second.GetStage(SHADER_ID_Fragment).object, fragment);
    EXPECT_EQ(UseCount(SHADER_ID_Fragment, fragment), 2);
}

TEST(ShaderCache, ChangedTextGivesTheOldEntryBack) {
    shShader2D keeper, changer;
    LoadTestStage(keeper, SHADER_ID_Fragment, kRedB);
    LoadTestStage(changer, SHADER_ID_Fragment, kRedB);
    keeper.Init();
    changer.Init();
    const uint32_t old = changer.GetStage(SHADER_ID_Fragment).object;
    ASSERT_EQ(UseCount(SHADER_ID_Fragment, old), 2);

    // The stage's text changed at run time: one more newline.
    const std::string trailingNewline = ReadTestText(kRedB) + "\n";
    // The path stays the same and only the text differs, so the new object shows that entries are
    // told apart by text.
    changer.SetStageSource(SHADER_ID_Fragment, trailingNewline.c_str(), kRedB);
    EXPECT_TRUE(changer.Compile());
    const uint32_t changed = changer.GetStage(SHADER_ID_Fragment).object;
    EXPECT_NE(changed, old) << "one more newline is another text";
    // The old entry goes from 2 uses to 1 as changer leaves it. When keeper follows below it
    // reaches 0 and is removed, and the new entry rises from 1 to 2.
    EXPECT_EQ(UseCount(SHADER_ID_Fragment, old), 1);
    EXPECT_EQ(UseCount(SHADER_ID_Fragment, changed), 1);

    keeper.SetStageSource(SHADER_ID_Fragment, trailingNewline.c_str(), kRedB);
    EXPECT_TRUE(keeper.Compile());
    EXPECT_EQ(FindEntry(SHADER_ID_Fragment, old), nullptr) << "the last use gone, the entry goes";
    // GL only marks a deleted shader while a program still has it attached, and glIsShader stays
    // true until then. This therefore also requires that no program keeps it attached.
    EXPECT_FALSE(glIsShader(old)) << "and so does its GL object";
    EXPECT_EQ(UseCount(SHADER_ID_Fragment, changed), 2);
}

TEST(ShaderCache, AFailedCompileLeavesTheListUnchanged) {
    ShaderRegistry& registry = shShader::GetRegistry();
    const size_t before = registry.objectLists[SHADER_ID_Fragment].size();
    // A value that is neither 0 nor a result, so the test can tell an output set to 0 from one
    // left untouched.
    uint32_t object = 77;
    std::string log;
    GlErrorsExpected compileErrors; // Mesa also reports compile errors as debug messages
    EXPECT_FALSE(CompileShaderObject(registry, object, SHADER_ID_Fragment,
                                     ReadTestText("shader/test/cache/undeclared.glsl"), log));
    EXPECT_EQ(object, 0u);
    EXPECT_NE(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(registry.objectLists[SHADER_ID_Fragment].size(), before);

    object = 77;
    // The text itself is not the broken one used above; the stage index 6 is what gets refused,
    // before the output is written.
    EXPECT_FALSE(CompileShaderObject(registry, object, 6, ReadTestText("shader/test/cache/empty_main.glsl"), log));
    EXPECT_EQ(object, 77u) << "a stage outside 0..5 changes nothing";
}
