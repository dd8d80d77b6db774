#include "nimbar/render/shader/ShaderAssembler.h"

#include "render/shader/ShaderOwnerEffect.h"
#include "render/shader/ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// Assembles the effect's fragment stage from `lines` (no GL), as a rebuild
// after the file was edited does; the assembled text.
std::string Assemble(fxShaderOwned& effect, const std::string& lines) {
    effect.SetFragment(EngineStage(lines));
    EXPECT_TRUE(effect.program.AssembleStage(SHADER_ID_Fragment)) << shShader::GetErrorText();
    return shShader::GetAssemblyBuffer();
}

struct ConstCase {
    const char* constant; // the declaration with its CONST annotation
    const char* plain;    // the same declaration without it
    const char* line;     // the constant line the header holds for it
    const char* declared; // the declaration as the header's constant line replaces it
};

const ConstCase kConstCases[] = {
    {"uniform int iCount; // CONST, 3", "uniform int iCount; // 3", "const int iCount = 3;\n", "uniform int iCount;"},
    {"uniform float fScale; // DEFINE, 0.5", "uniform float fScale; // 0.5", "const float fScale = 0.500000;\n",
     "uniform float fScale;"},
    {"uniform bool bFog; // CONST, 1", "uniform bool bFog; // 1", "const bool bFog = true;\n", "uniform bool bFog;"},
};

// The header holds the constant's line and the body its declaration
// commented out, or the body holds the declaration and no line stands for it.
void ExpectConstant(const std::string& text, const ConstCase& c, bool constant) {
    const std::string commented = "//" + std::string(c.declared).substr(2);
    EXPECT_EQ(CountOf(text, c.line), constant ? 1 : 0) << text;
    EXPECT_EQ(CountOf(text, commented), constant ? 1 : 0) << text;
    EXPECT_EQ(CountOf(text, c.declared), constant ? 0 : 1) << text;
}

} // namespace

TEST(ShaderAssembler, ARebuildWithoutTheConstAnnotationDeclaresTheUniformAgainAndDropsItsLine) {
    for (const ConstCase& c : kConstCases) {
        SCOPED_TRACE(c.constant);
        fxShaderOwned effect;
        ExpectConstant(Assemble(effect, c.constant), c, true);
        ExpectConstant(Assemble(effect, c.plain), c, false);
        EXPECT_TRUE(effect.program.GetConstLines().empty());
        EXPECT_EQ(effect.program.GetUniforms().at(0).constLineIndex, 0);
        // And back: the kept value becomes the line again.
        ExpectConstant(Assemble(effect, c.constant), c, true);
        ASSERT_EQ(effect.program.GetConstLines().size(), 1u);
        EXPECT_EQ(effect.program.GetConstLines()[0].text, c.line);
    }
}

TEST(ShaderAssembler, ARebuildWithTheConstAnnotationAddedReplacesTheDeclarationByItsLine) {
    for (const ConstCase& c : kConstCases) {
        SCOPED_TRACE(c.plain);
        fxShaderOwned effect;
        ExpectConstant(Assemble(effect, c.plain), c, false);
        EXPECT_TRUE(effect.program.GetConstLines().empty());
        ExpectConstant(Assemble(effect, c.constant), c, true);
        ExpectConstant(Assemble(effect, c.plain), c, false);
    }
}

TEST(ShaderAssembler, AConstantWhoseDeclarationWasDeletedLeavesNoLine) {
    fxShaderOwned effect;
    Assemble(effect, "uniform int iCount; // CONST, 3\nuniform float fScale; // CONST, 0.5");
    ASSERT_EQ(effect.program.GetConstLines().size(), 2u);
    const std::string text = Assemble(effect, "uniform float fScale; // CONST, 0.25");
    EXPECT_EQ(CountOf(text, "iCount"), 0) << text;
    ASSERT_EQ(effect.program.GetConstLines().size(), 1u);
    EXPECT_EQ(effect.program.GetConstLines()[0].name, "fScale");
    EXPECT_EQ(CountOf(text, "const float fScale = 0.500000;\n"), 1) << "a uniform keeps the value it has";

    // The remaining constant still finds its moved line: an edit rewrites it, adding none.
    const int scale = effect.program.FindUniform("fScale");
    const float value = 2.0f;
    effect.program.SetUniformByIndex(scale, &value, 1);
    effect.program.UpdateConstants();
    ASSERT_EQ(effect.program.GetConstLines().size(), 1u);
    EXPECT_EQ(effect.program.GetConstLines()[0].text, "const float fScale = 2.000000;\n");
    EXPECT_EQ(effect.program.GetUniforms()[size_t(scale)].constLineIndex, 1);
}

TEST(ShaderAssembler, ConstantsSetByTheProgramSurviveARebuildThatDropsAnAnnotatedOne) {
    fxShaderOwned effect;
    effect.program.SetConstInt("LEVEL", 2);
    Assemble(effect, "uniform int iCount; // CONST, 3");
    const std::string text = Assemble(effect, "uniform int iCount;");
    EXPECT_EQ(CountOf(text, "const int LEVEL = 2;\n"), 1) << text;
    EXPECT_EQ(CountOf(text, "const int iCount"), 0) << text;
}

// Stages share the constant lines: a line stays while any stage's text
// declares its uniform a constant.
TEST(ShaderAssembler, AConstantDeclaredByTwoStagesKeepsItsLineUntilNeitherDoes) {
    fxShaderOwned effect;
    std::string vertex;
    auto assembleBoth = [&](const std::string& vertexLines, const std::string& fragmentLines) {
        vertex = EngineStage(vertexLines);
        effect.program.SetStageSource(SHADER_ID_Vertex, vertex.c_str(), "owned.vs");
        EXPECT_TRUE(effect.program.AssembleStage(SHADER_ID_Vertex)) << shShader::GetErrorText();
        Assemble(effect, fragmentLines);
        return effect.program.GetConstLines().size();
    };
    EXPECT_EQ(assembleBoth("uniform int n; // CONST, 3", "uniform int n; // CONST, 3"), 1u);
    EXPECT_EQ(assembleBoth("uniform int n; // CONST, 3", ""), 1u) << "the vertex stage still declares it";
    EXPECT_EQ(assembleBoth("", "uniform int n; // CONST, 3"), 1u) << "now the fragment stage does";
    EXPECT_EQ(assembleBoth("", "uniform int n;"), 0u);
    EXPECT_EQ(assembleBoth("uniform int n; // CONST, 3", ""), 1u);
    EXPECT_EQ(assembleBoth("", ""), 0u);
}
