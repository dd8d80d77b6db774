// One frame of a vector display holding 10,000 segments with 32 frames of
// decay trails and the glow (Color Brightness 1: eight blur passes), 640 x
// 360, through the engine's display, against the same picture drawn with
// plain GL: each segment an instanced screen-space quad, one ring slot of
// instance data uploaded per frame and 32 draws at the decay alphas, then the
// display's own blur and composite programs on plain framebuffers. glFinish
// on both sides. All 32 slots are filled before timing (with Decay Steps 1,
// which draws one slot: a frame of 32 slots costs hundreds of milliseconds on
// a software rasteriser).
#include "BenchRatio.h"
#include "RawGl.h"

#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/vectordisplay/VectorBrush.h"
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "nimbar/vector/vectordisplay/VectorGlow.h"
#include "nimbar/vector/vectordisplay/VectorScreenQuad.h"
#include "nimbar/vector/vectordisplay/VectorShaderSources.h"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <GLFW/glfw3.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kSegments = 10000;
constexpr int kSlots = 32;

// What both sides draw: a segment's ends, colour and thickness.
struct Segment {
    // The plain side uploads this struct as raw instance data. Its members lie at bytes 0, 12, 24
    // and 36 with a stride of 40, and InstanceRing repeats those offsets, so a change here must be
    // made there too.
    glm::vec3 a, b, color;
    float thickness;
};

// The frame number only shifts the seed. Both benchmarks pass 0 and so get identical segments.
std::vector<Segment> MakeSegments(int frame) {
    std::vector<Segment> segments(kSegments);
    uint32_t seed = 12345u + static_cast<uint32_t>(frame);
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly. Divided by 2^24 they give 0 up to just below 1,
        // then -1 up to just below 1; a shifted value of 2^23 becomes 0.
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    for (Segment& s : segments) {
        s.a = {next(), next(), 0.0f};
        s.b = s.a + glm::vec3(next(), next(), 0.0f) * 0.1f;
        s.color = {0.5f + 0.5f * next(), 0.5f, 0.5f - 0.5f * next()};
        s.thickness = 0.002f;
    }
    return segments;
}

// A colour (+ depth) texture target.
struct RawTarget {
    GLuint framebuffer = 0, color = 0, depth = 0;
    RawTarget(int width, int height, bool withDepth) {
        glCreateTextures(GL_TEXTURE_2D, 1, &color);
        glTextureStorage2D(color, 1, GL_RGBA8, width, height);
        glTextureParameteri(color, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(color, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping makes blur samples beyond the border repeat the edge texel instead of wrapping
        // round to the opposite side.
        glTextureParameteri(color, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(color, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, color, 0);
        if (!withDepth) return;
        glCreateTextures(GL_TEXTURE_2D, 1, &depth);
        glTextureStorage2D(depth, 1, GL_DEPTH24_STENCIL8, width, height);
        glNamedFramebufferTexture(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, depth, 0);
    }
    // Deleting needs the GL context to be current, so a target must be gone before its window is
    // destroyed.
    ~RawTarget() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &color);
        if (depth) glDeleteTextures(1, &depth);
    }
    // A copy would hold the same GL names, and both destructors would delete them.
    RawTarget(const RawTarget&) = delete;
    RawTarget& operator=(const RawTarget&) = delete;
};

struct Setup {
    GLFWwindow* window = nullptr;
    // Held by pointer because a RawTarget makes GL calls in its constructor, and no context exists
    // until GetSetup has opened the window.
    std::unique_ptr<RawTarget> caller;
    RenderBuffer camera;
};

// The window pointer doubles as the "already set up" mark, so both benchmarks and main share one
// context, one caller target and one camera.
Setup& GetSetup() {
    static Setup setup;
    if (setup.window) return setup;
    setup.window = OpenHiddenGlWindow("VectorDisplayBench", kWidth, kHeight);
    setup.caller = std::make_unique<RawTarget>(kWidth, kHeight, true);
    setup.camera.Create("Camera", kWidth, kHeight, 0, 0x401);
    // An identity matrix leaves the segment coordinates as they are, in line with the plain vertex
    // shader, which applies no camera matrix.
    setup.camera.camera.mvp = glm::mat4(1.0f);
    RenderBuffer::Current = &setup.camera;
    return setup;
}

// The engine side calls this before each frame. The plain side calls it before compositing,
// because its glow passes leave another framebuffer and a viewport of a third the size in place.
void BindCaller(const Setup& setup) {
    glBindFramebuffer(GL_FRAMEBUFFER, setup.caller->framebuffer);
    glViewport(0, 0, kWidth, kHeight);
}

void AppendFrame(VectorDisplay& display, const std::vector<Segment>& segments) {
    for (const Segment& s : segments) {
        VectorVertex a, b;
        a.position = s.a;
        b.position = s.b;
        a.color = b.color = s.color;
        a.thickness = b.thickness = s.thickness;
        display.AddSegment(a, b);
    }
}

// The index is global render state and wraps from 31 to 0. It moves on after Render, so the next
// frame uses the next slot, as the local index does on the plain side.
void AdvanceDecayIndex() { RenderState::clock.decayIndex = (RenderState::clock.decayIndex + 1) % kSlots; }

void BM_EngineVectorDisplay(benchmark::State& state) {
    Setup& setup = GetSetup();
    VectorDisplay display;
    if (!display.Create("Bench", kWidth, kHeight, nullptr)) state.SkipWithError("the display was not created");
    const std::vector<Segment> segments = MakeSegments(0);
    display.params.colorBrightness = 1.0f;
    display.params.decaySteps = 1.0f;
    for (int i = 0; i < kSlots; ++i) { // fill every slot, drawing one at a time
        BindCaller(setup);
        AppendFrame(display, segments);
        display.Render(nullptr, false);
        AdvanceDecayIndex();
    }
    // Waits for the filling frames to complete, so their GPU work is not charged to the first
    // timed frame.
    glFinish();
    display.params.decaySteps = 32.0f;
    for (auto _ : state) {
        BindCaller(setup);
        // The segments are appended anew every frame, so the cost of taking them in through
        // AddSegment is part of the engine's time.
        AppendFrame(display, segments);
        display.Render(nullptr, false);
        AdvanceDecayIndex();
        glFinish();
    }
}

// ---- the plain side ----

constexpr const char* kInstancedVertex = R"(#version 450 core
layout(location = 0) in vec3 inA;
layout(location = 1) in vec3 inB;
layout(location = 2) in vec3 inColor;
layout(location = 3) in float inThickness;
uniform vec2 VIEWPORT;
out vec4 color;
out vec2 uv;
void main() {
    // Corner k of the quad: along 0 or 1, across -1 or +1.
    const vec2 corners[6] = vec2[](vec2(0, -1), vec2(1, -1), vec2(1, 1), vec2(0, -1), vec2(1, 1), vec2(0, 1));
    vec2 corner = corners[gl_VertexID];
    vec2 a = inA.xy * VIEWPORT.y, b = inB.xy * VIEWPORT.y;
    vec2 e = b - a;
    e = length(e) > 0.0 ? normalize(e) : vec2(1, 0);
    vec2 m = vec2(-e.y, e.x);
    float T = 2.0 * VIEWPORT.y * inThickness;
    vec2 s = mix(a, b, corner.x) + m * corner.y * T + e * (corner.x * 2.0 - 1.0) * T;
    gl_Position = vec4(s / VIEWPORT.y, 0.0, 1.0);
    color = vec4(inColor, 1.0);
    uv = vec2(corner.x, corner.y * 0.5 + 0.5);
}
)";

// ALPHA scales only the alpha channel. The line pass blends with GL_SRC_ALPHA, so that alpha then
// weights the colour that is added.
constexpr const char* kInstancedFragment = R"(#version 450 core
in vec4 color;
in vec2 uv;
uniform sampler2D tex0;
uniform float ALPHA;
out vec4 fragColor;
void main() { fragColor = vec4(color.rgb, color.a * ALPHA) * texture(tex0, uv); }
)";

std::string WithVersion(const char* source) {
    std::string text = source;
    // The marker is exactly ten characters long and must occur in the source: if find came back
    // empty-handed, replace would throw std::out_of_range.
    text.replace(text.find("SHADER_RAW"), 10, "#version 450 core");
    return text;
}

struct RawScreenQuad {
    GLuint buffer = 0, vao = 0;
    RawScreenQuad(const glm::vec2& size, const glm::vec2& uv) {
        // Six vertices of five floats each: a position of three and a texture coordinate of two.
        // Hence the stride of 20 bytes and the second attribute at byte 12.
        const std::array<float, 30> vertices = MakeVectorQuadVertices(size, uv);
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
        glCreateVertexArrays(1, &vao);
        glVertexArrayVertexBuffer(vao, 0, buffer, 0, 5 * sizeof(float));
        glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribFormat(vao, 1, 2, GL_FLOAT, GL_FALSE, 3 * sizeof(float));
        for (GLuint attribute : {0u, 1u}) {
            glVertexArrayAttribBinding(vao, attribute, 0);
            glEnableVertexArrayAttrib(vao, attribute);
        }
    }
    ~RawScreenQuad() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &buffer);
    }
    // Draws with whatever program, framebuffer, viewport and blending the caller has set; only the
    // texture and the vertex array are chosen here.
    void Draw(GLuint texture) const {
        glBindTextureUnit(0, texture);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
};

// glUniform calls act on the program in use, so glUseProgram must have been called with this same
// program. A uniform the program lacks has location -1, which GL ignores silently.
void SetScreenMatrices(GLuint program, const glm::vec2& size, float mult) {
    glUniformMatrix4fv(glGetUniformLocation(program, "inProjectionMatrix"), 1, GL_FALSE,
                       glm::value_ptr(VectorScreenProjection(size)));
    glUniformMatrix4fv(glGetUniformLocation(program, "inModelViewMatrix"), 1, GL_FALSE,
                       glm::value_ptr(VectorScreenModelView()));
    glUniform1f(glGetUniformLocation(program, "alpha"), 1.0f);
    glUniform1f(glGetUniformLocation(program, "mult"), mult);
}

// The ring of instance buffers: one per history slot.
struct InstanceRing {
    std::array<GLuint, kSlots> buffers{}, vaos{};
    InstanceRing() {
        glCreateBuffers(kSlots, buffers.data());
        glCreateVertexArrays(kSlots, vaos.data());
        for (int i = 0; i < kSlots; ++i) {
            // Reserves 10,000 * 40 = 400,000 bytes per slot without contents. The benchmark fills
            // every slot before the first draw reads it.
            glNamedBufferData(buffers[i], kSegments * sizeof(Segment), nullptr, GL_DYNAMIC_DRAW);
            glVertexArrayVertexBuffer(vaos[i], 0, buffers[i], 0, sizeof(Segment));
            // A divisor of 1 advances the attributes once per instance, so all six vertices of a
            // quad see the same segment and gl_VertexID alone picks the corner.
            glVertexArrayBindingDivisor(vaos[i], 0, 1);
            const GLuint sizes[4] = {3, 3, 3, 1};
            const GLuint offsets[4] = {0, 12, 24, 36};
            for (GLuint a = 0; a < 4; ++a) {
                glVertexArrayAttribFormat(vaos[i], a, static_cast<GLint>(sizes[a]), GL_FLOAT, GL_FALSE, offsets[a]);
                glVertexArrayAttribBinding(vaos[i], a, 0);
                glEnableVertexArrayAttrib(vaos[i], a);
            }
        }
    }
    ~InstanceRing() {
        glDeleteVertexArrays(kSlots, vaos.data());
        glDeleteBuffers(kSlots, buffers.data());
    }
};

// Runs three stages that each read the one before: lines into the offscreen target, blur passes
// into the glow pair, then both added onto the caller's target. The slot at index must already
// hold this frame's segments.
void DrawPlainFrame(int index, const InstanceRing& ring, const RawProgram& lines, const RawTarget& offscreen,
                    const std::array<std::unique_ptr<RawTarget>, 2>& glow, const RawProgram& blur,
                    const RawProgram& blit, const RawScreenQuad& glowQuad, const RawScreenQuad& viewQuad,
                    const Setup& setup, GLuint brush) {
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen.framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // All segments lie at the same depth. If they wrote it, the default less-than test would
    // reject later ones where they overlap, and their light would not add up.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Colours add up while alpha keeps the larger of the two values. GL_MAX ignores the blend
    // factors, so those set next affect the colour only.
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glUseProgram(lines.program);
    // The shader scales by the height alone. A thickness of 0.002 gives T = 2 * 360 * 0.002 =
    // 1.44, and the final division by 360 makes that 0.004 clip units to each side of the line.
    glUniform2f(glGetUniformLocation(lines.program, "VIEWPORT"), float(kWidth), float(kHeight));
    const GLint alpha = glGetUniformLocation(lines.program, "ALPHA");
    glBindTextureUnit(0, brush);
    for (int age = kSlots - 1; age >= 0; --age) {
        // The 32 steps equal the decaySteps the engine side is timed with; the fade and the slot
        // order come from the engine's own functions.
        glUniform1f(alpha, DecayAlpha(age, 32.0f, 0.2f, 0.2f, 1.0f));
        glBindVertexArray(ring.vaos[static_cast<size_t>(HistorySlot(index, age))]);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, kSegments);
    }
    glDisable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, so with writes still off the next frame's depth clear would
    // have no effect.
    glDepthMask(GL_TRUE);

    // Glow: eight passes between two third-size targets.
    const float multiplier = GetGlowMultiplier(1.0f, 1);
    // The quad and projection use the exact third, 213.33 x 120, while the targets and the
    // viewport use whole texels, 213 x 120.
    const glm::vec2 glowSize(kWidth / 3.0f, kHeight / 3.0f);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(blur.program);
    SetScreenMatrices(blur.program, glowSize, multiplier);
    glUniform2f(glGetUniformLocation(blur.program, "scale"), 1.0f / glowSize.y, 1.0f / glowSize.y);
    glViewport(0, 0, kWidth / 3, kHeight / 3);
    GLuint source = offscreen.color;
    for (int i = 0; i < 8; ++i) {
        // The two targets take turns, since sampling a texture while drawing into it is undefined.
        // Pass 0 reads the offscreen picture and writes target 0, pass 1 reads that and writes
        // target 1; after pass 7 source is target 1.
        glBindFramebuffer(GL_FRAMEBUFFER, glow[static_cast<size_t>(i % 2)]->framebuffer);
        // Blending is still additive here, so without the clear each pass would pile onto what
        // this target held two passes earlier.
        glClear(GL_COLOR_BUFFER_BIT);
        glowQuad.Draw(source);
        source = glow[static_cast<size_t>(i % 2)]->color;
    }
    // Composite: the picture added, then the glow.
    BindCaller(setup);
    glUseProgram(blit.program);
    SetScreenMatrices(blit.program, glm::vec2(kWidth, kHeight), 1.0f);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    viewQuad.Draw(offscreen.color);
    // Only the multiplier changes between the two composite draws; the matrices set above stay in
    // the program.
    glUniform1f(glGetUniformLocation(blit.program, "mult"), multiplier);
    viewQuad.Draw(source);
    glBindVertexArray(0);
    glUseProgram(0);
}

void BM_PlainGlInstancedLines(benchmark::State& state) {
    // Comes first because it makes the context current, which every GL object built below needs.
    // Those objects are locals and are deleted on return, while the window still exists.
    Setup& setup = GetSetup();
    const RawProgram lines(kInstancedVertex, kInstancedFragment);
    const RawProgram blur(WithVersion(vectorShaderSources[VectorSource_NocolorVertex]),
                          WithVersion(vectorShaderSources[VectorSource_BlurFragment]));
    const RawProgram blit(WithVersion(vectorShaderSources[VectorSource_NocolorVertex]),
                          WithVersion(vectorShaderSources[VectorSource_BlitFragment]));
    const RawTarget offscreen(kWidth, kHeight, true);
    const std::array<std::unique_ptr<RawTarget>, 2> glow = {std::make_unique<RawTarget>(kWidth / 3, kHeight / 3, false),
                                                            std::make_unique<RawTarget>(kWidth / 3, kHeight / 3, false)};
    const RawScreenQuad glowQuad({kWidth / 3.0f, kHeight / 3.0f}, {1.0f, 1.0f});
    const RawScreenQuad viewQuad({float(kWidth), float(kHeight)}, {1.0f, 1.0f});
    const InstanceRing ring;
    const std::vector<Segment> segments = MakeSegments(0);
    const GLuint brush = GetVectorBrushTexture();
    for (int i = 0; i < kSlots; ++i)
        glNamedBufferSubData(ring.buffers[static_cast<size_t>(i)], 0, kSegments * sizeof(Segment), segments.data());
    glFinish();
    int index = 0;
    for (auto _ : state) {
        // The bytes equal those already in the slot, but the upload is repeated because a real
        // frame would pay for it. It precedes the draw, which reads this slot.
        glNamedBufferSubData(ring.buffers[static_cast<size_t>(index)], 0, kSegments * sizeof(Segment), segments.data());
        DrawPlainFrame(index, ring, lines, offscreen, glow, blur, blit, glowQuad, viewQuad, setup, brush);
        index = (index + 1) % kSlots;
        glFinish();
    }
}

} // namespace

// Iterations fixes the count, so the library does not rerun the function to find one. Each rerun
// would repeat the setup and the filling of the slots. Both sides use the same count.
BENCHMARK(BM_EngineVectorDisplay)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(4));
BENCHMARK(BM_PlainGlInstancedLines)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(4));

int main(int argc, char** argv) {
    const int result =
        RunAndPrintRatio(argc, argv, {{"BM_EngineVectorDisplay", "BM_PlainGlInstancedLines", 1.5}});
    // Returns the setup the benchmarks used; if none of them ran, it is created here, so the
    // teardown below has valid objects either way.
    Setup& setup = GetSetup();
    // The global pointer refers to the camera inside the static setup, so it is cleared before
    // that buffer is released.
    RenderBuffer::Current = nullptr;
    setup.camera.Release();
    // The setup is static and outlives main, when the context is already gone. Its GL objects are
    // therefore released by hand here, before the window is destroyed.
    setup.caller.reset();
    ReleaseVectorBrushTexture();
    glfwDestroyWindow(setup.window);
    glfwTerminate();
    return result;
}
