/*
 * Pins down a display's settings without drawing anything: their defaults, how CopyFrom copies
 * them, and how helper functions turn op numbers into depth and blend states and put a range in
 * order. Strings are copied by value, while the shadow framebuffer and the history are held
 * through references that notice when their object is destroyed. Ops arrive as plain integers, so
 * the tables also feed numbers outside the enumerations and expect a fallback state.
 */
#include "nimbar/vector/vectordisplay/VectorDisplayParams.h"

#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/vector/vectordisplay/VectorDecayHistory.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

// The comparisons are exact, so a changed default has to be changed here too. Displays that leave
// a setting alone draw with these values.
TEST(VectorDisplayParams, StartWithTheirDefaults) {
    const VectorDisplayParams p;
    EXPECT_EQ(p.GetKind(), 0);
    EXPECT_EQ(p.decaySteps, 10.0f);
    EXPECT_EQ(p.decayFinal, 0.2f);
    EXPECT_EQ(p.decayInitial, 0.2f);
    EXPECT_EQ(p.decayRamp, 1.0f);
    EXPECT_FALSE(p.decayCamera);
    EXPECT_EQ(p.thicknessMinMax, glm::vec2(0.1f, 2.0f));
    EXPECT_EQ(p.thicknessFactor, 1.0f);
    EXPECT_EQ(p.penThickness, 0.5f);
    EXPECT_EQ(p.colorIntensity, 1.0f);
    EXPECT_EQ(p.colorBrightness, 1.0f);
    EXPECT_EQ(p.colorGamma, 1.0f);
    EXPECT_EQ(p.penColor, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(p.dotTextureName, "");
    EXPECT_EQ(p.dotDepthOp, DepthOp_Test);
    EXPECT_EQ(p.dotColorOp, ColorOp_AlphaAdd);
    EXPECT_EQ(p.lineTextureName, "");
    EXPECT_EQ(p.lineDepthOp, DepthOp_Test);
    EXPECT_EQ(p.lineColorOp, ColorOp_AlphaAdd);
    EXPECT_TRUE(p.triangleCulling);
    EXPECT_EQ(p.triangleDepthOp, DepthOp_TestWrite);
    EXPECT_EQ(p.triangleColorOp, ColorOp_Copy);
    EXPECT_EQ(p.projectionPlan, glm::vec4(0, 1, 0, 0));
    EXPECT_EQ(p.fogMask, FogMask_RGBA);
    EXPECT_EQ(p.fogZMinMax, glm::vec2(500, 1000));
    EXPECT_EQ(p.fogPower, 3.0f);
    EXPECT_EQ(p.fogColor, glm::vec3(0, 0, 0));
    // Ambient and light are both white by default and add up, so a vertex colour of 0.25 is drawn
    // as 0.5.
    EXPECT_EQ(p.ambientColor, glm::vec3(1, 1, 1));
    EXPECT_EQ(p.colorBlack, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(p.lightColor, glm::vec3(1, 1, 1));
    EXPECT_EQ(p.lightDirection, glm::vec3(0, -0.5f, -1));
    EXPECT_EQ(p.lightDiffuse, 0.0f);
    EXPECT_EQ(p.lightSpecular, 0.0f);
    EXPECT_EQ(p.lightShadow, 0.0f);
    EXPECT_EQ(p.spare, 0.0f);
    EXPECT_EQ(p.shadowBias, glm::vec2(0, 0));
    EXPECT_EQ(p.shadowFall, glm::vec2(0, 1));
    EXPECT_EQ(p.shadowPosDist, glm::vec4(0, 0, 0, 100));
    EXPECT_EQ(p.shadowBufferName, "");
    EXPECT_EQ(p.mappingFactorUv, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(p.mappingFactorMat, glm::vec4(1, 1, 1, 1));
    EXPECT_EQ(p.importColor, VectorImport_No);
    EXPECT_EQ(p.importDepth, VectorImport_No);
    EXPECT_EQ(p.exportColor, ExportColor_Add);
    // Depth export shares the enumeration of the imports, hence VectorImport_No for off; colour
    // export has ops of its own.
    EXPECT_EQ(p.exportDepth, VectorImport_No);
    // These are GL names, separate from the texture names above, which are text. 0 and null mean
    // that nothing is set.
    EXPECT_EQ(p.dotTexture, 0u);
    EXPECT_EQ(p.lineTexture, 0u);
    EXPECT_EQ(p.shadowFramebuffer.Get(), nullptr);
    EXPECT_EQ(p.history.Get(), nullptr);
}

TEST(VectorDisplayParams, CopyFromCopiesStringsAndReferencesAndNoneChangesNothing) {
    Framebuffer shadow; // no GL: never created
    VectorDecayHistory history;
    VectorDisplayParams source;
    source.decaySteps = 3.0f;
    source.lineTextureName = "Brush";
    source.shadowBufferName = "Shadow";
    source.exportColor = ExportColor_Max;
    source.lineTexture = 7;
    source.shadowFramebuffer.Set(&shadow);
    source.history.Set(&history);

    VectorDisplayParams copy;
    // The copy takes the GL texture name and both references as they are: it points to the same
    // shadow framebuffer and history as the source and makes no new objects.
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.decaySteps, 3.0f);
    EXPECT_EQ(copy.lineTextureName, "Brush");
    EXPECT_EQ(copy.shadowBufferName, "Shadow");
    EXPECT_EQ(copy.exportColor, ExportColor_Max);
    EXPECT_EQ(copy.lineTexture, 7u);
    EXPECT_EQ(copy.shadowFramebuffer.Get(), &shadow);
    EXPECT_EQ(copy.history.Get(), &history);

    source.lineTextureName = "Other"; // the copy owns its strings
    EXPECT_EQ(copy.lineTextureName, "Brush");

    // Null leaves the copy as it is. Copying onto itself must not clear a value or reference
    // before it is read, so both are checked afterwards.
    copy.CopyFrom(nullptr);
    copy.CopyFrom(&copy);
    EXPECT_EQ(copy.decaySteps, 3.0f);
    EXPECT_EQ(copy.history.Get(), &history);
}

// The params do not own these objects and must not keep a dangling pointer to them. CopyFrom has
// to give the copy references that are tracked in their own right: with a bare pointer, only the
// original would turn null when the object goes.
TEST(VectorDisplayParams, ReferencesFallBackToNoneWhenTheirObjectGoes) {
    VectorDisplayParams params;
    auto history = std::make_unique<VectorDecayHistory>();
    auto shadow = std::make_unique<Framebuffer>();
    params.history.Set(history.get());
    params.shadowFramebuffer.Set(shadow.get());
    VectorDisplayParams copy;
    copy.CopyFrom(&params);

    history.reset();
    shadow.reset();
    for (const VectorDisplayParams* p : {&params, &copy}) {
        EXPECT_EQ(p->history.Get(), nullptr);
        EXPECT_EQ(p->shadowFramebuffer.Get(), nullptr);
    }
}

TEST(VectorDisplayParams, OpTablesReadValuesOutsideTheirEnumerationAsTheDefault) {
    struct DepthCase {
        int op, fallback;
        bool test, write;
    };
    // For 0 to 3 the op works like two bits: 1 tests, 2 writes, 3 does both. In these rows the
    // fallback would give a different state than the op, so using it by mistake shows. The last
    // three rows are out of range and take the fallback: 4 with fallback 1 tests only, -1 with
    // fallback 3 tests and writes.
    for (const DepthCase& c : std::initializer_list<DepthCase>{{0, 1, false, false},
                                                               {1, 3, true, false},
                                                               {2, 1, false, true},
                                                               {3, 1, true, true},
                                                               {4, 1, true, false},
                                                               {-1, 3, true, true},
                                                               {1000000, 3, true, true}}) {
        SCOPED_TRACE(c.op);
        const VectorDepthState s = GetDepthOpState(c.op, c.fallback);
        EXPECT_EQ(s.test, c.test);
        EXPECT_EQ(s.write, c.write);
    }
    struct BlendCase {
        VectorBlendState got;
        bool enabled;
        GLenum equation, source, destination;
    };
    // The second argument is the op used when the first is out of range: 7 with 4 gives the state
    // of ColorOp_AlphaAdd, -3 with 0 that of ColorOp_Copy. Export ops take no such argument and
    // fall back to adding. The reverse subtraction takes the source away from the destination, so
    // the Sub ops darken what is already there.
    for (const BlendCase& c : std::initializer_list<BlendCase>{
             {GetColorOpBlend(ColorOp_Copy, 4), false, GL_FUNC_ADD, GL_ONE, GL_ZERO},
             {GetColorOpBlend(ColorOp_AlphaCopy, 4), true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
             {GetColorOpBlend(ColorOp_Add, 4), true, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {GetColorOpBlend(ColorOp_Max, 4), true, GL_MAX, GL_ONE, GL_ONE},
             {GetColorOpBlend(ColorOp_AlphaAdd, 0), true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE},
             {GetColorOpBlend(ColorOp_Sub, 4), true, GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE},
             {GetColorOpBlend(ColorOp_AlphaSub, 4), true, GL_FUNC_REVERSE_SUBTRACT, GL_SRC_ALPHA, GL_ONE},
             {GetColorOpBlend(7, 4), true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE},
             {GetColorOpBlend(-3, 0), false, GL_FUNC_ADD, GL_ONE, GL_ZERO},
             {GetExportColorBlend(ExportColor_Copy), false, GL_FUNC_ADD, GL_ONE, GL_ZERO},
             {GetExportColorBlend(ExportColor_Add), true, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {GetExportColorBlend(ExportColor_Max), true, GL_MAX, GL_ONE, GL_ONE},
             {GetExportColorBlend(ExportColor_Alpha), true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
             {GetExportColorBlend(4), true, GL_FUNC_ADD, GL_ONE, GL_ONE},
             {GetExportColorBlend(-1), true, GL_FUNC_ADD, GL_ONE, GL_ONE}}) {
        EXPECT_EQ(c.got.enabled, c.enabled);
        // With blending off, the equation and factors have no effect on the result, so they are
        // not compared.
        if (!c.enabled) continue;
        EXPECT_EQ(c.got.rgbEquation, c.equation);
        EXPECT_EQ(c.got.sourceFactor, c.source);
        EXPECT_EQ(c.got.destinationFactor, c.destination);
    }
}

TEST(VectorDisplayParams, OrderRangeSwapsAndSeparatesEqualEnds) {
    struct Case {
        glm::vec2 in;
        float min, max;
    };
    for (const Case& c : std::initializer_list<Case>{{{100, 900}, 100, 900}, {{900, 100}, 100, 900}, {{800, 800}, 800, 800.0001f}}) {
        // OrderRange changes its argument in place, and the case is const, so it works on a copy.
        glm::vec2 range = c.in;
        OrderRange(range);
        EXPECT_EQ(range.x, c.min);
        EXPECT_FLOAT_EQ(range.y, c.max);
        // Needed beside the check above, which accepts a few float steps of difference: near 800 a
        // step is about 0.00006, so an unchanged 800 would pass there as 800.0001. This line
        // insists that the ends really differ.
        EXPECT_LT(range.x, range.y);
    }
}
