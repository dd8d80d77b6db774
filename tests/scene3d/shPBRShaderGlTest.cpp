// The physically based program on llvmpipe: it links with every light
// casting shadows within the fragment stage's texture units, its blocks lie
// byte for byte as the C++ records that fill them, its samplers sit on their
// units, it keeps the area lights' and the shadows' code only while the block
// and the switch ask for them, and every program shares one shadow cube
// array, made at the first shadow pass.
#include "nimbar/scene3d/shPBRShader.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/texture/TextureImage.h"
#include "nimbar/scene3d/ShadowCubeArray.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Gives the member's byte offset inside its uniform block, or -1 when the linked program has no
// active uniform of that name. A misspelt or removed member therefore shows up as -1.
GLint UniformOffset(GLuint program, const std::string& name) {
    const char* names[] = {name.c_str()};
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program, 1, names, &index);
    if (index == GL_INVALID_INDEX) return -1;
    GLint offset = -1;
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
    return offset;
}

// For a block the program lacks, the index is GL_INVALID_INDEX and the query writes nothing, so
// the result stays 0 and the size check fails.
GLint BlockSize(GLuint program, const char* block) {
    GLint size = 0;
    glGetActiveUniformBlockiv(program, glGetUniformBlockIndex(program, block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    return size;
}

// Knows just the sampler types these shaders are expected to use; a sampler of another type would
// be missed by the count below until it is added here.
bool IsSampler(GLenum type) {
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_CUBE_MAP_ARRAY;
}

class shPBRShaderGl : public testing::Test {
protected:
    void SetUp() override { Log::Get().Clear(); }
    // Runs after the test body has ended, so the shaders declared there are already destroyed when
    // the textures are freed.
    void TearDown() override { TextureImage::FreeAll(); }
};

} // namespace

TEST_F(shPBRShaderGl, LinksWithTwentyFourShadowLightsWithinThirtyTwoFragmentSamplers) {
    shPBRShader shader;
    // Set before Init, because Init writes the switch into the program text as a constant.
    shader.shadows.value = true; // the whole program: the shadow lookup too
    shader.Init();
    ASSERT_NE(shader.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_TRUE(shShader::GetErrorText().empty()) << shShader::GetErrorText();
    GLint count = 0;
    glGetProgramiv(shader.GetProgram(), GL_ACTIVE_UNIFORMS, &count);
    int samplers = 0;
    // The list holds every active uniform, block members included, so the type decides. For an
    // array, `size` is its element count, and each element takes a unit of its own.
    for (GLuint i = 0; i < static_cast<GLuint>(count); ++i) {
        GLint size = 0;
        GLenum type = 0;
        char name[128];
        glGetActiveUniform(shader.GetProgram(), i, sizeof name, nullptr, &size, &type, name);
        if (IsSampler(type)) samplers += size;
    }
    // Seven material textures, three for the surrounding light and one for the shadows. The shadow
    // maps are layers of one cube array, so 24 lights cost one sampler and not 24.
    EXPECT_EQ(samplers, 11);
    EXPECT_LE(samplers, 32);
    // Every light casting shadows: the program still draws without a GL error.
    for (SceneLight& light : shader.lights) {
        light.bEnabled = 1;
        light.bGenerateShadows = 1;
        light.type = SceneLightType_Point;
    }
    shader.shadows.value = true;
    // Makes the shadow array and this program's framebuffers, which the loop below examines;
    // before it there is nothing to check.
    ASSERT_TRUE(shader.PrepareShadowTargets());
    for (int i = 0; i < shPBRShader::kMaxLights; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(glCheckNamedFramebufferStatus(shader.GetShadowFramebuffer(i), GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    // Validation judges the program against the current GL state, for example whether samplers of
    // different types share a unit, so the program is made current first.
    glUseProgram(shader.GetProgram());
    glValidateProgram(shader.GetProgram());
    GLint valid = 0;
    glGetProgramiv(shader.GetProgram(), GL_VALIDATE_STATUS, &valid);
    EXPECT_EQ(valid, GL_TRUE);
    // GL keeps a deleted program alive while it is current, so it is unbound before the shader is
    // destroyed.
    glUseProgram(0);
}

TEST_F(shPBRShaderGl, BlockMembersLieWhereTheCppRecordsPutThem) {
    shPBRShader shader;
    shader.Init();
    const GLuint program = shader.GetProgram();
    ASSERT_NE(program, 0u);
    struct Member {
        const char* name;
        size_t offset;
    };
    // The offsets come from the C++ compiler and are compared with what the GL linker reports, so
    // moving or retyping a member on one side alone fails here.
    const Member lightMembers[] = {
        {"_mMatrix", offsetof(SceneLight, _mMatrix)},         {"_mMatrixSave", offsetof(SceneLight, _mMatrixSave)},
        {"_mName", offsetof(SceneLight, _mName)},             {"_vPos", offsetof(SceneLight, _vPos)},
        {"range", offsetof(SceneLight, range)},               {"_vRot", offsetof(SceneLight, _vRot)},
        {"intensity", offsetof(SceneLight, intensity)},       {"color", offsetof(SceneLight, color)},
        {"innerConeCos", offsetof(SceneLight, innerConeCos)}, {"outerConeCos", offsetof(SceneLight, outerConeCos)},
        {"type", offsetof(SceneLight, type)},                 {"bEnabled", offsetof(SceneLight, bEnabled)},
        {"bDirty", offsetof(SceneLight, bDirty)},             {"bGenerateShadows", offsetof(SceneLight, bGenerateShadows)},
        {"width", offsetof(SceneLight, width)},               {"height", offsetof(SceneLight, height)},
    };
    const Member materialMembers[] = {
        {"baseColorFactor", offsetof(PbrMaterialData, baseColorFactor)},
        {"emissiveFactor", offsetof(PbrMaterialData, emissiveFactor)},
        {"metallicFactor", offsetof(PbrMaterialData, metallicFactor)},
        {"roughnessFactor", offsetof(PbrMaterialData, roughnessFactor)},
        {"emissiveStrength", offsetof(PbrMaterialData, emissiveStrength)},
        {"alpha_cutoff", offsetof(PbrMaterialData, alpha_cutoff)},
        {"alpha_mode", offsetof(PbrMaterialData, alpha_mode)},
        {"bHasAlbedoTex", offsetof(PbrMaterialData, bHasAlbedoTex)},
        {"bHasNormalTex", offsetof(PbrMaterialData, bHasNormalTex)},
        {"bHasMetallicTex", offsetof(PbrMaterialData, bHasMetallicTex)},
        {"bHasRoughnessTex", offsetof(PbrMaterialData, bHasRoughnessTex)},
        {"bHasAoTex", offsetof(PbrMaterialData, bHasAoTex)},
        {"bHasORMTex", offsetof(PbrMaterialData, bHasORMTex)},
        {"bHasEmissiveTex", offsetof(PbrMaterialData, bHasEmissiveTex)},
    };
    // "_mName" is read by nothing: a compiler may drop it from the block.
    for (const Member& m : lightMembers) {
        SCOPED_TRACE(m.name);
        const GLint offset = UniformOffset(program, std::string("u_Lights[0].") + m.name);
        // Only "_mName" may be missing. If the linker keeps it, its offset must match too; for
        // every other member -1 counts as a mismatch.
        if (offset >= 0 || std::string(m.name) != "_mName") {
            EXPECT_EQ(offset, static_cast<GLint>(m.offset));
        }
    }
    for (const Member& m : materialMembers) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(UniformOffset(program, std::string("u_MatData[0].") + m.name), static_cast<GLint>(m.offset));
    }
    // The distance between the same member of two neighbouring elements is the array stride. It
    // must equal the size of the C++ record, or every light after the first would be read from the
    // wrong place.
    EXPECT_EQ(UniformOffset(program, "u_Lights[1]._vPos") - UniformOffset(program, "u_Lights[0]._vPos"), 272);
    EXPECT_EQ(UniformOffset(program, "u_MatData[1].alpha_mode") - UniformOffset(program, "u_MatData[0].alpha_mode"),
              80);
    EXPECT_EQ(sizeof(SceneLight), 272u);
    // 24 lights of 272 bytes each.
    EXPECT_EQ(BlockSize(program, "LightBlock"), 6528);
    // 32 materials of 80 bytes each.
    EXPECT_EQ(BlockSize(program, "MaterialBlock"), 2560);
    // The C++ arrays have exactly the size of their blocks, so there is no gap at the end on
    // either side.
    EXPECT_EQ(static_cast<GLint>(sizeof shader.lights), 6528);
    EXPECT_EQ(static_cast<GLint>(sizeof shader.materials), 2560);
}

TEST_F(shPBRShaderGl, SamplersSitOnTheirUnits) {
    shPBRShader shader;
    // Without the switch nothing reads "shadowMaps", the linker drops it, and its location would
    // be -1.
    shader.shadows.value = true; // the shadow maps' sampler is read
    shader.Init();
    const struct {
        const char* name;
        int unit;
    } units[] = {{"albedo_tex", 18},          {"normal_tex", 1}, {"metallic_tex", 2},        {"roughness_tex", 3},
                 {"ao_tex", 4},               {"orm_tex", 5},    {"emissive_tex", 6},        {"irradiance_tex", 7},
                 {"BRDFIntegration_tex", 8}, {"specular_prefilter_tex", 9}, {"shadowMaps", 20}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.name);
        const GLint location = glGetUniformLocation(shader.GetProgram(), u.name);
        ASSERT_GE(location, 0);
        // Starts at a value no unit has, so a query that writes nothing cannot pass as a match.
        GLint unit = -1;
        glGetUniformiv(shader.GetProgram(), location, &unit);
        EXPECT_EQ(unit, u.unit);
    }
}

// A CPU rasteriser runs both sides of every branch: what no light needs is
// left out of the program, and comes back when a light or the switch needs it.
TEST_F(shPBRShaderGl, KeepsTheAreaLightsAndTheShadowLookupOnlyWhileTheyAreNeeded) {
    shPBRShader shader;
    // Searches the finished fragment source for the exact text, spaces included, so the way the
    // constants are written is part of what is tested.
    const auto built = [&shader](const char* constant) {
        return shader.GetStage(SHADER_ID_Fragment).finalText.find(constant) != std::string::npos;
    };
    // Every light is set to a point light, so no default type can bring the area light code in.
    for (SceneLight& light : shader.lights) light.type = SceneLightType_Point;
    shader.Init();
    ASSERT_NE(shader.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_TRUE(built("const bool PBR_AREA_LIGHTS = false;"));
    EXPECT_TRUE(built("const bool PBR_SHADOWS = false;"));
    // With the constant false the lookup is dead code, and the linker removes the sampler along
    // with it.
    EXPECT_EQ(glGetUniformLocation(shader.GetProgram(), "shadowMaps"), -1) << "no shadow lookup";

    // One area light among the 24 is enough to bring the code back.
    shader.lights[5].type = SceneLightType_Sphere; // disabled still: culling must not rebuild the program
    shader.shadows.value = true;
    // A second Init on the same object must write both constants anew from the current lights and
    // switch.
    shader.Init();
    ASSERT_NE(shader.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_TRUE(built("const bool PBR_AREA_LIGHTS = true;"));
    EXPECT_TRUE(built("const bool PBR_SHADOWS = true;"));
    EXPECT_GE(glGetUniformLocation(shader.GetProgram(), "shadowMaps"), 0);
}

TEST_F(shPBRShaderGl, TwoProgramsShareOneShadowArrayMadeAtTheFirstShadowPassOnly) {
    // The array is shared by the whole process, so the test needs a start where no other program
    // holds it; otherwise the checks on when it is made and freed mean nothing.
    ASSERT_FALSE(ShadowCubeArray::Exists());
    {
        // The inner scope ends the life of both programs before the last check.
        shPBRShader first, second;
        first.Init();
        second.Init();
        EXPECT_FALSE(ShadowCubeArray::Exists()) << "no shadow pass yet";
        EXPECT_EQ(first.GetShadowArray(), 0u);
        ASSERT_TRUE(first.PrepareShadowTargets());
        // The second program finds the array that the first one made and joins it, but builds
        // framebuffers of its own.
        ASSERT_TRUE(second.PrepareShadowTargets());
        EXPECT_NE(first.GetShadowArray(), 0u);
        EXPECT_EQ(first.GetShadowArray(), second.GetShadowArray());
        EXPECT_NE(first.GetShadowFramebuffer(0), second.GetShadowFramebuffer(0)) << "framebuffers are each program's";
        GLint target = 0;
        // Each light's map is a view into the shared array. A cube has six faces, so cube n starts
        // at layer 6 * n, which is 18 for cube 3.
        glGetTextureParameteriv(first.shadowMaps[3].GetGLTexture(nullptr, false), GL_TEXTURE_VIEW_MIN_LAYER, &target);
        EXPECT_EQ(target, 18) << "cube 3 views layers 18 .. 23";
        // The lights run from 0 to 23, so 24 is the first index out of range and gives 0, not a
        // framebuffer.
        EXPECT_EQ(first.GetShadowFramebuffer(24), 0u);
        // The first program gives up its share here and the second at the end of the scope. The
        // first is also destroyed there, and must not give up a share a second time.
        first.Release();
        EXPECT_TRUE(ShadowCubeArray::Exists()) << "the second still holds it";
    }
    EXPECT_FALSE(ShadowCubeArray::Exists()) << "freed with the last program";
}
