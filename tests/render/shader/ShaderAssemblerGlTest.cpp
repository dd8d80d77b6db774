#include "nimbar/render/shader/ShaderAssembler.h"

#include "render/shader/ShaderOwnerEffect.h"
#include "support/GlEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fragment stage drawing iCount quarters of red.
std::string Fragment(const std::string& declaration) {
    return "SHADER_HEADER\nout vec4 FragColor;\n" + declaration +
           "\nvoid main() { FragColor = vec4(float(iCount) * 0.25, 0.0, 0.0, 1.0); }\n";
}

// The "Compile" button after the file was edited: the new text, a forced build, one draw.
void RebuildAndDraw(fxShaderOwned& effect, const std::string& declaration) {
    effect.SetFragment(Fragment(declaration));
    EXPECT_TRUE(effect.program.Compile()) << shShader::GetErrorText();
    effect.Draw();
}

class ShaderAssemblerGl : public testing::Test {
protected:
    TestTarget target{64, 64};
};

} // namespace

TEST_F(ShaderAssemblerGl, ACompiledConstantCanBecomeAUniformAndBackAgain) {
    fxShaderOwned effect;
    RebuildAndDraw(effect, "uniform int iCount; // CONST, 3");
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 191, 0, 0, 255);

    RebuildAndDraw(effect, "uniform int iCount;");
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 191, 0, 0, 255) << "the uniform keeps its value";
    const int one = 1;
    effect.program.SetUniformByIndex(effect.program.FindUniform("iCount"), &one, 1);
    effect.Draw();
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 64, 0, 0, 255) << "now uploaded each draw";

    RebuildAndDraw(effect, "uniform int iCount; // CONST, 3");
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 64, 0, 0, 255) << "compiled in with the value it has";
}

// The vertex stage is built before the fragment stage: in the rebuild its
// header would still carry the constant line the fragment stage drops, and
// clash with a constant of the same name of its own.
TEST_F(ShaderAssemblerGl, AStageBuiltBeforeTheOneThatDropsAConstantIsBuiltWithoutItsLine) {
    fxShaderOwned effect;
    const std::string vertex = "SHADER_HEADER\nlayout(location = 0) in vec2 aPos;\nconst int iCount = 2;\n"
                               "void main() { gl_Position = vec4(aPos * float(iCount) * 0.5, 0.0, 1.0); }\n";
    effect.program.SetStageSource(SHADER_ID_Vertex, vertex.c_str(), "owned.vs");
    RebuildAndDraw(effect, "uniform int iCount; // CONST, 3");
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 191, 0, 0, 255);

    RebuildAndDraw(effect, "uniform int iCount; // 1");
    EXPECT_EQ(shShader::GetErrorText(), "");
    EXPECT_PIXEL_NEAR(target.Pixel(8, 8), 191, 0, 0, 255);
    EXPECT_EQ(effect.program.GetStage(SHADER_ID_Vertex).finalText.find("const int iCount = 3;"), std::string::npos);
    EXPECT_EQ(effect.program.GetDirtyMask(), 0) << "nothing left to build at the next Begin";
}
