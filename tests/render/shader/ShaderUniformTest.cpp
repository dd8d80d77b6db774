/*
 * Checks how uniforms are laid out in a value buffer of 32-bit words that the caller owns, how
 * constants become lines of shader text, and how shaders enter and leave the shared registry. A
 * buffer has to be attached before a uniform is registered; registration then hands out slots one
 * after another and returns an index, or -1 with an error text. Constants set directly need no
 * buffer, while a constant uniform keeps its value in a buffer word from which its line is
 * written.
 */
#include "nimbar/render/shader/ShaderUniform.h"

#include "render/shader/ShaderTestSupport.h"
#include "nimbar/render/shader/ShaderRegistry.h"
#include "nimbar/render/shader/shShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

// Storage is components times count, but at least 4 words: one bool takes 4, six ints take 6,
// three vec2 take 6. Time and texture semantics take none, whatever the type. The last case gives
// 4 * 2^30 = 4294967296 words, which no longer fits 32 bits, so the product has to be formed in 64
// bits.
TEST(ShaderUniforms, StorageFollowsTypeCountAndSemantic) {
    struct Case {
        int type, count, semantic;
        int64_t words;
    };
    for (const Case& c : std::initializer_list<Case>{
             {UniformType_Bool, 1, UniformSemantic_None, 4},
             {UniformType_Int, 1, UniformSemantic_None, 4},
             {UniformType_Int, 6, UniformSemantic_None, 6},
             {UniformType_Float, 8, UniformSemantic_None, 8},
             {UniformType_Vec2, 1, UniformSemantic_None, 4},
             {UniformType_Vec2, 3, UniformSemantic_None, 6},
             {UniformType_Vec3, 2, UniformSemantic_Color, 6},
             {UniformType_Vec4, 3, UniformSemantic_ColorScaled, 12},
             {UniformType_Mat4, 1, UniformSemantic_None, 16},
             {UniformType_SamplerCube, 1, UniformSemantic_None, 4},
             {UniformType_Float, 1, UniformSemantic_Time, 0},
             {UniformType_Vec4, 1, UniformSemantic_Texture0 + 3, 0},
             {UniformType_Vec4, 1 << 30, UniformSemantic_None, int64_t{4} << 30}, // no overflow
         }) {
        SCOPED_TRACE(testing::Message() << c.type << " x" << c.count << " semantic " << c.semantic);
        EXPECT_EQ(UniformStorageWords(c.type, c.count, c.semantic), c.words);
    }
}

// A count above 1 turns Float into FloatArray and puts a word for the count in front of the
// values.
TEST(ShaderUniforms, AnArrayKeepsItsCountInFrontOfItsValues) {
    ValueBufferOwner owner;
    // A pattern that is neither zero nor a count makes each write visible, and shows at word 13
    // that nothing was written too far.
    owner.words.fill(0xdeadbeef);
    shShader shader;
    owner.Attach(shader);
    const int scalar = shader.RegisterUniform("fSpeed", UniformType_Float, UniformSemantic_None, 0, 1, nullptr);
    const int array = shader.RegisterUniform("x", UniformType_Float, UniformSemantic_None, 0, 8, nullptr);
    ASSERT_EQ(scalar, 0);
    ASSERT_EQ(array, 1);
    const ShaderUniform& u = shader.GetUniforms()[1];
    EXPECT_EQ(u.type, UniformType_FloatArray);
    // The scalar holds words 0 to 3, so the count goes to word 4 and the eight values to words 5
    // to 12. That makes 13 words in use.
    EXPECT_EQ(u.countSlot, 4);
    EXPECT_EQ(u.valueSlot, 5);
    EXPECT_EQ(u.size, 8);
    EXPECT_EQ(owner.words[4], 8u);
    EXPECT_EQ(owner.words[5], 0u);
    EXPECT_EQ(shader.GetValuesUsed(), 13) << "four words for the scalar, nine for the array";
    EXPECT_EQ(owner.words[13], 0xdeadbeefu) << "nothing written past the reserved words";
}

// A uniform that would fill the buffer to its last word is refused as well: "a" takes 4 of the 8
// words, and "b" would bring the sum to exactly 8.
TEST(ShaderUniforms, RegisteringBeyondTheCapacityNamesTheCapacity) {
    std::vector<uint32_t> words(8);
    shShader shader;
    shader.SetValueBuffer(words.data(), 0, 8);
    EXPECT_EQ(shader.RegisterUniform("a", UniformType_Vec4, UniformSemantic_None, 0, 1, nullptr), 0);
    EXPECT_EQ(shader.RegisterUniform("b", UniformType_Vec4, UniformSemantic_None, 0, 1, nullptr), -1);
    EXPECT_NE(shShader::GetErrorText().find("ERROR: two many uniform variables with b (max 8 dword cumulated)\n"),
              std::string::npos);
    EXPECT_EQ(shader.GetUniforms().size(), 1u);

    // Without a buffer the capacity is 0. Even a time uniform, which needs no words, is refused
    // then.
    shShader withoutBuffer;
    EXPECT_EQ(withoutBuffer.RegisterUniform("fGlobalTime", UniformType_Float, UniformSemantic_Time, 0, 1, nullptr), -1);
    EXPECT_NE(shShader::GetErrorText().find("with fGlobalTime (max 0 dword cumulated)"), std::string::npos);
}

// Registering a known name again returns the same index and leaves its values alone, so a rebuilt
// shader does not lose what was set. Only a type that needs more room fails, here 16 words for a
// Mat4 where 4 are reserved, and the old entry then stays valid.
TEST(ShaderUniforms, ARegisteredUniformKeepsItsSlotsAndValues) {
    ValueBufferOwner owner;
    shShader shader;
    owner.Attach(shader);
    const int index = shader.RegisterUniform("c", UniformType_Vec4, UniformSemantic_None, 0, 1, nullptr);
    const float value[4] = {1, 2, 3, 4};
    ASSERT_TRUE(shader.SetUniform("c", value));
    EXPECT_EQ(shader.RegisterUniform("c", UniformType_Vec4, UniformSemantic_Color, 0, 1, nullptr), index);
    EXPECT_EQ(owner.words[0], FloatWord(1.0f)) << "values stay";
    EXPECT_EQ(shader.GetUniforms()[0].semantic, UniformSemantic_Color) << "the semantic is refreshed";
    EXPECT_EQ(shader.RegisterUniform("c", UniformType_Mat4, UniformSemantic_None, 0, 1, nullptr), -1);
    EXPECT_NE(shShader::GetErrorText().find("ERROR: you increased variable size (uniform c) drastically."),
              std::string::npos);
    EXPECT_EQ(shader.GetUniforms()[0].type, UniformType_Vec4);
    // An unknown name, a null value and an index past the end are all refused by a false result.
    EXPECT_FALSE(shader.SetUniform("missing", value));
    EXPECT_FALSE(shader.SetUniform("c", nullptr));
    EXPECT_FALSE(shader.SetUniformByIndex(7, value, 4));
}

// The result says whether the line changed, so setting the same value twice gives false the second
// time. A name has one line: N changes from int to float at its old place, and the list stays at
// three entries.
TEST(ShaderUniforms, ConstantLinesChangeOnlyWithTheirValue) {
    shShader shader;
    EXPECT_TRUE(shader.SetConstInt("N", 3));
    EXPECT_FALSE(shader.SetConstInt("N", 3));
    EXPECT_TRUE(shader.SetConstFloat("F", 0.5f));
    EXPECT_TRUE(shader.SetConstBool("B", true));
    EXPECT_TRUE(shader.SetConstFloat("N", 3.0f)) << "a new kind rewrites the line";
    ASSERT_EQ(shader.GetConstLines().size(), 3u);
    EXPECT_EQ(shader.GetConstLines()[0].text, "const float N = 3.000000;\n");
    EXPECT_EQ(shader.GetConstLines()[1].text, "const float F = 0.500000;\n");
    EXPECT_EQ(shader.GetConstLines()[2].text, "const bool B = true;\n");
    EXPECT_EQ(shader.GetDirtyMask(), 63);
}

// The constant's value lives in the buffer like that of another uniform, and its line starts from
// the zeroed word. UpdateConstants brings the line in step with the word, so it has to run after
// the value is set.
TEST(ShaderUniforms, AConstantUniformFollowsItsValueWord) {
    ValueBufferOwner owner;
    shShader shader;
    owner.Attach(shader);
    const int index = shader.RegisterUniform("iCount", UniformType_Int, UniformSemantic_None, UniformFlags_Const, 1,
                                             nullptr);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(shader.GetConstLines().at(0).text, "const int iCount = 0;\n");
    const int three = 3;
    shader.SetUniformByIndex(index, &three, 1);
    shader.UpdateConstants();
    EXPECT_EQ(shader.GetConstLines().at(0).text, "const int iCount = 3;\n");
    EXPECT_FALSE(shader.SetUniform("iCount", &three)) << "constants are not set by name";
    EXPECT_EQ(shader.GetConstLines().size(), 1u);
}

// A shader enters the registry when it is constructed and leaves it when it is destroyed. The list
// grows by kShaderListStep only when a shader no longer fits.
TEST(ShaderUniforms, TheRegistryGrowsByWholeSteps) {
    ShaderRegistry& registry = shShader::GetRegistry();
    // The list never shrinks: an earlier run of this test in the process may have grown it.
    const size_t capacity = registry.shaders.capacity();
    ASSERT_GE(capacity, ShaderRegistry::kShaderListStep);
    ASSERT_EQ(capacity % ShaderRegistry::kShaderListStep, 0u);
    // The registry holds addresses of shaders. Holding them by pointer keeps each in place while
    // this vector grows or loses its first element.
    std::vector<std::unique_ptr<shShader>> shaders;
    while (registry.shaders.size() < capacity) shaders.push_back(std::make_unique<shShader>());
    EXPECT_EQ(registry.shaders.capacity(), capacity);
    shaders.push_back(std::make_unique<shShader>()); // one beyond the capacity
    EXPECT_EQ(registry.shaders.capacity(), capacity + ShaderRegistry::kShaderListStep);
    // Taken before the erase, which shifts the elements. The pointer stays valid, since only the
    // first shader is destroyed.
    const shShader* second = shaders[1].get();
    const size_t before = registry.shaders.size();
    shaders.erase(shaders.begin());
    EXPECT_EQ(registry.shaders.size(), before - 1);
    EXPECT_NE(std::find(registry.shaders.begin(), registry.shaders.end(), second), registry.shaders.end());
}
