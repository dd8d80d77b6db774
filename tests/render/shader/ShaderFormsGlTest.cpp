// Every source form compiles, links and draws, through the real file system
// over the test archive.
#include "nimbar/render/shader/shShader2D.h"

#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

constexpr double kClockTime = 2.25; // fract: 0.25

// Sets the frame clock for one test and puts it back.
class ScopedClockTime {
public:
    // The initializer reads the old clock value before the body overwrites it, so the destructor
    // has the true earlier time to restore.
    explicit ScopedClockTime(double seconds) : saved(RenderBuffer::Clock.totalTime) {
        RenderBuffer::Clock.totalTime = seconds;
    }
    // Also runs when an ASSERT leaves the test early, so later tests in the process don't inherit
    // the fixed time.
    ~ScopedClockTime() { RenderBuffer::Clock.totalTime = saved; }

private:
    double saved;
};

// Every pixel of the target, RGBA bytes from the bottom row up.
std::vector<uint8_t> ReadTarget(const TestTarget& target) {
    // Four bytes per pixel: the fixture's 64 x 32 target gives 8192. A row of RGBA bytes is a
    // multiple of four long, so GL's default pack alignment adds no padding.
    std::vector<uint8_t> pixels(static_cast<size_t>(target.Width() * target.Height() * 4));
    // Only the read binding changes, and it stays on this framebuffer afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The largest difference in one colour channel, 0 to 255. Two images of different size give 256,
// which exceeds every possible byte difference and so fails whatever tolerance the caller allows.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

class ShaderForms : public testing::Test {
protected:
    // A fragment file over the default vertex stage, as a shader effect loads them.
    void Load(shShader2D& program, const char* path) {
        program.LoadStageFile(SHADER_ID_Vertex, shShader::kDefaultVertexFile, false);
        program.LoadStageFile(SHADER_ID_Fragment, path, false);
        // Makes the shader's time follow the frame clock that the fixture sets, so the
        // time-dependent channel has a known value.
        program.timeMode = ShaderTimeMode_System;
    }
    // Clears to blue first, so a program that draws nothing leaves (0, 0, 255) instead of the
    // previous picture. Callers needn't build beforehand: Begin builds a program whose stages are
    // still pending.
    void Draw(shShader2D& program) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        program.Begin();
        program.DrawQuad();
        program.End();
    }
    // Every form's test shader paints (x / width, y / height, fract(time), 1).
    void ExpectGradient() {
        // The half added to each coordinate is the pixel centre: (8, 28) expects 8.5 / 64 = 0.133
        // in red and 28.5 / 32 = 0.891 in green. The points are off the diagonal, so swapped or
        // flipped axes would fail, and (63, 0) checks a corner.
        for (const auto& [x, y] : {std::pair{8, 28}, std::pair{40, 20}, std::pair{63, 0}}) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_PIXEL_NEAR(target.Pixel(x, y), Level((x + 0.5f) / 64), Level((y + 0.5f) / 32), Level(0.25f), 255);
        }
    }

    TestTarget target{64, 32};
    // Fixture members outlive the test body, so the clock stays fixed and the value buffer stays
    // alive until the programs declared in a test are gone.
    ScopedClockTime clock{kClockTime};
    ValueBufferOwner owner;
};

} // namespace

TEST_F(ShaderForms, EachFormCompilesLinksAndDraws) {
    struct Case {
        const char* path;
        ShaderSourceFormat format;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"shader/test/forms/engine.fs", ShaderSourceFormat::EngineHeader},
             {"shader/test/forms/shadertoy.fs", ShaderSourceFormat::Shadertoy},
             {"shader/test/forms/bonzomatic.glsl", ShaderSourceFormat::Bonzomatic},
             {"shader/test/forms/raw.fs", ShaderSourceFormat::Raw},
             // Shadertoy's template called from the file's own main keeps the file's form.
             {"shader/test/forms/bonzomatic_mainimage.glsl", ShaderSourceFormat::Bonzomatic},
             {"shader/test/forms/raw_mainimage.fs", ShaderSourceFormat::Raw},
             // Editors save a byte-order mark in front; stage files and includes drop it.
             {"shader/test/forms/bom/engine.fs", ShaderSourceFormat::EngineHeader},
             {"shader/test/forms/bom/shadertoy.fs", ShaderSourceFormat::Shadertoy},
             {"shader/test/forms/bom/bonzomatic.glsl", ShaderSourceFormat::Bonzomatic},
             {"shader/test/forms/bom/raw.fs", ShaderSourceFormat::Raw},
             {"shader/test/forms/bom/engine_include.fs", ShaderSourceFormat::EngineHeader},
             // Bonzomatic's texture coordinates come from the default vertex stage.
             {"shader/test/forms/bonzomatic_texcoord.glsl", ShaderSourceFormat::Bonzomatic},
         }) {
        SCOPED_TRACE(c.path);
        shShader2D program;
        // Must precede the draw that builds the program: the Shadertoy and Bonzomatic forms take
        // their built-in uniforms from the value buffer and don't build without one.
        owner.Attach(program);
        Load(program, c.path);
        Draw(program);
        // EXPECT rather than ASSERT, so one broken form doesn't keep the remaining cases from
        // running.
        EXPECT_NE(program.GetProgram(), 0u) << shShader::GetErrorText();
        EXPECT_EQ(program.GetStage(SHADER_ID_Fragment).format, c.format);
        ExpectGradient();
    }
}

TEST_F(ShaderForms, PreAssembledTextTakesItsUniformsFromTheVariableTable) {
    shShader2D program;
    owner.Attach(program);
    Load(program, "shader/test/forms/preassembled.fs");
    // Marked after loading and before Init, so the first build already treats the text as
    // pre-assembled.
    program.MarkStagePreAssembled(SHADER_ID_Fragment);
    program.timeOffset = -2.0f; // fTime is TIME: 2.25 - 2
    // Builds ahead of the draw, because SetUniform looks uTint up by name and the ASSERT below
    // needs it to be found.
    program.Init();
    const float tint[4] = {1, 1, 0, 0};
    ASSERT_TRUE(program.SetUniform("uTint", tint));
    Draw(program);
    EXPECT_EQ(program.GetStage(SHADER_ID_Fragment).format, ShaderSourceFormat::PreAssembled);
    ExpectGradient();
}

TEST_F(ShaderForms, ShadertoysDefaultTemplateDraws) {
    shShader2D program;
    owner.Attach(program);
    Load(program, "shader/test/forms/shadertoy_default.fs");
    Draw(program);
    // The centre of pixel (40, 20) gives u = 0.633 and v = 0.641. The template uses the whole
    // time, 2.25, not its fraction: red is 0.5 + 0.5 * cos(2.883), about 0.017, and green and blue
    // shift the angle by 2 and 4.
    const float u = 40.5f / 64, v = 20.5f / 32, t = static_cast<float>(kClockTime);
    EXPECT_PIXEL_NEAR(target.Pixel(40, 20), Level(0.5f + 0.5f * std::cos(t + u)),
                      Level(0.5f + 0.5f * std::cos(t + v + 2)), Level(0.5f + 0.5f * std::cos(t + u + 4)), 255);
}

TEST_F(ShaderForms, ShadertoyPiecesOfAnyParameterNamesDrawAsTheTemplateDoes) {
    // Draws one file with a fresh program and returns a copy of the pixels. All calls share one
    // target, so the picture has to be read before the next call clears it.
    auto drawn = [this](const char* path) {
        shShader2D program;
        owner.Attach(program);
        Load(program, path);
        Draw(program);
        EXPECT_NE(program.GetProgram(), 0u) << shShader::GetErrorText();
        EXPECT_EQ(program.GetStage(SHADER_ID_Fragment).format, ShaderSourceFormat::Shadertoy);
        return ReadTarget(target);
    };
    const std::vector<uint8_t> expected = drawn("shader/test/forms/shadertoy_default.fs");
    for (const char* path : {"shader/test/forms/shadertoy_names.fs", "shader/test/forms/shadertoy_no_in.fs",
                             "shader/test/forms/shadertoy_names_no_in.fs"}) {
        SCOPED_TRACE(path);
        // One step per channel is allowed for rounding; anything larger means the renamed
        // parameters changed the picture.
        EXPECT_LE(LargestDifference(drawn(path), expected), 1);
    }
}

TEST_F(ShaderForms, BonzomaticTextureCoordinatesComeFromTheProductionsDefaultVertexStage) {
    // Reads the vertex stage from the source tree on disk instead of through the engine's file
    // system. A file that can't be opened yields an empty string, which the ASSERT below catches.
    std::ifstream file(std::string(NIMBAR_SOURCE_DIR) + "/data/DataTesmar/" + shShader::kDefaultVertexFile);
    const std::string production((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(production.empty());
    shShader2D program;
    owner.Attach(program);
    // Set before Load, which then asks for the same path with false as its last argument. The test
    // covers the production text only as long as that request leaves this text in place.
    program.SetStageSource(SHADER_ID_Vertex, production.c_str(), shShader::kDefaultVertexFile);
    Load(program, "shader/test/forms/bonzomatic_texcoord.glsl");
    Draw(program);
    EXPECT_NE(program.GetProgram(), 0u) << shShader::GetErrorText();
    ExpectGradient();
}

TEST_F(ShaderForms, ShadertoyAndBonzomaticNeedAValueBuffer) {
    // Each path is paired with the uniform the error names, the first that finds no room. With no
    // value buffer the capacity is 0 dwords, so the very first one fails.
    for (const auto& [path, first] : {std::pair{"shader/test/forms/shadertoy.fs", "iTimeDelta"},
                                     std::pair{"shader/test/forms/bonzomatic.glsl", "fGlobalTime"}}) {
        SCOPED_TRACE(path);
        shShader2D program; // no value buffer, like the built-in programs
        Load(program, path);
        Draw(program);
        EXPECT_EQ(program.GetProgram(), 0u);
        EXPECT_NE(shShader::GetErrorText().find(std::string("ERROR: two many uniform variables with ") + first +
                                                " (max 0 dword cumulated)\n"),
                  std::string::npos)
            << shShader::GetErrorText();
        EXPECT_PIXEL_NEAR(target.Pixel(20, 20), 0, 0, 255, 255) << "nothing drawn";
    }
}

TEST(ShaderStages, AGeometryStageProgramLinksAndDraws) {
    TestTarget target(64, 64);
    shShader2D program;
    // No vertex stage is loaded here; with a fragment stage present the program supplies its
    // default one.
    LoadTestStage(program, SHADER_ID_Geometry, "shader/test/stages/geometry.gs");
    LoadTestStage(program, SHADER_ID_Fragment, "shader/test/stages/geometry.fs");
    program.Begin();
    program.DrawQuad();
    program.End();
    ASSERT_NE(program.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_NE(program.GetStage(SHADER_ID_Geometry).object, 0u);
    EXPECT_PIXEL_NEAR(target.Pixel(32, 16), Level(32.5f / 64), Level(16.5f / 64), 255, 255);
}

TEST(ShaderStages, AComputeOnlyProgramLinksAndRuns) {
    shShader program;
    LoadTestStage(program, SHADER_ID_Compute, "shader/test/stages/compute.cs");
    program.timeOffset = 2.0f; // no effect is updated: mode 0 reads 0
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    const float zero = 0.0f;
    // Starts at zero, so the 3 expected at the end can only come from the dispatch.
    glNamedBufferData(buffer, sizeof zero, &zero, GL_DYNAMIC_READ);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);

    program.Begin();
    glDispatchCompute(1, 1, 1);
    // Shader writes to a storage buffer are not ordered with later buffer reads by themselves.
    // Without this barrier glGetNamedBufferSubData could still return the initial zero.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    program.End();
    float value = 0.0f;
    glGetNamedBufferSubData(buffer, 0, sizeof value, &value);
    // Deleted before the checks, because a failing ASSERT returns at once and would leak the
    // buffer.
    glDeleteBuffers(1, &buffer);

    ASSERT_NE(program.GetProgram(), 0u) << shShader::GetErrorText();
    EXPECT_EQ(program.GetStage(SHADER_ID_Vertex).object, 0u) << "no default vertex stage without a fragment stage";
    EXPECT_FLOAT_EQ(value, 3.0f);
}
