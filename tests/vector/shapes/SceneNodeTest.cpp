/*
 * Builds small trees of nodes, which hold line or triangle shapes and child nodes, and checks what
 * a call on the root does to the subtree. Drawing appends to a VectorDisplay, whose strip points,
 * triangle count or draw counts are read back; other calls are checked through fields or a sampled
 * point. A node's own shapes come before its children's, both in drawing and in walking by length.
 * Lengths are stored while points are added, so a tree scaled later is still measured by the old
 * ones. Shared transforms and style overrides are pointers to test locals, which must outlive the
 * calls reading them.
 */
#include "nimbar/vector/shapes/SceneNode.h"

#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/VectorShapeChecks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// A bare matrix that counts its compositions.
class CountingTransform : public rvTransform {
public:
    // Leaves the matrix alone, so a value that a test writes into it survives any number of
    // compositions.
    void Compose() override { ++composed; }
    int composed = 0;
};

// glm matrices are stored by column, so index 3 is the translation column; its last element must
// stay 1 for points to be moved without being scaled.
rvTransform Translation(float x, float y, float z) {
    rvTransform t;
    t.matrix[3] = {x, y, z, 1};
    return t;
}

// The node keeps the shape, and the returned pointer serves for later changes such as adding
// indices. It must not be used once the node has been cleared.
VectorShape* AddLine(SceneNode& node, std::initializer_list<glm::vec3> points) {
    VectorShape* shape = node.AddShape();
    for (const glm::vec3& p : points) shape->AddPoint(p);
    return shape;
}

// A root with one line of length 2, and two children with a line of length
// 1 and 3 (a unit square's side, then a bend).
void BuildTree(SceneNode& root) {
    AddLine(root, {{0, 0, 0}, {2, 0, 0}});
    AddLine(*root.AddChild(), {{0, 1, 0}, {1, 1, 0}});
    // Goes 2 along y, then 1 along x, at z 1. Walking the whole tree by length, the root's line
    // covers 0 to 2, the first child 2 to 3, and this bend 3 to 6 with its corner at 5.
    AddLine(*root.AddChild(), {{5, 0, 1}, {5, 2, 1}, {4, 2, 1}});
}

// A default vertex, the expected answer when a tree is sampled outside its length.
const VectorVertex kNothing{};

} // namespace

// One transform wins and nothing is multiplied together: the shared one if set, else the node's
// own matrix if enabled, else none. With both set the line starts at (100, 0, 0), not at (100, 10,
// 0).
TEST(SceneNode, DrawsItsOwnShapesThroughItsEffectiveTransformOnly) {
    rvTransform shared = Translation(100, 0, 0);
    struct Case {
        const char* name;
        bool share;
        bool own;
        glm::vec3 first; // where the node's line starts
    };
    for (const Case& c : std::initializer_list<Case>{{"neither: untransformed", false, false, {0, 0, 0}},
                                                     {"its own matrix", false, true, {0, 10, 0}},
                                                     {"a shared transform", true, false, {100, 0, 0}},
                                                     {"a shared transform before its own matrix", true, true, {100, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        SceneNode parent;
        parent.ownMatrix = true;
        parent.matrix = Translation(0, 0, 50).matrix; // never reaches the child
        SceneNode& node = *parent.AddChild();
        // Written in every case, so the rows with `own` false show that the flag decides, not the
        // matrix's content.
        node.matrix = Translation(0, 10, 0).matrix;
        node.ownMatrix = c.own;
        if (c.share) node.sharedTransform = &shared;
        // A node is itself an rvTransform, so its own matrix is handed out as the node's address.
        EXPECT_EQ(node.GetTransform(), c.share ? &shared : c.own ? static_cast<rvTransform*>(&node) : nullptr);
        AddLine(node, {{0, 0, 0}, {1, 0, 0}});
        VectorDisplay display;
        parent.Draw(display);
        // The parent has no shapes, so both points belong to the child. The check has to stop the
        // test here because the next line reads the first element.
        ASSERT_EQ(StripPoints(display).size(), 2u);
        EXPECT_EQ(StripPoints(display)[0], c.first);
    }
}

// The source is composed once for the whole tree, not once for each of the four nodes, and copying
// also drops the shared pointer. If that pointer stayed set, it would win over the fresh copy.
TEST(SceneNode, CopyTransformGivesEveryNodeItsOwnCopyComposedOnce) {
    CountingTransform source;
    source.matrix = Translation(1, 2, 3).matrix;
    CountingTransform shared;
    SceneNode root;
    BuildTree(root);
    root.SetTransformSource(&shared);
    // Makes the tree three levels deep, so the copy has to reach past the root's direct children.
    root.children[1]->AddChild();
    root.CopyTransform(&source, true);
    EXPECT_EQ(source.composed, 1);
    const std::vector<SceneNode*> nodes = {&root, root.children[0].get(), root.children[1].get(),
                                           root.children[1]->children[0].get()};
    for (SceneNode* node : nodes) {
        EXPECT_EQ(node->GetTransform(), node);
        EXPECT_EQ(node->sharedTransform, nullptr);
        EXPECT_EQ(node->matrix, source.matrix);
    }
    source.matrix = Translation(50, 50, 50).matrix; // not copied again: no effect
    VectorDisplay display;
    root.Draw(display);
    // The first strip point is the start of the root's line, (0, 0, 0), moved by the copied
    // matrix.
    EXPECT_EQ(StripPoints(display)[0], glm::vec3(1, 2, 3));
    // A null source leaves the matrices as the earlier copy set them, even when composing is asked
    // for.
    root.CopyTransform(nullptr, true);
    EXPECT_EQ(root.matrix, Translation(1, 2, 3).matrix);
}

// The walk does not enter a child that has the same shared transform as the root, since composing
// it again would be wasted. This also hides whatever differs further down, so a transform set
// below such a child is not composed until the child stops sharing.
TEST(SceneNode, UpdateTransformsComposesAnUnsharedChildAndSkipsSharingSubtrees) {
    CountingTransform shared, other;
    SceneNode root;
    BuildTree(root);
    root.children[1]->AddChild();
    root.SetTransformSource(&shared);
    root.SetTransformSource(nullptr); // changes nothing
    root.UpdateTransforms();
    // One composition serves four nodes. It would be 0 if the null source above had cleared the
    // pointers.
    EXPECT_EQ(shared.composed, 1);

    root.children[1]->children[0]->sharedTransform = &other;
    root.UpdateTransforms();
    EXPECT_EQ(shared.composed, 2);
    EXPECT_EQ(other.composed, 0); // below a child that shares the root's: skipped
    // Without the shared pointer the child is entered, and its own child's transform is reached
    // for the first time. The shared count still rises by just one, for the root.
    root.children[1]->sharedTransform = nullptr;
    root.UpdateTransforms();
    EXPECT_EQ(shared.composed, 3);
    EXPECT_EQ(other.composed, 1);
}

TEST(SceneNode, CountsWhatItsSubtreeAppendedToTheDisplay) {
    VectorDisplay display;
    // Something already in the display makes the counts start above 0, which shows that they are
    // running totals of the display and not the node's own share.
    display.AddDot({});
    display.AddPenTriangle({}, {}, {});
    SceneNode node;
    VectorShape* line = node.AddShape();
    for (int i = 0; i < 10; ++i) line->AddPoint({float(i), 0, 0}); // marker, 10 points, end marker
    VectorShape* triangles = node.AddChild()->AddShape();
    // The integer division is intended: i from 0 to 3 gives the corners (0, 0), (1, 0), (0, 1) and
    // (1, 1).
    for (int i = 0; i < 4; ++i) triangles->AddPoint({float(i % 2), float(i / 2), 0});
    // Nine indices make three triangles, which take the triangle count from 1 to 4.
    triangles->indices = {0, 1, 2, 1, 3, 2, 0, 1, 3};
    node.Draw(display);
    EXPECT_EQ(node.countersBefore, (VectorDrawCounts{1, 0, 1, 0}));
    EXPECT_EQ(node.countersAfter, (VectorDrawCounts{1, 12, 4, 0}));
    // The child is drawn after its parent's own shapes, so its starting counts already hold the 12
    // strip vertices but no new triangle.
    EXPECT_EQ(node.children[0]->countersBefore, (VectorDrawCounts{1, 12, 1, 0}));
}

// The whole part of a bound picks the child and the fraction says how much of it to draw. A child
// whose index lies below `from` is left out entirely, so starting at 0.5 drops the first glyph
// instead of cutting it.
TEST(SceneNode, DrawsARangeByFractionsOfItsShapesAndByChildIndex) {
    // Three glyphs, each one line of length 4 along x, the second made of two lines of 2.
    SceneNode text;
    AddLine(*text.AddChild(), {{0, 0, 0}, {4, 0, 0}});
    SceneNode& second = *text.AddChild();
    AddLine(second, {{10, 0, 0}, {12, 0, 0}});
    // Both lines are 2 long, so 1.25 ends halfway along the first, at x 11, and 1.75 takes the
    // first whole and half of the second, ending at x 13.
    AddLine(second, {{12, 1, 0}, {14, 1, 0}});
    AddLine(*text.AddChild(), {{20, 0, 0}, {24, 0, 0}});
    struct Case {
        const char* name;
        float from, to;
        std::vector<glm::vec3> strip;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"two glyphs whole and half of the third", 0.0f, 2.5f,
              {{0, 0, 0}, {4, 0, 0}, {10, 0, 0}, {12, 0, 0}, {12, 1, 0}, {14, 1, 0}, {20, 0, 0}, {22, 0, 0}}},
             {"from 0.5: the first glyph skipped, the second from its start", 0.5f, 1.25f, {{10, 0, 0}, {11, 0, 0}}},
             {"the second glyph's second half only", 1.0f, 1.75f, {{10, 0, 0}, {12, 0, 0}, {12, 1, 0}, {13, 1, 0}}},
             {"nothing before the first glyph", -2.0f, -1.0f, {}}}) {
        SCOPED_TRACE(c.name);
        VectorDisplay display;
        text.DrawPartial(display, c.from, c.to);
        EXPECT_EQ(StripPoints(display), c.strip);
    }
}

// A glyph with parts of its own (a polygon glyph's walls and back face are
// its node's two children): drawn in part, its first part follows its
// outline and the second waits; once the range has passed the glyph, all of it.
TEST(SceneNode, AGlyphTheRangeHasPassedIsDrawnWithAllItsParts) {
    SceneNode text;
    SceneNode& glyph = *text.AddChild();
    AddLine(glyph, {{0, 0, 0}, {4, 0, 0}});
    AddLine(*glyph.AddChild(), {{0, 1, 0}, {4, 1, 0}});
    AddLine(*glyph.AddChild(), {{0, 2, 0}, {4, 2, 0}});
    AddLine(*text.AddChild(), {{10, 0, 0}, {14, 0, 0}});
    struct Case {
        const char* name;
        float to;
        std::vector<glm::vec3> strip;
    };
    // A glyph's parts are addressed by index as well, so a range of 0 to 1 handed down to it would
    // reach just the first part. Reaching 1 therefore has to draw the glyph whole. In the last
    // row, the remaining 0.25 of the next glyph's length 4 ends at x 11.
    for (const Case& c : std::initializer_list<Case>{
             {"half: the outline and first part by half", 0.5f, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}}},
             {"to 1: the glyph whole", 1.0f, {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {4, 1, 0}, {0, 2, 0}, {4, 2, 0}}},
             {"to 1.25: whole, then the next glyph's start", 1.25f,
              {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {4, 1, 0}, {0, 2, 0}, {4, 2, 0}, {10, 0, 0}, {11, 0, 0}}}}) {
        SCOPED_TRACE(c.name);
        VectorDisplay display;
        text.DrawPartial(display, 0.0f, c.to);
        EXPECT_EQ(StripPoints(display), c.strip);
    }
}

TEST(SceneNode, SamplesAlongTheStoredLengthsOfOwnShapesThenChildren) {
    rvTransform lift = Translation(0, 0, 10);
    SceneNode root;
    BuildTree(root);
    // The transform moves the sampled point but not the lengths. At 4.0 the sample is 1 into the
    // bend, (5, 1, 1), lifted to z 11; at 5.5 it is past the corner by 0.5, hence x 4.5.
    root.children[1]->sharedTransform = &lift;
    EXPECT_FLOAT_EQ(root.TotalLength(), 6.0f);
    struct Case {
        float length;
        glm::vec3 position;
    };
    for (const Case& c : std::initializer_list<Case>{
             {0.0f, {0, 0, 0}}, {1.0f, {1, 0, 0}}, {2.5f, {0.5f, 1, 0}}, {4.0f, {5, 1, 11}}, {5.5f, {4.5f, 2, 11}}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(root.PointAtLength(c.length).position, c.position);
    }
    // Outside its length a tree gives a default vertex, whereas a single shape falls back to its
    // first point.
    for (float beyond : {6.5f, -1.0f}) {
        const VectorVertex v = root.PointAtLength(beyond);
        EXPECT_EQ(v.position, kNothing.position);
        EXPECT_EQ(v.color, kNothing.color);
        EXPECT_EQ(v.thickness, kNothing.thickness);
    }
}

TEST(SceneNode, SetsColourByMaskAndThicknessOnShapesWithAMask) {
    SceneNode root;
    VectorShape* outline = root.AddShape();
    VectorShape* hidden = root.AddShape();
    hidden->mask = 0;
    VectorShape* front = root.AddChild()->AddShape();
    front->mask = kShapeMaskFront;
    VectorShape* back = root.children[0]->AddChild()->AddShape();
    back->mask = kShapeMaskBack;
    const glm::vec4 attribute{0, 1, 0, 1};
    // An override is read ahead of the shape's own colour, so setting a colour must also drop the
    // pointer or the new value would stay hidden.
    for (VectorShape* shape : {outline, hidden, front, back}) shape->colorOverride = &attribute;

    // A shape is recoloured when its mask shares a bit with the given one. Mask 0 shares none, so
    // the hidden shape is passed over here and by both thickness calls below.
    root.SetColorByMask({1, 0, 0, 1}, kShapeMaskOutline | kShapeMaskBack);
    struct Case {
        const VectorShape* shape;
        bool recoloured;
    };
    for (const Case& c : std::initializer_list<Case>{{outline, true}, {hidden, false}, {front, false}, {back, true}}) {
        EXPECT_EQ(c.shape->GetColor(), c.recoloured ? glm::vec4(1, 0, 0, 1) : attribute);
        EXPECT_EQ(c.shape->colorOverride == nullptr, c.recoloured);
    }

    const float width = 7.0f;
    root.SetThicknessSource(nullptr);
    for (VectorShape* shape : {outline, hidden, front, back}) EXPECT_EQ(shape->thicknessOverride, nullptr);
    root.SetThicknessSource(&width);
    for (VectorShape* shape : {outline, front, back}) EXPECT_EQ(shape->GetThickness(), 7.0f);
    EXPECT_EQ(hidden->GetThickness(), 0.3f);
    // Writes the value into the shapes and clears the pointer to `width`; otherwise 7 would still
    // be returned.
    root.SetThickness(2.0f);
    for (VectorShape* shape : {outline, front, back}) {
        EXPECT_EQ(shape->GetThickness(), 2.0f);
        EXPECT_EQ(shape->thicknessOverride, nullptr);
    }
    EXPECT_EQ(hidden->GetThickness(), 0.3f);
}

TEST(SceneNode, TranslateScaleMovesPointsAndBoxesButKeepsLengths) {
    SceneNode root;
    BuildTree(root);
    root.AddShape(); // an empty box stays empty
    root.TranslateScale({1, -1}, {2, -3});
    const VectorShape& bend = *root.children[1]->shapes[0];
    // Translation comes first, then scale: (5 + 1) * 2 is 12 and (2 - 1) * -3 is -3. The z value
    // is untouched.
    EXPECT_EQ(bend.points[1], glm::vec3(12, -3, 1));
    EXPECT_EQ(bend.bounds.min, glm::vec2(10, 3)); // the corners keep their roles: empty
    EXPECT_EQ(bend.bounds.max, glm::vec2(12, -3));
    EXPECT_TRUE(bend.bounds.IsEmpty());
    EXPECT_FLOAT_EQ(root.TotalLength(), 6.0f);
    EXPECT_TRUE(root.shapes[1]->bounds.IsEmpty());

    Bounds2D box;
    root.GrowBounds(box);
    // The bend's box, empty after the flip, is left out (its corners would reach x 12).
    EXPECT_EQ(box.min, glm::vec2(2, 0));
    // The root's line becomes a box from (2, 3) to (6, 3) and the first child's one from (2, 0) to
    // (4, 0). Both are flat in y, so the flip does not turn them empty and they make up the
    // result.
    EXPECT_EQ(box.max, glm::vec2(6, 3));
}

TEST(SceneNode, ATreeMovedAfterBuildingIsSampledAtTheSameLengths) {
    SceneNode plain, scaled;
    for (SceneNode* tree : {&plain, &scaled}) {
        BuildTree(*tree);
        VectorShape* outline = tree->children[0]->AddShape();
        // Every seventh point jumps back from x 18 to 0, which mixes short and long segments.
        for (int i = 0; i <= 40; ++i) outline->AddPoint({float(i % 7) * 3.0f, float(i) * 0.5f, 0});
    }
    scaled.TranslateScale({0, 0}, {0.1f, -0.1f});
    const float total = plain.TotalLength();
    // Compared exactly because the stored length is never measured again. Measured from the moved
    // points, it would be a tenth.
    EXPECT_EQ(scaled.TotalLength(), total);
    for (int i = 0; i <= 200; ++i) {
        const float at = total * float(i) / 200.0f;
        SCOPED_TRACE(at);
        const glm::vec3 expected = plain.PointAtLength(at).position * glm::vec3(0.1f, -0.1f, 1.0f);
        const glm::vec3 got = scaled.PointAtLength(at).position;
        EXPECT_NEAR(got.x, expected.x, 1e-4f);
        EXPECT_NEAR(got.y, expected.y, 1e-4f);
        EXPECT_NEAR(got.z, expected.z, 1e-4f);
    }
}

TEST(SceneNode, DrawsSimplifiedStripsAfterTheEpsilonReachedEveryShape) {
    SceneNode root;
    VectorShape* straight = AddLine(root, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}});
    VectorShape* lone = AddLine(*root.AddChild(), {{5, 5, 5}});
    VectorShape* filled = AddLine(*root.children[0]->AddChild(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Must come before the epsilon is set: a shape with indices counts as triangles and is not
    // simplified.
    filled->indices = {0, 1, 2};
    root.SetLodEpsilon(0.1f);
    EXPECT_EQ(root.lodEpsilon, 0.1f);
    // Point 2 lies about 0.63 from the line between the ends and is kept; point 1 then lies on the
    // line from 0 to 2 and goes.
    EXPECT_EQ(straight->simplifiedIndices, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(lone->simplifiedIndices, (std::vector<int32_t>{0}));
    EXPECT_TRUE(filled->simplifiedIndices.empty());
    VectorDisplay display;
    root.DrawSimplified(display);
    EXPECT_EQ(StripPoints(display), (std::vector<glm::vec3>{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}}));
    EXPECT_EQ(StripCount(display), 1); // the lone point draws nothing
    // The triangle is drawn from its indices although it has no simplified ones.
    EXPECT_EQ(display.drawList.triangles.count, 1);
}

// Pointers obtained from AddShape or AddChild are dead after Clear, so just the root is read
// afterwards.
TEST(SceneNode, ClearDeletesShapesAndChildren) {
    SceneNode root;
    BuildTree(root);
    root.Clear();
    EXPECT_TRUE(root.shapes.empty());
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.TotalLength(), 0.0f);
    root.Draw(); // no current buffer: nothing, and nothing breaks
    root.DrawPartial(0.0f, 1.0f);
    root.DrawSimplified();
}
