/*
 * Runs real shader programs in a GL context and checks what a pass and a rebuild do to them. A
 * test loads a fragment stage, sets the program's fields or the global clocks, and calls Begin,
 * where time, delta, resolution and changed constants take effect. Results are then read from the
 * C++ getters, the uniforms GL holds, the log or the pixels of the target. The clocks are global
 * state, so the fixture puts them back after each test.
 */
#include "nimbar/render/shader/shShader.h"

#include "render/shader/ShaderTestSupport.h"
#include "support/GlEnvironment.h"
#include "support/GlReadBack.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/shader/ShaderContext.h"
#include "nimbar/render/shader/shShader2D.h"
#include "nimbar/core/Log.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

// Paints (iTime, iResolution, 1).
constexpr const char* kTimeAndResolution = "shader/test/program/time_resolution.fs";

// Asks GL for the value the program object holds, so it checks what was really uploaded. For a
// name that is no active uniform GL raises an error and leaves the value at -1, which none of the
// expected times equals.
float UniformFloat(const shShader& shader, const char* name) {
    float value = -1.0f;
    glGetUniformfv(shader.GetProgram(), glGetUniformLocation(shader.GetProgram(), name), &value);
    return value;
}

// The frame clock and the effect clock of one test, put back afterwards.
class ShaderProgram : public testing::Test {
protected:
    // The effect pointer may aim at a local of the test body, which is gone by now, so it has to
    // be cleared before the next test.
    void TearDown() override {
        RenderBuffer::Clock.totalTime = savedTotalTime;
        ShaderContext::currentEffect = nullptr;
    }
    double savedTotalTime = RenderBuffer::Clock.totalTime;
    TestTarget target{64, 32};
};

} // namespace

TEST_F(ShaderProgram, TimeComesFromTheSourceItsModeNames) {
    // The sources hold different times, so a mode that reads the wrong one cannot give the
    // expected number.
    const ShaderEffectClock effect{1.5f, 2.5f, 3.5f, 0.5f};
    RenderBuffer::Clock.totalTime = 4.5;
    struct Case {
        int mode;
        bool inEffect;
        float time;
    };
    // Time is 0 where a mode has no source: the Fx and Demo modes outside an effect, and 7, which
    // matches none of the modes listed.
    for (const Case& c : std::initializer_list<Case>{
             {ShaderTimeMode_Fx, true, 1.5f},
             {ShaderTimeMode_Sequence, true, 2.5f},
             {ShaderTimeMode_Demo, true, 3.5f},
             {ShaderTimeMode_System, true, 4.5f},
             {ShaderTimeMode_Fx, false, 0.0f},
             {ShaderTimeMode_Demo, false, 0.0f},
             {ShaderTimeMode_System, false, 4.5f}, // the frame clock runs without an effect too
             {7, true, 0.0f},
         }) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.inEffect ? " in an effect" : ""));
        ShaderContext::currentEffect = c.inEffect ? &effect : nullptr;
        shShader2D program;
        LoadTestStage(program, SHADER_ID_Fragment, kTimeAndResolution);
        program.timeMode = c.mode;
        program.timeOffset = 0.25f;
        program.Begin();
        // The offset is added whatever the source gives: Fx in an effect reads 1.5 + 0.25 = 1.75,
        // and mode 7 still reads 0 + 0.25.
        EXPECT_FLOAT_EQ(program.GetTime(), c.time + 0.25f);
        EXPECT_FLOAT_EQ(UniformFloat(program, "iTime"), c.time + 0.25f);
        program.End();
    }
}

TEST_F(ShaderProgram, ASecondBeginInTheSameFrameHasNoDelta) {
    ValueBufferOwner owner;
    shShader2D program;
    owner.Attach(program);
    program.LoadStageFile(SHADER_ID_Vertex, shShader::kDefaultVertexFile, false);
    // Shadertoy's iTimeDelta is the program's delta time.
    LoadTestStage(program, SHADER_ID_Fragment, "shader/test/program/delta.fs");
    program.timeMode = ShaderTimeMode_System;
    RenderBuffer::Clock.totalTime = 1.0;
    program.Begin();
    program.End();
    RenderBuffer::Clock.totalTime = 1.5;
    program.Begin();
    EXPECT_FLOAT_EQ(program.GetDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(UniformFloat(program, "iTimeDelta"), 0.5f);
    program.End();
    // The clock has not moved since the last Begin, so the delta is 1.5 - 1.5 = 0. The uniform
    // must be written again or it would keep 0.5.
    program.Begin();
    EXPECT_FLOAT_EQ(program.GetDeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(UniformFloat(program, "iTimeDelta"), 0.0f);
    program.End();
}

TEST_F(ShaderProgram, ResolutionIsTheViewportOfEachBegin) {
    shShader2D program;
    LoadTestStage(program, SHADER_ID_Fragment, kTimeAndResolution);
    for (const auto& [width, height] : {std::pair{64, 32}, std::pair{16, 8}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        // Has to come before Begin, which takes the resolution from the viewport. One program
        // serves both sizes, so a size remembered from the first pass would fail in the second.
        glViewport(0, 0, width, height);
        program.Begin();
        float resolution[2] = {};
        glGetUniformfv(program.GetProgram(), glGetUniformLocation(program.GetProgram(), "iResolution"), resolution);
        program.End();
        EXPECT_EQ(program.GetResolution(), glm::vec2(width, height));
        EXPECT_FLOAT_EQ(resolution[0], float(width));
        EXPECT_FLOAT_EQ(resolution[1], float(height));
    }
}

TEST_F(ShaderProgram, ConstantsRebuildTheProgramOnlyWhenTheyChange) {
    shShader2D program;
    // Paints (LEVEL / 4, RED ? 1 : 0, SCALE, 1).
    LoadTestStage(program, SHADER_ID_Fragment, "shader/test/program/constants.fs");
    program.SetConstInt("LEVEL", 2);
    program.SetConstBool("RED", false);
    program.SetConstFloat("SCALE", 0.25f);
    // Clearing the log first makes the returned count cover this one pass, so 0 means the built
    // program was reused.
    auto draw = [&] {
        Log::Get().Clear();
        program.Begin();
        program.DrawQuad();
        program.End();
        return CountOf(Log::Get().GetText(), "[Shader] compile shader/test/program/constants.fs\n");
    };
    EXPECT_EQ(draw(), 1);
    EXPECT_PIXEL_NEAR(target.Pixel(10, 10), Level(0.5f), 0, Level(0.25f), 255);
    program.SetConstInt("LEVEL", 2);
    EXPECT_EQ(draw(), 0) << "the same value again costs no rebuild";
    program.SetConstInt("LEVEL", 4);
    program.SetConstBool("RED", true);
    // Two constants changed, yet one rebuild covers both, and SCALE keeps its 0.25 through it.
    EXPECT_EQ(draw(), 1);
    EXPECT_PIXEL_NEAR(target.Pixel(10, 10), 255, 255, Level(0.25f), 255);
}

TEST_F(ShaderProgram, ReleaseThenBeginRebuildsAndLooksUpAgain) {
    shShader2D program;
    LoadTestStage(program, SHADER_ID_Fragment, kTimeAndResolution);
    program.timeOffset = 0.75f;
    program.Begin();
    program.End();
    program.Release();
    EXPECT_EQ(program.GetProgram(), 0u);
    program.Begin();
    ASSERT_NE(program.GetProgram(), 0u);
    // Uniforms of a freshly linked program start at 0, so 0.75 shows that the value was uploaded
    // again to the new program.
    EXPECT_FLOAT_EQ(UniformFloat(program, "iTime"), 0.75f);
    program.End();
}

TEST_F(ShaderProgram, DestroyingTheCurrentShaderLeavesNoneCurrent) {
    auto program = std::make_unique<shShader2D>();
    LoadTestStage(*program, SHADER_ID_Fragment, kTimeAndResolution);
    // Switched on before Begin so that a full 2D End, which puts the caller's states back, would
    // show as blending on.
    glEnable(GL_BLEND);
    program->Begin();
    EXPECT_EQ(shShader::GetCurrent(), program.get());
    program.reset();
    EXPECT_EQ(shShader::GetCurrent(), nullptr);
    EXPECT_EQ(GlInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "only the base End runs: the 2D states are not restored";
}

TEST_F(ShaderProgram, AProgramLeftBoundByItsBuildIsUnboundBeforeItIsDeleted) {
    // A build leaves its program bound in GL while no shader is current. GL
    // would keep a deleted program alive while bound, and a later restore of
    // that name (the text renderer's) would name nothing.
    struct Case {
        const char* how;
        void (*drop)(std::unique_ptr<shShader>&);
    };
    for (const Case& c : {Case{"Release", [](std::unique_ptr<shShader>& p) { p->Release(); }},
                          Case{"destructor", [](std::unique_ptr<shShader>& p) { p.reset(); }},
                          Case{"rebuild", [](std::unique_ptr<shShader>& p) {
                                   // This source cannot compile, so the old program is dropped
                                   // with no working one to take its place.
                                   p->SetStageSource(SHADER_ID_Fragment, "#version 450\nvoid main(){ broken }", "broken.fs");
                                   p->Compile();
                               }}}) {
        SCOPED_TRACE(c.how);
        auto program = std::make_unique<shShader>();
        LoadTestStage(*program, SHADER_ID_Fragment, kTimeAndResolution);
        ASSERT_TRUE(program->Compile()) << shShader::GetErrorText();
        // Kept apart from the shader, because the destructor case leaves the pointer null.
        const GLuint name = program->GetProgram();
        GLint bound = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
        ASSERT_EQ(GLuint(bound), name);
        ASSERT_EQ(shShader::GetCurrent(), nullptr);
        c.drop(program);
        glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
        EXPECT_NE(GLuint(bound), name);
        // GL still reports a program as existing while its deletion waits for it to be unbound, so
        // false here proves the unbinding came first.
        EXPECT_FALSE(glIsProgram(name)) << "deleted for good, not kept alive by the binding";
        glUseProgram(0);
    }
}

TEST_F(ShaderProgram, AFragmentOnlyProgramGetsTheDefaultVertexStage) {
    shShader program;
    LoadTestStage(program, SHADER_ID_Fragment, kTimeAndResolution);
    EXPECT_TRUE(program.Compile()) << shShader::GetErrorText();
    EXPECT_EQ(program.GetStage(SHADER_ID_Vertex).path, shShader::kDefaultVertexFile);
    EXPECT_NE(program.GetStage(SHADER_ID_Vertex).object, 0u);
}
