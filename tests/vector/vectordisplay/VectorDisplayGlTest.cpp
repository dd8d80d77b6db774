/*
 * Runs a display through its life against a GL context: creation, a repeated Create, a resize, a
 * release, and creation from shader sources that do not compile. The fixture's MakeDisplay hands
 * out a created display; the checks compare its getters, GL's own glIs queries and the exact text
 * of the shared log. The shader source table is global, so a test that breaks an entry puts it
 * back right after the failing Create.
 */
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include "nimbar/vector/vectordisplay/VectorShaderSources.h"
#include "support/CountOf.h"
#include "vector/vectordisplay/VectorGlFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using VectorDisplayGl = VectorGlFixture;

TEST_F(VectorDisplayGl, BuildsItsFiveProgramsAndNamedTargets) {
    VectorDisplay& d = MakeDisplay(96, 64);
    EXPECT_TRUE(d.IsCreated());
    EXPECT_EQ(d.GetName(), "Test.Vector");
    for (const VectorProgram& p : d.GetPrograms()) {
        EXPECT_NE(p.program, 0u);
        EXPECT_TRUE(glIsProgram(p.program));
    }
    // Lines widen their strips in a compute pass: the miter limit is that pass's.
    EXPECT_NE(d.GetPrograms()[VectorProgram_Line].expander, 0u);
    EXPECT_GE(d.GetPrograms()[VectorProgram_Line].expanderLocation[VectorUniform_MITER_LIMIT], 0);
    EXPECT_EQ(d.GetOffscreen().GetName(), "Test.Vector");
    EXPECT_EQ(d.GetOffscreen().GetWidth(), 96);
    EXPECT_EQ(d.GetOffscreen().GetHeight(), 64);
    EXPECT_EQ(d.GetOffscreen().GetFlags() & 7u, 7u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(d.GetGlowFramebuffer(i), nullptr);
        EXPECT_EQ(d.GetGlowFramebuffer(i)->GetName(), "Test.Vector.glow" + std::to_string(i));
        EXPECT_EQ(d.GetGlowFramebuffer(i)->GetWidth(), 32);
        EXPECT_EQ(d.GetGlowFramebuffer(i)->GetHeight(), 21);
    }
    // The size keeps its fraction: 64 / 3 is 21.33 here, while the framebuffers above are cut down
    // to 21 rows.
    EXPECT_EQ(d.GetGlowSize(), glm::vec2(32.0f, 64.0f / 3.0f));
    EXPECT_EQ(d.drawList.dots.capacity, VectorDisplay::kInitialListCapacity);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Test.Vector 96x64"), 1);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] create Test.Vector.glow0 32x21"), 1);
}

TEST_F(VectorDisplayGl, SameSizeCreateKeepsTheFirstNameAndOtherSizesRebuild) {
    VectorDisplay& d = MakeDisplay();
    const GLuint firstProgram = d.GetPrograms()[VectorProgram_Line].program;
    EXPECT_TRUE(d.Create("Other", kSize, kSize, nullptr));
    EXPECT_EQ(d.GetName(), "Test.Vector");
    EXPECT_EQ(d.GetPrograms()[VectorProgram_Line].program, firstProgram);

    EXPECT_TRUE(d.Create("Other", 32, 48, nullptr));
    EXPECT_EQ(d.GetName(), "Other.Vector");
    EXPECT_TRUE(d.IsCreated());
    EXPECT_EQ(d.GetOffscreen().GetWidth(), 32);
    EXPECT_EQ(d.GetOffscreen().GetName(), "Other.Vector");
}

TEST_F(VectorDisplayGl, ResizeRebuildsTheTargetsAndStartsANewGeneration) {
    VectorDisplay& d = MakeDisplay();
    d.AddDot(Point(0, 0));
    EXPECT_TRUE(d.Resize(kSize, kSize)); // the same size: nothing
    EXPECT_EQ(d.drawList.dots.count, 1);
    EXPECT_EQ(d.generation, -1);
    // Cleared so that the count below covers this one resize.
    Log::Get().Clear();
    EXPECT_TRUE(d.Resize(48, 30));
    EXPECT_EQ(d.GetOffscreen().GetWidth(), 48);
    EXPECT_EQ(d.GetGlowFramebuffer(1)->GetWidth(), 16);
    EXPECT_EQ(d.GetGlowFramebuffer(1)->GetHeight(), 10);
    EXPECT_EQ(d.drawList.dots.count, 0);
    // The first real change of size moves the generation from -1 to 0 and empties the lists; the
    // same-size call above did neither.
    EXPECT_EQ(d.generation, 0);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[Framebuffer] destroy Test.Vector 64x64"), 1);
    // A rejected size is reported under the display's own name and leaves it as it was, still 48
    // wide.
    EXPECT_FALSE(d.Resize(0, 30));
    EXPECT_EQ(d.GetErrorText(), "[Test.Vector] Invalid size creation 0x30\n");
    EXPECT_EQ(d.GetWidth(), 48);
}

TEST_F(VectorDisplayGl, ReleaseFreesItsGlObjectsAndCreateBuildsThemAgain) {
    VectorDisplay& d = MakeDisplay();
    // Fetched before Release, because the test needs the old names afterwards to ask GL whether
    // the objects are gone.
    const GLuint line = d.GetPrograms()[VectorProgram_Line].program;
    const GLuint textured = d.GetTexturedBuffer();
    const GLuint history = d.GetOwnHistory().slots[3][VectorHistory_Strips].buffer;
    d.Release();
    EXPECT_FALSE(d.IsCreated());
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(d.GetName(), "");
    EXPECT_FALSE(glIsProgram(line));
    EXPECT_FALSE(glIsBuffer(textured));
    EXPECT_FALSE(glIsBuffer(history));
    EXPECT_FALSE(d.GetOwnHistory().ready);
    // Release has set the size to 0, so Create at the old size cannot take the same-size shortcut
    // and builds everything again.
    EXPECT_TRUE(d.Create("Again", kSize, kSize, nullptr));
    EXPECT_TRUE(d.IsCreated());
    EXPECT_TRUE(d.GetOwnHistory().ready);
}

namespace {

// Every GL name a display holds besides its framebuffers.
std::vector<GLuint> ProgramNames(const VectorDisplay& d) {
    std::vector<GLuint> names;
    // Slots with program 0 are skipped, so after a failed Create the length of the result tells
    // how far the build got.
    for (const VectorProgram& p : d.GetPrograms())
        if (p.program) names.push_back(p.program);
    return names;
}

} // namespace

TEST_F(VectorDisplayGl, ABrokenStageFailsWithBothMessagesDrawsNothingAndLeavesNoNameBehind) {
    struct Case {
        int source;
        const char* message;
        int programsBefore;
    };
    // programsBefore counts the programs already built when the broken stage is reached: blit is
    // built first, so 0; line fourth, so 3; dot last of the five, so 4. Changing the build order
    // changes these numbers.
    for (const Case& c : std::initializer_list<Case>{
             {VectorSource_BlitFragment, "Failed to compile shader blit_fragment", 0},
             {VectorSource_LineGeometry, "Failed to compile shader line_geometry", 3},
             {VectorSource_DotGeometry, "Failed to compile shader dot_geometry", 4}}) {
        SCOPED_TRACE(c.message);
        const char* kept = vectorShaderSources[c.source];
        // The entry stays broken only for the Create below; left in place, it would make later
        // displays fail as well.
        vectorShaderSources[c.source] = "SHADER_RAW\nvoid main() { this is not glsl }\n";
        Log::Get().Clear();
        auto d = std::make_unique<VectorDisplay>();
        bool created = true;
        {
            GlErrorsExpected compileErrors; // the driver reports the broken stage through debug output too
            created = d->Create("Broken", kSize, kSize, nullptr);
        }
        vectorShaderSources[c.source] = kept;
        EXPECT_FALSE(created);
        EXPECT_FALSE(d->IsCreated());
        const std::string log = Log::Get().GetText();
        EXPECT_EQ(CountOf(log, "[Broken.Vector] Error compiling shader:\n"), 1);
        EXPECT_EQ(CountOf(log, std::string("[Broken.Vector] ") + c.message), 1);
        // The error text holds just the summary line, while the log has the compile error heading
        // too.
        EXPECT_EQ(d->GetErrorText(), std::string("[Broken.Vector] ") + c.message + "\n");
        const std::vector<GLuint> programs = ProgramNames(*d);
        EXPECT_EQ(static_cast<int>(programs.size()), c.programsBefore);

        // Nothing drawn, nothing changed.
        target->Bind();
        Fill({0.2f, 0.4f, 0.6f, 1.0f});
        d->MoveTo(-0.5f, 0, 0);
        d->LineTo(0.5f, 0, 0);
        d->EndStrip();
        d->Render(nullptr, false);
        ExpectColor(ReadColor(target->Framebuffer(), 32, 32), {0.2f, 0.4f, 0.6f, 1.0f});
        // Although nothing was drawn, the strips are empty after Render, so a broken display used
        // frame after frame does not pile up vertices.
        EXPECT_EQ(d->drawList.strips.count, 0);
        EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target->Framebuffer()));

        // The brackets of image effects change nothing either.
        glEnable(GL_STENCIL_TEST);
        // BeginOffscreen returns the framebuffer to go back to, which EndOffscreen takes. The
        // stencil test was switched on so that a change to it would show.
        EXPECT_EQ(d->BeginOffscreen(true), target->Framebuffer());
        EXPECT_EQ(GlInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target->Framebuffer()));
        EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
        d->EndOffscreen(target->Framebuffer());
        glDisable(GL_STENCIL_TEST);

        const GLuint textured = d->GetTexturedBuffer();
        const GLuint history = d->GetOwnHistory().slots[0][VectorHistory_Dots].vertexArray;
        d.reset();
        // GL keeps a deleted program alive while it is current, so this also shows that none of
        // them was left in use.
        for (GLuint program : programs) EXPECT_FALSE(glIsProgram(program));
        EXPECT_FALSE(glIsBuffer(textured));
        EXPECT_FALSE(glIsVertexArray(history));
    }
}

// A failed Create must not count as a display that already has this size: if the same-size
// shortcut looked at the size alone, the second call would return without building anything.
TEST_F(VectorDisplayGl, ABrokenDisplayCreatedAgainAtTheSameSizeTriesAgain) {
    const char* kept = vectorShaderSources[VectorSource_TriangleFragment];
    vectorShaderSources[VectorSource_TriangleFragment] = "SHADER_RAW\nbroken\n";
    VectorDisplay d;
    {
        // The scope ends before the retry, so GL errors are expected from the first Create only.
        GlErrorsExpected compileErrors;
        EXPECT_FALSE(d.Create("Retry", kSize, kSize, nullptr));
    }
    vectorShaderSources[VectorSource_TriangleFragment] = kept;
    EXPECT_TRUE(d.Create("Retry", kSize, kSize, nullptr));
    EXPECT_TRUE(d.IsCreated());
}
