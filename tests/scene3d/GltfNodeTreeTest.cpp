// The node tree of glTF models without GL: faulty files refused piece by
// piece, nodes built once, local and world matrices, the pose of the first
// animation, skins, and lights from files or by default.
#include "nimbar/scene3d/GltfNodeTree.h"

#include "nimbar/core/Log.h"
#include "nimbar/scene3d/GltfFile.h"
#include "scene3d/GltfTestDocuments.h"
#include "support/CountOf.h"
#include "support/NearChecks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace gltf_test;

namespace {

// glm::angleAxis wants radians and a unit axis, so the degrees are converted here. The quaternion
// holds the half angle: 90 degrees gives w = cos 45 and z = sin 45, both about 0.7071.
glm::quat AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

// The rotation quaternion of an angle about z as the file stores it (x, y, z, w).
std::vector<float> StoredAboutZ(float degrees) {
    // glm's quaternion constructor takes w first while the file puts it last, so the parts are
    // listed by name instead of being copied as a block.
    const glm::quat q = AboutZ(degrees);
    return {q.x, q.y, q.z, q.w};
}

// A tree built from a file of the test archive, its log kept.
struct BuiltFile {
    // The log is shared by the whole program, so it is cleared first; the copy taken at the end
    // then holds just the lines of this one read and build.
    explicit BuiltFile(const std::string& path) {
        Log::Get().Clear();
        read = ReadGltfFile(path, document);
        // A file that could not be read leaves the tree unbuilt. Tests therefore assert `read`
        // before they look at `tree`.
        if (read) tree.Build(document, path, nullptr);
        log = Log::Get().GetText();
    }
    platform::GltfDocument document;
    GltfNodeTree tree;
    bool read = false;
    std::string log;
};

} // namespace

// Each row builds one file and compares its log line and the sizes of the tree. A dangling index
// such as 99 loses the reference and keeps the primitive, while bad positions or indices lose the
// primitive and leave its mesh behind empty: 1 mesh, 0 primitives.
TEST(GltfNodeTree, FaultyFilesLoseOnlyTheFaultyPartWithOneLogLineEach) {
    struct Case {
        const char* file;
        const char* line; // logged once; "" for none
        // Primitives are summed over all meshes. Two lights are the default pair, added when the
        // file brings none of its own.
        size_t meshes, primitives, nodes, lights;
        // Whether the tree has bounds at all. In the table this is true exactly where at least one
        // primitive survives.
        bool bounds;
    };
    // Two rows are worth working out. Sparse values of 24 bytes at 8 end at 32, past a view of 24.
    // Sparse indices of 4 bytes at -4 end at 0, which a check of the end alone would let through,
    // so the negative offset has to be refused as such. The node listed again in the recursive
    // file must also not send the build round forever.
    for (const Case& c : std::initializer_list<Case>{
             {"gltf/bad-accessor.glb", "mesh 0 primitive 0: NORMAL names accessor 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-buffer.glb", "bufferView 4 names buffer 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-material.glb", "mesh 0 primitive 0 names material 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-texture.glb", "material 0 names texture 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-image.glb", "texture 0 names image 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/texture-without-image.glb", "texture 0 names no image", 1, 1, 1, 2, true},
             {"gltf/bad-sampler.glb", "texture 0 names sampler 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-node.glb", "node 0 names child node 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-scene-node.glb", "scene 0 names node 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-mesh.glb", "node 1 names mesh 99, which does not exist", 1, 1, 2, 2, true},
             {"gltf/bad-skin.glb", "node 0 names skin 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-joint.glb", "skin 0 names joint node 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-light.glb", "node 0 names light 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-channel-sampler.glb", "animation 0 names sampler 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/bad-channel-node.glb", "animation 0 names node 99, which does not exist", 1, 1, 1, 2, true},
             {"gltf/view-past-buffer.glb", "bufferView 0: 100000 bytes at 0 pass the end of buffer 0 (140 bytes)", 1, 0, 1, 2, false},
             {"gltf/accessor-past-view.glb", "accessor 0: 5 elements at 0 pass the end of bufferView 0 (48 bytes)", 1, 0, 1, 2, false},
             {"gltf/float-indices.glb", "mesh 0 primitive 0: left out, its indices are not unsigned integers", 1, 0, 1, 2, false},
             {"assimp/IndexOutOfRange/IndexOutOfRange.gltf", "mesh 0 primitive 0: left out, index 255 of 24 vertices", 1, 0, 2, 2, false},
             {"assimp/TestNoRootNode/NoScene.gltf", "the default scene 0 does not exist", 0, 0, 0, 2, false},
             {"gltf/no-meshes.glb", "", 0, 0, 1, 2, false},
             {"assimp/RecursiveNodes/RecursiveNodes.gltf", "node 0 is listed again, built once", 0, 0, 2, 2, false},
             {"gltf/shared-child.glb", "node 0 is listed again, built once", 1, 1, 3, 2, true},
             // Sparse positions whose block breaks a rule: the accessor, and so the primitive, go.
             {"gltf/bad-sparse-count.glb", "accessor 4: sparse count 5 is not 1 to 4", 1, 0, 1, 2, false},
             {"gltf/bad-sparse-index-type.glb", "accessor 4: sparse indices are not unsigned integers", 1, 0, 1, 2, false},
             {"gltf/bad-sparse-repeat.glb", "accessor 4: sparse index 2 follows 2", 1, 0, 1, 2, false},
             {"gltf/bad-sparse-past-count.glb", "accessor 4: sparse index 4 of 4 elements", 1, 0, 1, 2, false},
             {"gltf/bad-sparse-indices-view.glb", "accessor 4: sparse indices name bufferView 99, which does not exist", 1, 0, 1, 2, false},
             {"gltf/bad-sparse-values-past.glb", "accessor 4: sparse values: 24 bytes at 8 pass the end of bufferView 5 (24 bytes)", 1, 0, 1, 2, false},
             {"gltf/bad-sparse-negative-offset.glb", "accessor 4: sparse indices: 4 bytes at -4 pass the end of bufferView 4 (4 bytes)", 1, 0, 1, 2, false},
             {"gltf/lights.glb", "", 1, 1, 5, 4, true}}) {
        SCOPED_TRACE(c.file);
        const BuiltFile built(c.file);
        // An unread file has no tree worth comparing. The assertion leaves the whole test, so the
        // rows after it do not run.
        ASSERT_TRUE(built.read);
        if (*c.line) {
            // The closing newline is part of the text sought, so a longer message that merely
            // starts the same does not count. Exactly one match also catches a fault reported
            // twice.
            EXPECT_EQ(CountOf(built.log, std::string("[gltf] ") + c.file + ": " + c.line + "\n"), 1) << built.log;
        } else {
            EXPECT_EQ(CountOf(built.log, "[gltf]"), 0) << built.log;
        }
        EXPECT_EQ(built.tree.meshes.size(), c.meshes);
        EXPECT_EQ(built.tree.PrimitiveCount(), static_cast<int>(c.primitives));
        EXPECT_EQ(built.tree.nodes.size(), c.nodes);
        EXPECT_EQ(built.tree.lights.size(), c.lights);
        EXPECT_EQ(built.tree.bounds.valid, c.bounds);
    }
}

// One infinite coordinate taken into the bounds would make the extent and the radius infinite and
// useless for framing the model, so such values have to be passed over while the others still
// count.
TEST(GltfNodeTree, BoundsOfPositionsWithoutMinAndMaxComeFromTheFiniteOnes) {
    const BuiltFile built("assimp/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb");
    ASSERT_TRUE(built.read);
    const GltfBounds& b = built.tree.bounds;
    ASSERT_TRUE(b.valid);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(b.min[i]) && std::isfinite(b.max[i]));
        // Holds on each axis only if at least one finite value was taken in; bounds left at
        // inverted starting values would fail here.
        EXPECT_LE(b.min[i], b.max[i]);
    }
    EXPECT_TRUE(std::isfinite(b.radius));
    EXPECT_GT(b.radius, 0.0f);
}

// The last row fixes the order of the steps: (1, 0, 0) scaled by 2 is (2, 0, 0), turned 90 degrees
// about z is (0, 2, 0), moved by 10 is (10, 2, 0). Moving before turning would end at (0, 12, 0)
// instead.
TEST(GltfNodeTree, LocalMatricesComeFromTranslationRotationAndScaleUnlessTheFileGaveOne) {
    struct Case {
        glm::vec3 translation;
        glm::quat rotation;
        glm::vec3 scale;
        glm::vec3 point, moved; // where the local matrix takes `point`
    };
    for (const Case& c : std::initializer_list<Case>{
             {{0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
             {{1, 2, 3}, glm::quat(1, 0, 0, 0), {1, 1, 1}, {0, 0, 0}, {1, 2, 3}},
             {{0, 0, 0}, AboutZ(90), {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
             {{0, 0, 0}, glm::quat(1, 0, 0, 0), {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
             // Scale, then rotate, then translate.
             {{10, 0, 0}, AboutZ(90), {2, 2, 2}, {1, 0, 0}, {10, 2, 0}}}) {
        GltfNode node;
        node.translation = c.translation;
        node.rotation = c.rotation;
        node.scale = c.scale;
        node.UpdateLocalMatrix();
        // The 1 in w lets the translation column take part; with 0 the point would be treated as a
        // direction and not be moved.
        const glm::vec3 got = glm::vec3(node.localMatrix * glm::vec4(c.point, 1.0f));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.moved[i], 1e-5f);
    }
    GltfNode fromFile;
    fromFile.localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(5, 6, 7));
    // With this flag set, rebuilding leaves the stored matrix alone. The translation of (1, 1, 1)
    // is there to show that it is ignored: the node stays at (5, 6, 7).
    fromFile.hasFileMatrix = true;
    fromFile.translation = {1, 1, 1};
    fromFile.UpdateLocalMatrix();
    ExpectNear(fromFile.localMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(5, 6, 7)), 1e-5f);
}

// The order of the three checks matters, because asking a node for its world matrix also rebuilds
// and stores its own local matrix, which changes what its descendants read afterwards.
TEST(GltfNodeTree, WorldMatricesTakeTheAncestorsStoredMatricesAndTheNodesOwnRebuilt) {
    GltfNode root, parent, child;
    // Only the parent pointers are set, since the world matrix is found by walking upwards. The
    // nodes are plain locals and must all outlive the calls.
    parent.parent = &root;
    child.parent = &parent;
    // Written straight into the matrix without the file flag, so the root is never asked for its
    // own world matrix here: that would rebuild it from its untouched translation and lose the
    // 100.
    root.localMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0));
    parent.translation = {0, 10, 0}; // not rebuilt: the stored identity stays
    child.translation = {0, 0, 1};   // rebuilt
    // The parent's 10 is missing: its stored matrix is still the identity, giving 100 + 0 in x and
    // 1 in z.
    ExpectNear(child.GetWorldMatrix(), glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 1)), 1e-5f);
    // This call stores the parent's rebuilt matrix, which is why the same question to the child in
    // the next check now includes the 10.
    ExpectNear(parent.GetWorldMatrix(), glm::translate(glm::mat4(1.0f), glm::vec3(100, 10, 0)), 1e-5f);
    ExpectNear(child.GetWorldMatrix(), glm::translate(glm::mat4(1.0f), glm::vec3(100, 10, 1)), 1e-5f);
}

// The skin's joints lie inside the chain, so the mesh of link 0 needs the world matrix of link 4,
// which is deeper than itself. Joint matrices worked out before the nodes below are placed would
// be stale here.
TEST(GltfNodeTree, EveryMeshAndJointOfAChainTakesItsWorldMatrixFromTheNodesAbove) {
    // Each link moves 1 along its x and turns 30 degrees about z; every link holds a mesh skinned to links 1 and 4.
    constexpr int kLinks = 6;
    TestDocument d;
    int below = -1;
    // Built from the far end backwards, because a node is added with the indices of its children,
    // which must exist by then.
    for (int k = kLinks - 1; k >= 0; --k) {
        Document::Node link = WithMesh(d.Triangle());
        link.hasTranslation = link.hasRotation = true;
        link.translation = {1, 0, 0};
        const glm::quat turn = AboutZ(30);
        link.rotation = {turn.x, turn.y, turn.z, turn.w};
        // The skin is added to the document only after the loop. The index is looked up when the
        // tree is built, so naming it early does no harm.
        link.skin = 0;
        below = d.AddNode(link, below >= 0 ? std::vector<int>{below} : std::vector<int>{});
    }
    d.Scene({below});
    // Node k is link kLinks - 1 - k: the first link is the last node added.
    const auto nodeOfLink = [&](int link) { return kLinks - 1 - link; };
    // The last -1 means no inverse bind matrices, which is why the expected joint matrices below
    // have no bind factor.
    d.document.skins.push_back({"", {nodeOfLink(1), nodeOfLink(4)}, -1, -1});
    // Moves the first link from x = 1 to x = 5, so it stands at 5 at one second and at 3 at half a
    // second, and everything below it moves along.
    d.Animate(nodeOfLink(0), platform::GltfPath_Translation, {0, 1}, {1, 0, 0, 1, 5, 0}, 3);
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    // The build has already posed the tree at one second, so the step back to 0.5 is what makes
    // every matrix in the chain change.
    for (float time : {1.0f, 0.5f}) {
        SCOPED_TRACE(time);
        tree.UpdateAnimation(time);
        std::vector<glm::mat4> world;
        glm::mat4 above(1.0f);
        for (int link = 0; link < kLinks; ++link) {
            const GltfNode& node = *tree.FindNodeByIndex(nodeOfLink(link));
            // The expected matrix is multiplied up link by link, apart from the tree's own
            // matrices. The translation is read from the node so that the animated first link
            // counts with its present value.
            world.push_back(above = above * glm::translate(glm::mat4(1.0f), node.translation) * glm::mat4_cast(AboutZ(30)));
        }
        for (int link = 0; link < kLinks; ++link) {
            SCOPED_TRACE(link);
            const GltfMesh& mesh = *tree.FindNodeByIndex(nodeOfLink(link))->mesh;
            ExpectNear(mesh.modelMatrix, world[static_cast<size_t>(link)], 1e-5f);
            ASSERT_EQ(mesh.jointCount, 2);
            // The joint's world matrix seen from the mesh's own space. For link 1, which is the
            // first joint itself, this is the identity.
            ExpectNear(mesh.jointMatrices[0], glm::inverse(world[static_cast<size_t>(link)]) * world[1], 1e-5f);
            ExpectNear(mesh.jointMatrices[1], glm::inverse(world[static_cast<size_t>(link)]) * world[4], 1e-5f);
        }
    }
}

// The skinned node and the joint hang under different roots. The joint matrix must come from the
// joint's present chain of local matrices and not from a world matrix remembered from the last
// full update.
TEST(GltfNodeTree, UpdatingOneSubtreeReadsItsJointsInAnotherAsTheyStandNow) {
    TestDocument d;
    const int joint = d.AddNode(Translated(0, 2, 0));
    const int top = d.AddNode(Translated(0, 0, 5), {joint});
    Document::Node holder = WithMesh(d.Triangle());
    holder.skin = 0;
    const int skinned = d.AddNode(holder);
    d.Scene({skinned, top});
    d.document.skins.push_back({"", {joint}, -1, -1});
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    const GltfMesh& mesh = *tree.meshes[0];
    ExpectNear(mesh.jointMatrices[0], glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 5)), 1e-5f);
    GltfNode& moved = *tree.FindNodeByIndex(top);
    moved.translation = {0, 0, 7};
    // Needed by hand: the joint below reads the stored matrix of its ancestor, so setting the
    // translation alone would still give z = 5.
    moved.UpdateLocalMatrix();
    tree.FindNodeByIndex(skinned)->UpdateWorld(); // the joint's tree is not updated
    ExpectNear(mesh.jointMatrices[0], glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 7)), 1e-5f);
}

TEST(GltfNodeTree, MeshesAreNamedAfterTheirNodeAndPlacedByIt) {
    TestDocument d;
    const int unnamed = d.AddNode(WithMesh(d.Triangle()));
    const int named = d.AddNode(WithMesh(d.Triangle(), "Named"));
    const int top = d.AddNode(Translated(0, 5, 0), {unnamed, named});
    d.Scene({top});
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    ASSERT_EQ(tree.meshes.size(), 2u);
    EXPECT_EQ(tree.meshes[0]->name, "noname");
    EXPECT_EQ(tree.meshes[1]->name, "Named");
    ExpectNear(tree.meshes[0]->modelMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(0, 5, 0)), 1e-5f);
    ASSERT_EQ(tree.roots.size(), 1u);
    EXPECT_EQ(tree.roots[0]->children.size(), 2u);
    // `nodes` owns the nodes and `roots` merely points into it. Children are stored before their
    // parent, so the single root comes last.
    EXPECT_EQ(tree.nodes.back().get(), tree.roots[0]) << "a node follows its children";
    EXPECT_EQ(tree.FindNodeByIndex(named)->mesh, tree.meshes[1].get());
    // Bounds are the meshes' own, in their local space.
    EXPECT_EQ(tree.bounds.min, glm::vec3(0, 0, 0));
    // The parent's move of 5 in y is left out; with it the box would reach from y = 5 to 6.
    EXPECT_EQ(tree.bounds.max, glm::vec3(1, 1, 0));
}

// The animation ends at 0.5, before the one second at which the build poses it, so the last key's
// (2, 0, 0) is used and nothing is extrapolated to 4.
TEST(GltfNodeTree, TheBuildPosesAnAnimationAtOneSecondClampedToItsLastKey) {
    TestDocument d;
    const int mover = d.AddNode(WithMesh(d.Triangle()));
    d.Scene({mover});
    d.Animate(mover, platform::GltfPath_Translation, {0.0f, 0.5f}, {0, 0, 0, 2, 0, 0}, 3);
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    ASSERT_EQ(tree.animations.size(), 1u);
    EXPECT_EQ(tree.animations[0].start, 0.0f);
    EXPECT_EQ(tree.animations[0].end, 0.5f);
    EXPECT_EQ(tree.FindNodeByIndex(mover)->translation, glm::vec3(2, 0, 0));
    ExpectNear(tree.meshes[0]->modelMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(2, 0, 0)), 1e-5f);
    // The return value tells whether the end was reached. At 0.25, half way between the keys, it
    // is false and x is half of 2.
    EXPECT_FALSE(tree.UpdateAnimation(0.25f));
    EXPECT_EQ(tree.FindNodeByIndex(mover)->translation, glm::vec3(1, 0, 0));
    EXPECT_TRUE(tree.UpdateAnimation(0.5f)) << "the end is reached";
}

TEST(GltfNodeTree, WithoutAnimationsAPoseChangesNothing) {
    TestDocument d;
    d.Scene({d.AddNode(WithMesh(d.Triangle()))});
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    // With nothing to play the animation counts as ended, so the answer is true and the nodes keep
    // their places.
    EXPECT_TRUE(tree.UpdateAnimation(3.0f));
    ExpectNear(tree.meshes[0]->modelMatrix, glm::mat4(1.0f), 1e-5f);
}

// A quaternion and its negative are the same turn, so one of them may have to be negated before
// mixing. From 170 to -170 degrees the dot product is about -0.98: the short way passes through
// 180 degrees, the long way would pass through 0.
TEST(GltfNodeTree, RotationsPassAlongTheShorterArc) {
    struct Case {
        float from, to; // degrees about z
        float halfway;  // the turn at t = 0.5, in degrees either way round
    };
    for (const Case& c : std::initializer_list<Case>{{0.0f, 180.0f, 90.0f}, {170.0f, -170.0f, 180.0f},
                                                     {-30.0f, 30.0f, 0.0f}, {0.0f, 90.0f, 45.0f}}) {
        SCOPED_TRACE(c.from);
        TestDocument d;
        const int turner = d.AddNode({});
        d.Scene({turner});
        // The values of both keys stand one after the other, four floats to a key.
        std::vector<float> values = StoredAboutZ(c.from);
        const std::vector<float> to = StoredAboutZ(c.to);
        values.insert(values.end(), to.begin(), to.end());
        d.Animate(turner, platform::GltfPath_Rotation, {0.0f, 1.0f}, values, 4);
        GltfNodeTree tree;
        tree.Build(d.document, "made", nullptr);
        tree.UpdateAnimation(0.5f);
        const glm::quat got = tree.FindNodeByIndex(turner)->rotation;
        EXPECT_NEAR(got.x, 0.0f, 1e-5f);
        EXPECT_NEAR(got.y, 0.0f, 1e-5f);
        // Half a turn apart, both ways are as short: the turn's size is what counts.
        EXPECT_NEAR(std::fabs(got.w), std::cos(glm::radians(c.halfway) / 2), 1e-5f);
        EXPECT_NEAR(std::fabs(got.z), std::sin(glm::radians(c.halfway) / 2), 1e-5f);
    }
}

// Spherical mixing divides by the sine of the angle between the two rotations. Here the cosine of
// 0.0001 rounds to 1 as a float, so the angle would come out as 0 and the division would fail; a
// plain mix of the components avoids it.
TEST(GltfNodeTree, NearlyEqualRotationsAreMixedLinearly) {
    TestDocument d;
    const int turner = d.AddNode({});
    d.Scene({turner});
    const float tiny = 1e-4f;
    d.Animate(turner, platform::GltfPath_Rotation, {0.0f, 1.0f}, {0, 0, 0, 1, 0, 0, std::sin(tiny), std::cos(tiny)}, 4);
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    tree.UpdateAnimation(0.5f);
    const glm::quat got = tree.FindNodeByIndex(turner)->rotation;
    EXPECT_FLOAT_EQ(got.z, std::sin(tiny) * 0.5f);
    EXPECT_FLOAT_EQ(got.w, 1.0f + (std::cos(tiny) - 1.0f) * 0.5f);
}

// The 9s are the tangents. A 9 in a pose would mean that a tangent was read as a value.
TEST(GltfNodeTree, CubicSplinesPoseWithTheirValuesAndNotTheirTangents) {
    TestDocument d;
    const int mover = d.AddNode({});
    d.Scene({mover});
    // (in-tangent, value, out-tangent) for each of the two keys.
    d.Animate(mover, platform::GltfPath_Translation, {0.0f, 1.0f},
              {9, 9, 9, 0, 0, 0, 9, 9, 9, 9, 9, 9, 2, 0, 0, 9, 9, 9}, 3, platform::GltfInterpolation_CubicSpline);
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    // Of the six vectors in the file only the middle one of each three is kept, so the outputs
    // match the two keys one to one.
    ASSERT_EQ(tree.animations[0].samplers[0].outputs.size(), 2u);
    tree.UpdateAnimation(0.5f);
    EXPECT_EQ(tree.FindNodeByIndex(mover)->translation, glm::vec3(1, 0, 0));
    tree.UpdateAnimation(1.0f);
    EXPECT_EQ(tree.FindNodeByIndex(mover)->translation, glm::vec3(2, 0, 0));
}

TEST(GltfNodeTree, AnAnimatedNodeHoldingNothingMovesTheMeshesBelowIt) {
    TestDocument d;
    const int child = d.AddNode(WithMesh(d.Triangle()));
    const int mover = d.AddNode(Named("Mover"), {child});
    d.Scene({mover});
    d.Animate(mover, platform::GltfPath_Translation, {0.0f, 2.0f}, {0, 0, 0, 0, 4, 0}, 3);
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    // The build's pose at one second is half way through the two seconds, hence y = 2.
    ExpectNear(tree.meshes[0]->modelMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)), 1e-5f);
    tree.UpdateAnimation(2.0f);
    ExpectNear(tree.meshes[0]->modelMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(0, 4, 0)), 1e-5f);
}

// Groups are filled by position and not by key: five scalars make (1, 2, 3, 4) and then (5, 0, 0,
// 0), the missing three read as zero and not from past the end of the data.
TEST(GltfNodeTree, ScalarOutputsAreTakenFourAtATimeAndAShortGroupReadsZero) {
    TestDocument d;
    const int node = d.AddNode({});
    d.Scene({node});
    d.Animate(node, platform::GltfPath_Weights, {0.0f, 1.0f}, {1, 2, 3, 4, 5}, 1);
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    const std::vector<glm::vec4>& outputs = tree.animations[0].samplers[0].outputs;
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0], glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(outputs[1], glm::vec4(5, 0, 0, 0));
}

// The number in a made-up name is the position in the list and not a count of the unnamed ones:
// the first unnamed animation is "Anim:1" because a named one stands at 0. Names of 300 characters
// keep their first 255.
TEST(GltfNodeTree, UnnamedAnimationsAndSkinsAreNumberedAndLongNamesCut) {
    TestDocument d;
    const int node = d.AddNode({});
    d.Scene({node});
    const std::string longName(300, 'n');
    d.Animate(node, platform::GltfPath_Translation, {0, 1}, {0, 0, 0, 1, 0, 0}, 3, 0, longName);
    d.Animate(node, platform::GltfPath_Translation, {0, 1}, {0, 0, 0, 1, 0, 0}, 3);
    for (const char* name : {"Rig", "", ""}) d.document.skins.push_back({name, {node}, -1, -1});
    d.document.skins[0].name = longName;
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    ASSERT_EQ(tree.animations.size(), 2u);
    EXPECT_EQ(tree.animations[0].name, std::string(255, 'n'));
    EXPECT_EQ(tree.animations[1].name, "Anim:1");
    ASSERT_EQ(tree.skins.size(), 3u);
    EXPECT_EQ(tree.skins[0].name, std::string(255, 'n'));
    EXPECT_EQ(tree.skins[1].name, "Skin:1");
    EXPECT_EQ(tree.skins[2].name, "Skin:2");
}

TEST(GltfNodeTree, SkinsKeepTheirFirst128JointsAndBindTheRestOfTheirJointsWhereTheyStand) {
    TestDocument d;
    std::vector<int> joints;
    // Joint i stands at y = i, so each expected matrix below tells which joint and which bind
    // matrix were paired.
    for (int i = 0; i < 130; ++i) joints.push_back(d.AddNode(Translated(0, static_cast<float>(i), 0)));
    const int skinned = d.AddNode(WithMesh(d.Triangle()));
    d.document.nodes[static_cast<size_t>(skinned)].skin = 0;
    // The joints and the skinned node are all roots of the scene, so no parent adds to their
    // places and the mesh's own inverse is the identity.
    std::vector<int> roots = joints;
    roots.push_back(skinned);
    d.Scene(roots);
    // Two inverse bind matrices for 130 joints.
    std::vector<float> binds;
    for (float y : {-1.0f, -2.0f}) {
        const glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0, y, 0));
        // Written column by column, the order in which glTF stores matrices: k / 4 is the column
        // and k % 4 the row, so the translation lands in elements 12 to 14.
        for (int k = 0; k < 16; ++k) binds.push_back(m[k / 4][k % 4]);
    }
    d.document.skins.push_back({"Rig", joints, -1, d.Floats(binds, 16)});
    Log::Get().Clear();
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "[gltf] made: skin 0 has more than 128 joints, the first 128 kept\n"), 1);
    ASSERT_EQ(tree.skins[0].joints.size(), 128u);
    const GltfMesh& mesh = *tree.meshes[0];
    EXPECT_EQ(mesh.jointCount, 128);
    // Joint j stands at y = j: J x inverse bind.
    ExpectNear(mesh.jointMatrices[0], glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0)), 1e-5f);
    // Joint 0 gives 0 - 1 and joint 1 gives 1 - 2, both -1. Joint 127 has no inverse bind matrix
    // of its own and takes the identity, which leaves 127.
    ExpectNear(mesh.jointMatrices[1], glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0)), 1e-5f);
    ExpectNear(mesh.jointMatrices[127], glm::translate(glm::mat4(1.0f), glm::vec3(0, 127, 0)), 1e-5f);
}

TEST(GltfNodeTree, JointMatricesWithoutInverseBindsAreTheMeshesInverseTimesTheJoint) {
    TestDocument d;
    const int joint = d.AddNode(Translated(0, 2, 0));
    Document::Node holder = WithMesh(d.Triangle());
    holder.skin = 0;
    holder.hasTranslation = true;
    holder.translation = {1, 0, 0};
    const int skinned = d.AddNode(holder);
    d.Scene({joint, skinned});
    d.document.skins.push_back({"", {joint}, -1, -1});
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    const GltfMesh& mesh = *tree.meshes[0];
    EXPECT_EQ(mesh.jointCount, 1);
    // The mesh stands at x = 1 and the joint at y = 2. Taking the mesh's place back out gives x =
    // -1; without the inverse x would be 0.
    ExpectNear(mesh.jointMatrices[0], glm::translate(glm::mat4(1.0f), glm::vec3(-1, 2, 0)), 1e-5f);
}

TEST(GltfNodeTree, LightsOfAFileTakeItsValuesAndANamedParentsName) {
    const BuiltFile built("gltf/lights.glb");
    ASSERT_TRUE(built.read);
    ASSERT_EQ(built.tree.lights.size(), 4u);
    ASSERT_EQ(built.tree.meshes.size(), 1u) << "the lamp's node holds a mesh and a light: both built";
    // In creation order: the lamp, the sun, the spot below "Holder", the lonely light.
    const SceneLight& lamp = built.tree.lights[0];
    EXPECT_STREQ(lamp._mName, "Lamp");
    EXPECT_EQ(lamp.type, SceneLightType_Point);
    EXPECT_EQ(lamp.range, 10.0f) << "a point light of range 0 reaches 10";
    EXPECT_FLOAT_EQ(lamp.intensity, 2.0f);
    EXPECT_EQ(lamp.color, glm::vec3(1.0f, 0.5f, 0.25f));
    EXPECT_EQ(lamp.bEnabled, 1);
    const SceneLight& sun = built.tree.lights[1];
    EXPECT_STREQ(sun._mName, "Sun");
    EXPECT_EQ(sun.type, SceneLightType_Directional);
    EXPECT_EQ(sun.range, 0.0f) << "a directional light keeps range 0";
    // The field holds the direction vector times 57.29578, the degrees in a radian, and not angles
    // about the axes: the direction (-1, 0, 0) gives -57.29578 in x.
    EXPECT_NEAR(sun._vRot.x, -57.29578f, 1e-3f) << "turned a quarter about y, it shines along -x";
    const SceneLight& spot = built.tree.lights[2];
    EXPECT_STREQ(spot._mName, "Holder");
    EXPECT_EQ(spot.type, SceneLightType_Spot);
    EXPECT_EQ(spot.range, 4.0f);
    // Cones are kept as cosines of the file's angles in radians, so the narrower inner cone has
    // the larger number: about 0.98 against 0.83.
    EXPECT_FLOAT_EQ(spot.innerConeCos, std::cos(0.2f));
    EXPECT_FLOAT_EQ(spot.outerConeCos, std::cos(0.6f));
    EXPECT_EQ(spot._vPos, glm::vec3(0, 5, 0));
    const SceneLight& lonely = built.tree.lights[3];
    // A light without any name to take gets one that starts with "0x"; only that beginning is
    // compared.
    EXPECT_EQ(std::string(lonely._mName).rfind("0x", 0), 0u) << lonely._mName;
}

TEST(GltfNodeTree, AFileWithoutLightsGetsTheKeyAndFillLights) {
    TestDocument d;
    d.Scene({d.AddNode(WithMesh(d.Triangle()))});
    GltfNodeTree tree;
    tree.Build(d.document, "made", nullptr);
    struct Case {
        const char* name;
        glm::vec3 direction, position;
        float intensity;
    };
    // Degrees in a radian, the factor the light's direction is stored with. The vectors in the
    // table have length 1 before it: 0.25 + 0.25 + 0.5.
    const float k = 57.29578f;
    const Case cases[] = {{"KeyLight", {0.5f * k, 0.5f * k, -0.70710678f * k}, {-10, 10, 10}, 1.0f},
                          {"FillLight", {-0.5f * k, -0.5f * k, -0.70710678f * k}, {10, 10, 10}, 0.5f}};
    ASSERT_EQ(tree.lights.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const SceneLight& light = tree.lights[i];
        SCOPED_TRACE(cases[i].name);
        EXPECT_STREQ(light._mName, cases[i].name);
        EXPECT_EQ(light.type, SceneLightType_Directional);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(light._vRot[c], cases[i].direction[c], 1e-3f);
        EXPECT_EQ(light._vPos, cases[i].position);
        EXPECT_EQ(light.intensity, cases[i].intensity);
        EXPECT_EQ(light.bEnabled, 1);
        // Passing through a 3 x 3 matrix drops the fourth column, so the two agree only if that
        // column was empty. The position is therefore found in `_vPos` alone.
        ExpectNear(glm::mat4(glm::mat3(light._mMatrix)), light._mMatrix, 1e-5f); // no translation in the matrix
    }
}
