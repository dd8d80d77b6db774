// The vector test scene on a display handed in (no GL): what one frame adds,
// switch by switch, where the boxes stand, the swing and the pen it leaves.
#include "nimbar/effects/basic/fxBasicScene.h"

#include "effects/EffectClassChecks.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/NearChecks.h"

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace effect_checks;
using Type = FxAttributeType;

namespace {

// What one frame put on a display, told apart by colour and shape.
struct Counts {
    int boxTriangles = 0;
    int floorStrips = 0;
    int dots = 0;
    int bars = 0;
    int onePointStrips = 0;
    int flagTriangles = 0;
    int texturedTriangles = 0;
    int outlineStrips = 0;
    // Lets a test compare a whole frame's counts at once; the operator<< below prints both sides
    // when they differ.
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "boxes " << c.boxTriangles << ", floor " << c.floorStrips << ", dots " << c.dots << ", bars "
               << c.bars << ", one-point " << c.onePointStrips << ", flags " << c.flagTriangles << ", textured "
               << c.texturedTriangles << ", outlines " << c.outlineStrips;
}

// Sorts triangles and strips by exact colour, which works because the components 0, 0.5 and 1 have
// exact float values. Dots and textured triangles have lists of their own, so their counts are
// taken as they are. A primitive in another colour is not counted.
Counts Count(const VectorDisplay& display) {
    Counts c;
    const VectorDrawList& list = display.drawList;
    for (const VectorTriangle& t : list.triangles) {
        if (t.v[0].color == glm::vec3(0, 0.5f, 1)) ++c.boxTriangles;
        if (t.v[0].color == glm::vec3(0, 1, 0)) ++c.flagTriangles;
    }
    c.dots = list.dots.count;
    c.texturedTriangles = list.texturedTriangles.count;
    // A strip: a start marker, its points, an end marker.
    for (const VectorVertex* v = list.strips.begin(); v != list.strips.end(); ++v) {
        if (!(v->flags & PTF_LINE_STRIPSTART)) continue;
        // The walk to the end marker has no bound, so it relies on each start marker being
        // followed by an end marker.
        const VectorVertex* end = v;
        while (!(end->flags & PTF_LINE_STRIPEND)) ++end;
        // Three entries in a row: start marker at v, the point at v + 1, and the end marker at v +
        // 2 repeating the point's position. This tells the green one-point strips from the green
        // bars.
        const bool onePoint = end - v == 2 && v[1].position == v[2].position;
        if (v->color == glm::vec3(0.5f, 0.5f, 0)) ++c.floorStrips;
        else if (v->color == glm::vec3(1, 1, 1)) ++c.outlineStrips;
        else if (v->color == glm::vec3(0, 1, 0)) ++(onePoint ? c.onePointStrips : c.bars);
        v = end;
    }
    return c;
}

// One effect and the display it draws on. The effect is made straight from its class record and
// gets no timeline, so Frame sets the clock itself.
struct Scene {
    Scene() : effect(fxBasicScene::CreateInstance(fxBasicScene::DeclareAttributes())) {
        // The lists get their room here, before the first frame adds to them.
        display.drawList.Allocate(VectorDisplay::kInitialListCapacity);
    }
    // The cast to a reference throws if CreateInstance made another class, so a wrong type cannot
    // go unnoticed.
    fxBasicScene& operator*() const { return dynamic_cast<fxBasicScene&>(*effect); }
    fxBasicScene* operator->() const { return &**this; }
    // One frame at `time` seconds on an emptied display.
    Counts Frame(float time) {
        // Without this the counts and the triangle indexes of a second frame would include the
        // first one's primitives.
        display.ClearLists();
        (*this)->localTime = time;
        (*this)->AddPrimitives(display, 0);
        return Count(display);
    }
    std::unique_ptr<fxBase> effect;
    VectorDisplay display;
};

// The bounding box of the box triangles' corners, from the `first` one on.
std::pair<glm::vec3, glm::vec3> BoxBounds(const VectorDisplay& display, int first, int count) {
    // Starts inside out, so that the first corner replaces both bounds. A count of 0 returns these
    // extremes unchanged.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int i = first; i < first + count; ++i)
        for (const VectorVertex& v : display.drawList.triangles.items[static_cast<size_t>(i)].v) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
    return {lo, hi};
}

} // namespace

TEST(fxBasicScene, DeclaresItsTransformThicknessesAndSwitchesInOrder) {
    // Rows without a range, such as Transform and the switches, have only name, type and default
    // compared. For Transform the default is that of its first leaf, expected to be 0.
    ExpectOwnAttributes(*fxBasicScene::DeclareAttributes(), {{"Transform", Type::Transform2D},
                                                              {"ThicknessBlue", Type::Float, 0.3f, 0, 2},
                                                              {"ThicknessGreen", Type::Float, 0.3f, 0, 2},
                                                              {"ThicknessOrange", Type::Float, 1, 0, 2},
                                                              {"ThicknessPurple", Type::Float, 1, 0, 2},
                                                              {"ThicknessYellow", Type::Float, 1, 0, 2},
                                                              {"ThicknessWhite", Type::Float, 0.3f, 0, 2},
                                                              {"DrawDots", Type::Bool, 1},
                                                              {"DrawLines", Type::Bool, 1},
                                                              {"DrawTriangles", Type::Bool, 1},
                                                              {"DrawQuadmaps", Type::Bool, 1}});
    const FxClassInfo& info = *fxBasicScene::GetClassInfo();
    EXPECT_EQ(info.group, "Debug");
    EXPECT_EQ(info.editorColor, 0u);
    EXPECT_EQ(info.parent, fxBase::GetClassInfo());
    // Compares addresses: the registry has to hold this very record, not an equal copy.
    EXPECT_EQ(FxRegistry::GetInstance().FindClass("fxBasicScene"), &info) << "the engine's record";
    EXPECT_EQ(info.classIndex, 12);
}

TEST(fxBasicScene, SavedValuesLoadBackTheSame) {
    // The thicknesses and switches all differ from their defaults, so a value lost on loading
    // shows up. Whole numbers such as 4 come back as reals and are compared as doubles.
    ExpectSaveLoadSaveFixpoint(R"({"Class": "fxBasicScene", "Properties": {
        "Transform.Pos.y": 4, "Transform.Scale.x": 2, "ThicknessBlue": 0.5, "ThicknessGreen": 1.5,
        "ThicknessOrange": 0.25, "ThicknessPurple": 2, "ThicknessYellow": 0.75, "ThicknessWhite": 1,
        "DrawDots": false, "DrawLines": false, "DrawTriangles": false, "DrawQuadmaps": false}})");
}

TEST(fxBasicScene, AFrameAddsEveryKindOfPrimitiveEachBehindItsSwitch) {
    struct Case {
        const char* off;
        uint8_t fxBasicScene::*field;
        Counts counts;
    };
    // In the order of Counts' fields; the 48 is four boxes of 12 triangles. Each kind falls to 0
    // in exactly one case below: dots and one-point strips with DrawDots, floor, bars and outlines
    // with DrawLines, boxes and flags with DrawTriangles, textured triangles with DrawQuadmaps.
    const Counts all{48, 100, 100, 42, 42, 63, 2, 12};
    for (const Case& c : std::initializer_list<Case>{
             {"nothing", nullptr, all},
             {"DrawDots", &fxBasicScene::drawDots, {48, 100, 0, 42, 0, 63, 2, 12}},
             {"DrawLines", &fxBasicScene::drawLines, {48, 0, 100, 0, 42, 63, 2, 0}},
             {"DrawTriangles", &fxBasicScene::drawTriangles, {0, 100, 100, 42, 42, 0, 2, 12}},
             {"DrawQuadmaps", &fxBasicScene::drawQuadmaps, {48, 100, 100, 42, 42, 63, 0, 12}}}) {
        SCOPED_TRACE(c.off);
        Scene scene;
        scene->BuildText();
        // Ends the whole test, later cases included, before counts are compared without a font.
        ASSERT_NE(scene->font, nullptr) << fxBasicScene::kFontFile;
        if (c.field) (*scene).*c.field = 0;
        EXPECT_EQ(scene.Frame(0.5f), c.counts);
    }
}

TEST(fxBasicScene, WithEverySwitchOffNothingIsAddedButTheSwingAndThePenStay) {
    Scene scene;
    scene->drawDots = scene->drawLines = scene->drawTriangles = scene->drawQuadmaps = 0;
    scene->thicknessPurple = 1.5f;
    // Starting values that the frame must overwrite (rotation, position x) or keep (position y,
    // scale).
    scene->transform.rotation = 77.0f;
    scene->transform.position = {5.0f, 3.0f};
    scene->transform.scale = {2.0f, 2.0f};
    EXPECT_EQ(scene.Frame(0.5f), Counts{});
    // Also catches primitives in colours that Count does not tell apart.
    EXPECT_TRUE(scene.display.drawList.IsEmpty());
    // The swing is 20 * cos(pi * time) degrees: 0 at 0.5 s and -20 at 1 s, so a full swing takes 2
    // s. The tolerance covers the rounding of pi.
    EXPECT_NEAR(scene->transform.rotation, 20.0f * std::cos(glm::pi<float>() * 0.5f), 1e-4f);
    EXPECT_EQ(scene->transform.position, glm::vec2(-40.0f, 3.0f)) << "position y is kept";
    EXPECT_EQ(scene->transform.scale, glm::vec2(2.0f, 2.0f));
    // The pen is left magenta with the purple thickness although nothing was drawn with it.
    EXPECT_EQ(scene.display.params.penColor, glm::vec4(1, 0, 1, 1));
    EXPECT_FLOAT_EQ(scene.display.params.penThickness, 1.5f);
    scene.Frame(1.0f);
    EXPECT_FLOAT_EQ(scene->transform.rotation, -20.0f);
}

TEST(fxBasicScene, TheBoxesTurnAQuarterAboutTheVerticalAxisEveryTwoSeconds) {
    Scene scene;
    // The flags stay on and share the triangle list with the boxes, so the indexes below rely on
    // the boxes being added first, at 0 to 47.
    scene->drawDots = scene->drawLines = scene->drawQuadmaps = 0;
    scene.Frame(0.0f);
    // The first box (centre x = -20) and the second (z = 20), 12 triangles each.
    auto [lo, hi] = BoxBounds(scene.display, 0, 12);
    // Centre (-20, 0, 0) with half sizes 5, 30 and 5 gives x -25 to -15, y -30 to 30 and z -5 to
    // 5.
    ExpectNear(lo, {-25, -30, -5}, 1e-3f);
    ExpectNear(hi, {-15, 30, 5}, 1e-3f);
    std::tie(lo, hi) = BoxBounds(scene.display, 12, 12);
    ExpectNear(lo, {-5, -30, 15}, 1e-3f);
    ExpectNear(hi, {5, 30, 25}, 1e-3f);
    scene.Frame(2.0f);
    // The box from x = -20 now stands at z = -20, where the third one stood.
    std::tie(lo, hi) = BoxBounds(scene.display, 0, 12);
    // The centre went from (-20, 0, 0) to (0, 0, -20); a turn the other way would put it at z =
    // 20. After a quarter turn the sides line up with the axes again, so the bounds keep their
    // size.
    ExpectNear(lo, {-5, -30, -25}, 1e-3f);
    ExpectNear(hi, {5, 30, -15}, 1e-3f);
    for (int i = 0; i < 48; ++i)
        for (const VectorVertex& v : scene.display.drawList.triangles.items[static_cast<size_t>(i)].v) {
            EXPECT_EQ(v.color, glm::vec3(0, 0.5f, 1));
            EXPECT_FLOAT_EQ(v.thickness, 0.3f);
        }
}

TEST(fxBasicScene, EachFrameWithTheCeilingTakesTheNextBatchKey) {
    Scene scene;
    // The counter is global and other tests in the process may have moved it, so the checks are
    // relative to this value.
    const int before = TexturedQuadCounter;
    scene.Frame(0.0f);
    EXPECT_EQ(TexturedQuadCounter, before + 1);
    // Both triangles of the ceiling share one key: the counter's value before the frame raised it.
    EXPECT_EQ(scene.display.drawList.textureSetups[0].batchKey, before);
    EXPECT_EQ(scene.display.drawList.textureSetups[1].batchKey, before);
    scene.Frame(0.1f);
    EXPECT_EQ(TexturedQuadCounter, before + 2);
    // The ceiling's corners carry their texture coordinates: P (0, 0), Q (1, 0), R (0, 1), S (1, 1).
    const VectorTriangle& first = scene.display.drawList.texturedTriangles.items[0];
    EXPECT_EQ(first.v[0].position, glm::vec3(70, 40, 20));
    EXPECT_EQ(first.v[0].flags, 8);
    // The top byte holds u and the next one v, each 0 to 255, above the flag bits: Q (1, 0) gives
    // 0xff and 0x00. With u = 1 the highest bit is set, hence the comparison as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(first.v[1].flags), 0xff000008u);
    EXPECT_EQ(static_cast<uint32_t>(first.v[2].flags), 0x00ff0008u | PTF_TRIANGLE_DISCARDLINE);
    EXPECT_EQ(static_cast<uint32_t>(scene.display.drawList.texturedTriangles.items[1].v[1].flags), 0xffff0008u);
    scene->drawQuadmaps = 0;
    scene.Frame(0.2f);
    // A frame without the ceiling uses up no key.
    EXPECT_EQ(TexturedQuadCounter, before + 2);
}

TEST(fxBasicScene, ANegativeGreenThicknessDrawsBarsAndFlagsHalfAUnitThick) {
    Scene scene;
    // Written straight to the fields, below the 0 to 2 range the attributes declare.
    scene->thicknessGreen = -1.0f;
    scene->thicknessBlue = -1.0f;
    scene.Frame(0.0f);
    for (const VectorVertex& v : scene.display.drawList.strips) {
        // Green also matches the one-point strips, so their thickness is checked along with the
        // bars'.
        if (v.color == glm::vec3(0, 1, 0)) {
            EXPECT_FLOAT_EQ(v.thickness, 0.5f);
        }
    }
    for (const VectorTriangle& t : scene.display.drawList.triangles) {
        // Flags and boxes are told apart by colour: a flag's -1 becomes 0.5, a box keeps its -1.
        const bool flag = t.v[0].color == glm::vec3(0, 1, 0);
        EXPECT_FLOAT_EQ(t.v[0].thickness, flag ? 0.5f : -1.0f) << "box thickness passed on as it is";
    }
}
