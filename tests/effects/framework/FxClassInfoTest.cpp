/*
 * Checks class records: how they name and store attributes, search along the parent chain and are
 * copied for a single effect. Most records here are locals linked by raw parent pointers, so a
 * parent is declared before its child and outlives it. Copies come from CloneChain and have to be
 * handed back to DeleteCopiedChain. No effect is ever made, which is why the factories can be
 * null.
 */
#include "nimbar/effects/framework/FxClassInfo.h"

#include "nimbar/effects/framework/VideoClip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Type = FxAttributeType;

// Lists one level in the order of insertion and does not descend into children.
std::vector<std::string> Names(const std::vector<std::unique_ptr<FxAttribute>>& list) {
    std::vector<std::string> names;
    for (const auto& node : list) names.push_back(node->fullName);
    return names;
}

} // namespace

TEST(FxClassInfo, NewRecordsAreUnregisteredWithTheDefaultColour) {
    FxClassInfo parent(nullptr, "fxParent", nullptr);
    FxClassInfo info(&parent, "fxChild", nullptr);
    // The index stays at -1 until the registry's Add assigns one.
    EXPECT_EQ(info.classIndex, -1);
    EXPECT_EQ(info.parent, &parent);
    EXPECT_EQ(info.className, "fxChild");
    EXPECT_EQ(info.group, "");
    EXPECT_EQ(info.editorColor, 0xff57494au);
    EXPECT_FALSE(info.copy);
    EXPECT_FALSE(info.perInstanceAttributes);
}

TEST(FxClassInfo, AddAttributePutsThePrefixInFrontOfTheName) {
    FxClassInfo info(nullptr, "fxTest", nullptr);
    info.AddAttribute(Type::Float, "Speed", 0);
    // Affects later additions only: "Speed" keeps its plain name. The slash inside the prefix is
    // what puts "Color" into the group "Light0", and the components inherit the prefixed name.
    info.prefix = "Light0/";
    FxAttribute* color = info.AddAttribute(Type::ColorRGB, "Color", 16);
    EXPECT_EQ(Names(info.attributes), (std::vector<std::string>{"Speed", "Light0/Color"}));
    EXPECT_EQ(color->groupName, "Light0");
    EXPECT_EQ(color->children[2]->fullName, "Light0/Color.b");
}

TEST(FxClassInfo, ArraysNameTheirSizeAndEveryElement) {
    FxClassInfo info(nullptr, "fxTest", nullptr);
    // Here count is the offset of the field holding the number of elements, not a number of
    // elements; the capacity is the 16 passed last.
    const size_t first = 64, count = 48, stride = sizeof(VideoClip);
    FxAttribute* videos = info.AddAttributeArray("Videos", Type::VideoClip, stride, first, count, 16);
    EXPECT_EQ(videos->type, Type::Array);
    EXPECT_EQ(videos->offset, first);
    // One child for the size and one for each of the 16 possible elements. Asserted, since the
    // loop below indexes them.
    ASSERT_EQ(videos->children.size(), 17u);

    const FxAttribute& size = *videos->children[0];
    EXPECT_EQ(size.fullName, "Videos.size");
    EXPECT_EQ(size.type, Type::Int);
    EXPECT_EQ(size.offset, count);
    EXPECT_EQ(size.min.i, 0);
    EXPECT_EQ(size.max.i, 16);
    // Child 0 is the size, so element i is child i + 1. Element 3, for instance, starts at 64 + 3
    // * stride.
    for (int i = 0; i < 16; ++i) {
        const FxAttribute& element = *videos->children[i + 1];
        const std::string name = "Videos[" + std::to_string(i) + "]";
        SCOPED_TRACE(name);
        EXPECT_EQ(element.fullName, name);
        EXPECT_EQ(element.offset, first + i * stride);
        EXPECT_EQ(Names(element.children),
                  (std::vector<std::string>{name + ".File", name + ".StartFrame", name + ".Enabled"}));
    }
}

// Three records declare "Speed", and the root's must win even when the search starts at the leaf.
// Names match in full, so "Colo" finds nothing, while "Color.g" is found among the children of
// "Color".
TEST(FxClassInfo, LookupSearchesTheRootMostClassFirst) {
    FxClassInfo root(nullptr, "fxRoot", nullptr);
    FxClassInfo middle(&root, "fxMiddle", nullptr);
    FxClassInfo leaf(&middle, "fxLeaf", nullptr);
    FxAttribute* rootSpeed = root.AddAttribute(Type::Float, "Speed", 0);
    middle.AddAttribute(Type::Float, "Speed", 4);
    FxAttribute* middleColor = middle.AddAttribute(Type::ColorRGB, "Color", 8);
    leaf.AddAttribute(Type::Float, "Speed", 20);
    FxAttribute* leafOnly = leaf.AddAttribute(Type::Int, "Count", 24);

    EXPECT_EQ(leaf.FindAttribute("Speed"), rootSpeed);
    EXPECT_EQ(leaf.FindAttribute("Count"), leafOnly);
    EXPECT_EQ(leaf.FindAttribute("Color.g"), middleColor->children[1].get());
    EXPECT_EQ(leaf.FindAttribute("Color"), middleColor);
    EXPECT_EQ(root.FindAttribute("Count"), nullptr);
    EXPECT_EQ(leaf.FindAttribute("Colo"), nullptr);
}

TEST(FxClassInfo, FindGroupTakesTheNameAndExactlyOneMoreCharacter) {
    FxClassInfo parent(nullptr, "fxParent", nullptr);
    FxClassInfo info(&parent, "fxTest", nullptr);
    // This entry and the next are decoys placed before the right one: the first is too long for
    // "Meshes", the second has the right name but the wrong type.
    info.AddAttribute(Type::Group, "Meshes/Extra/", 0);
    info.AddAttribute(Type::String, "Meshes/", 0); // not a group
    FxAttribute* meshes = info.AddAttribute(Type::Group, "Meshes/", 0);
    FxAttribute* lights = parent.AddAttribute(Type::Group, "Lights/", 0);
    info.AddAttribute(Type::Group, "Lights/", 0);

    EXPECT_EQ(info.FindGroup("Meshes"), meshes);
    EXPECT_EQ(info.FindGroup("Lights"), lights);
    // "Meshes/" has three characters more than "Mesh", and in the next check none more than the
    // name asked for; just one extra is accepted.
    EXPECT_EQ(info.FindGroup("Mesh"), nullptr);
    EXPECT_EQ(info.FindGroup("Meshes/"), nullptr);
    EXPECT_NE(info.FindGroup("Meshes/Extra"), nullptr);
}

TEST(FxClassInfo, CloneChainCopiesUpToTheLastFlaggedAncestor) {
    FxClassInfo grandparent(nullptr, "fxGrand", nullptr);
    FxClassInfo parent(&grandparent, "fxParent", nullptr);
    FxClassInfo child(&parent, "fxChild", nullptr);
    for (FxClassInfo* record : {&grandparent, &parent, &child})
        record->AddAttribute(Type::Vec2, record->className + "/Pos", 8);
    child.classIndex = 17;
    child.group = "2d";
    child.editorColor = 0xff30aaf7;

    // Without a flag the very same pointer comes back, so there is no copy to free.
    EXPECT_EQ(FxClassInfo::CloneChain(&child), &child); // no flag anywhere

    parent.perInstanceAttributes = true;
    child.perInstanceAttributes = true;
    FxClassInfo* copy = FxClassInfo::CloneChain(&child);
    ASSERT_NE(copy, &child);
    ASSERT_NE(copy->parent, &parent);
    // Copying ends at the topmost flagged record; the copied parent then points to the shared
    // grandparent.
    EXPECT_EQ(copy->parent->parent, &grandparent);
    for (const FxClassInfo* record : {copy, copy->parent}) {
        EXPECT_TRUE(record->copy);
        EXPECT_TRUE(record->perInstanceAttributes);
        EXPECT_EQ(record->prefix, "");
        ASSERT_EQ(record->attributes.size(), 1u);
    }
    EXPECT_EQ(copy->className, "fxChild");
    EXPECT_EQ(copy->classIndex, 17);
    EXPECT_EQ(copy->group, "2d");
    EXPECT_EQ(copy->editorColor, 0xff30aaf7u);
    EXPECT_NE(copy->attributes[0].get(), child.attributes[0].get());
    EXPECT_EQ(Names(copy->attributes[0]->children), Names(child.attributes[0]->children));
    EXPECT_EQ(copy->parent->className, "fxParent");
    // Must stop at the first shared record: the grandparent is a local variable and is used again
    // below.
    FxClassInfo::DeleteCopiedChain(copy);

    // A flag high up copies every record below it too.
    parent.perInstanceAttributes = child.perInstanceAttributes = false;
    grandparent.perInstanceAttributes = true;
    // The child's own flag is off by now, so the answer comes from two levels up.
    EXPECT_TRUE(FxClassInfo::HasInstanceAttributesAbove(&child));
    copy = FxClassInfo::CloneChain(&child);
    EXPECT_TRUE(copy->copy && copy->parent->copy && copy->parent->parent->copy);
    EXPECT_EQ(copy->parent->parent->parent, nullptr);
    FxClassInfo::DeleteCopiedChain(copy);

    // The shared records are as they were.
    EXPECT_FALSE(child.copy || parent.copy || grandparent.copy);
    EXPECT_EQ(child.attributes.size(), 1u);
}

TEST(FxClassInfo, PrivateCopiesGrowWithoutChangingTheSharedRecord) {
    FxClassInfo shared(nullptr, "fxShaderLike", nullptr);
    shared.perInstanceAttributes = true;
    FxAttribute* group = shared.AddAttribute(Type::Group, "Uniforms/", 0);

    FxClassInfo* mine = FxClassInfo::CloneChain(&shared);
    // The group has to be looked up in the copy; adding through the old pointer would change the
    // shared record and every effect using it.
    FxAttribute* myGroup = mine->FindGroup("Uniforms");
    ASSERT_NE(myGroup, group);
    myGroup->AddChild("Uniforms/Speed", Type::Float, 32);
    mine->AddAttribute(Type::Float, "Extra", 36);

    EXPECT_NE(mine->FindAttribute("Uniforms/Speed"), nullptr);
    EXPECT_NE(mine->FindAttribute("Extra"), nullptr);
    EXPECT_EQ(shared.FindAttribute("Uniforms/Speed"), nullptr);
    EXPECT_EQ(shared.FindAttribute("Extra"), nullptr);
    EXPECT_TRUE(group->children.empty());
    FxClassInfo::DeleteCopiedChain(mine);
}
