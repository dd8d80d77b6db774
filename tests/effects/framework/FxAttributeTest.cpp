/*
 * Checks attribute nodes: the children a type builds, how names, offsets and ranges pass down the
 * tree, and how values are read and written through an offset. Describe turns one level of a tree
 * into text, so types, names and ranges are compared in a single string. The value tests work on a
 * live fxBase, either with nodes from its class record or with nodes laid over its fields. Several
 * setters return their node, which is why calls are chained.
 */
#include "nimbar/effects/framework/FxAttribute.h"

#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/effects/framework/FxClassInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Type = FxAttributeType;

// Indexed by the enum's numeric value, so the names must keep the enum's order. A type inserted in
// the middle needs its name at the same place, and one past the end would read outside the table.
const char* TypeName(Type type) {
    static const char* const names[] = {
        "Bool",      "Int",       "Frames",      "Float",       "String",    "File",       "Separator", "Button",
        "Array",     "Enum",      "ColorRGB",    "ColorRGBA",   "ColorScaled", "IntVec2",  "IntVec3",   "IntVec4",
        "Vec2",      "Vec3",      "Vec4",        "Scale2",      "Scale3",    "Transform2D", "Transform3D",
        "OrbitCamera", "Texture", "TextureRef",  "VideoClip",   "ColorRGBA2", "NamedEntry", "Group"};
    return names[static_cast<int>(type)];
}

// Int limits are read from the i members, those of other types from the f members. A node without
// a range gives an empty string, which is how the tests tell "none" from a range of zeros.
std::string Range(const FxAttribute& node) {
    if (!node.HasRange()) return "";
    char text[64];
    if (node.type == Type::Int)
        snprintf(text, sizeof text, "[%d,%d]", node.min.i, node.max.i);
    else
        snprintf(text, sizeof text, "[%g,%g]", node.min.f, node.max.f);
    return text;
}

// "<node range> | .suffix:Type[range] ..." over the direct children.
std::string Describe(const FxAttribute& node) {
    // The node's own range comes first, so a node without one starts with a blank: " | .x:Float".
    // Cutting the parent's length off the child's name leaves ".r" of "A.r"; a child name shorter
    // than its parent's would make substr throw.
    std::string text = Range(node) + " |";
    for (const auto& child : node.children)
        text += " " + child->fullName.substr(node.fullName.size()) + ":" + TypeName(child->type) + Range(*child);
    return text;
}

// Offsets of the children, relative to the node.
std::vector<size_t> ChildOffsets(const FxAttribute& node) {
    std::vector<size_t> offsets;
    // Relative offsets make the expected list independent of where the node itself was placed.
    for (const auto& child : node.children) offsets.push_back(child->offset - node.offset);
    return offsets;
}

} // namespace

TEST(FxAttribute, EveryTypeBuildsItsFixedChildrenWithTheirRanges) {
    struct Case {
        Type type;
        const char* children;
    };
    // Children may differ from their parent: the .s of ColorScaled runs to 10 while the node and
    // its other components stay at [0,1]. ColorRGBA2 has the same components as ColorRGBA but no
    // range anywhere. Just one level is described here, so a Vec2 child shows its own range and
    // not those of its components.
    for (const Case& c : std::initializer_list<Case>{
             {Type::Float, " |"},
             {Type::Array, " |"},
             {Type::Group, " |"},
             {Type::ColorRGB, "[0,1] | .r:Float[0,1] .g:Float[0,1] .b:Float[0,1]"},
             {Type::ColorRGBA, "[0,1] | .r:Float[0,1] .g:Float[0,1] .b:Float[0,1] .a:Float[0,1]"},
             {Type::ColorScaled, "[0,1] | .r:Float[0,1] .g:Float[0,1] .b:Float[0,1] .s:Float[0,10]"},
             {Type::ColorRGBA2, " | .r:Float .g:Float .b:Float .a:Float"},
             {Type::IntVec2, " | .x:Int .y:Int"},
             {Type::IntVec3, " | .x:Int .y:Int .z:Int"},
             {Type::IntVec4, " | .x:Int .y:Int .z:Int .w:Int"},
             {Type::Vec2, " | .x:Float .y:Float"},
             {Type::Vec3, " | .x:Float .y:Float .z:Float"},
             {Type::Vec4, " | .x:Float .y:Float .z:Float .w:Float"},
             {Type::Scale2, "[0.01,2] | .x:Float[0.01,2] .y:Float[0.01,2]"},
             {Type::Scale3, "[0.01,2] | .x:Float[0.01,2] .y:Float[0.01,2] .z:Float[0.01,2]"},
             {Type::Transform2D, " | .Pos:Vec2[-200,200] .Pivot:Vec2[-200,200] .Rot:Float[-180,180] .Scale:Scale2[0.01,2]"},
             {Type::Transform3D, " | .Pos:Vec3[-200,200] .Pivot:Vec3[-200,200] .Rot:Vec3[-180,180] .Scale:Scale3[0.01,2]"},
             {Type::OrbitCamera,
              " | .Yaw:Float[-3.14159,3.14159] .Pitch:Float[-3.14159,3.14159] .Roll:Float[-3.14159,3.14159]"
              " .Dist:Float[0.01,2000] .Pan:Vec2[0,2000]"},
             {Type::Texture, " | .TexFile:File .TexRef:String .TexFilter:Enum .TexWrapU:Enum .TexWrapV:Enum .Uv:Vec4 .Mat:Vec4"},
             {Type::VideoClip, " | .File:File .StartFrame:Int .Enabled:Bool"},
             {Type::NamedEntry, " | .Name:String .Highlight:Bool .Speed:Float .r:Float .g:Float .b:Float"}}) {
        SCOPED_TRACE(TypeName(c.type));
        EXPECT_EQ(Describe(*FxAttribute::Create(c.type, "A", 0)), c.children);
    }
}

TEST(FxAttribute, GrandchildrenCarryTheRangesOfTheirParents) {
    auto transform = FxAttribute::Create(Type::Transform3D, "Transform", 0);
    // Child 2 is Rot, behind Pos and Pivot. Its components must hold the limits themselves, not
    // just the vector above them.
    EXPECT_EQ(Describe(*transform->children[2]), "[-180,180] | .x:Float[-180,180] .y:Float[-180,180] .z:Float[-180,180]");
    EXPECT_EQ(transform->FindByName("Transform.Scale.z")->max.f, 2.0f);
    auto camera = FxAttribute::Create(Type::OrbitCamera, "Cam", 0);
    EXPECT_EQ(Describe(*camera->children[4]), "[0,2000] | .x:Float[0,2000] .y:Float[0,2000]");
}

TEST(FxAttribute, VectorComponentsSitAtConsecutiveFourBytePlaces) {
    // No parent and no factory are needed, since the record only builds nodes and never makes an
    // effect.
    FxClassInfo info(nullptr, "fxTest", nullptr);
    FxAttribute* rect = info.AddAttribute(Type::Vec4, "Viewport/RectIn", 100);
    EXPECT_EQ(rect->fullName, "Viewport/RectIn");
    EXPECT_EQ(rect->leafName, "RectIn");
    EXPECT_EQ(rect->groupName, "Viewport");
    ASSERT_EQ(rect->children.size(), 4u);
    const char* suffixes[] = {".x", ".y", ".z", ".w"};
    // Starting from 100, the components are expected at 100, 104, 108 and 112.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rect->children[i]->fullName, std::string("Viewport/RectIn") + suffixes[i]);
        EXPECT_EQ(rect->children[i]->offset, 100 + 4 * i);
    }
    // The node sits at 8, so absolute child offsets would be 8 to 24. Four floats take 0 to 12 and
    // the Pan vector starts at 16.
    EXPECT_EQ(ChildOffsets(*FxAttribute::Create(Type::OrbitCamera, "C", 8)),
              (std::vector<size_t>{0, 4, 8, 12, 16}));
}

// The full name keeps its bangs, while group and leaf each lose their leading ones: "!!Mesh/!Part"
// gives "Mesh" and "Part". Later slashes belong to the leaf, so "a/b/c" splits into "a" and "b/c".
// A trailing slash leaves the leaf empty, the form used for groups such as "Meshes/".
TEST(FxAttribute, SplitsGroupAndLeafAtTheFirstSlashWithoutLeadingBangs) {
    struct Case {
        const char* fullName;
        const char* leaf;
        const char* group;
    };
    for (const Case& c : std::initializer_list<Case>{{"Viewport/RectIn", "RectIn", "Viewport"},
                                                     {"!Gltf", "Gltf", ""},
                                                     {"!!Mesh/!Part", "Part", "Mesh"},
                                                     {"Meshes/", "", "Meshes"},
                                                     {"a/b/c", "b/c", "a"},
                                                     {"Speed", "Speed", ""}}) {
        SCOPED_TRACE(c.fullName);
        FxAttribute node(Type::Float, c.fullName, 0);
        EXPECT_EQ(node.fullName, c.fullName);
        EXPECT_EQ(node.leafName, c.leaf);
        EXPECT_EQ(node.groupName, c.group);
    }
}

TEST(FxAttribute, NewNodesHaveNoRangeNoTableAndTheSubtreeFlagOn) {
    // The constructor is used directly here, so the values seen are those of a bare node.
    for (Type type : {Type::Int, Type::Float, Type::Enum}) {
        FxAttribute node(type, "n", 0);
        EXPECT_FALSE(node.HasRange());
        EXPECT_EQ(node.enumTable, nullptr);
        EXPECT_EQ(node.enumBase, 0);
        EXPECT_EQ(node.subtreeFlag, 1);
        EXPECT_EQ(node.presentation, 0);
    }
}

TEST(FxAttribute, SetRangeSkipsIntNodesAndSetIntRangeSetsOnlyThem) {
    auto vec3 = FxAttribute::Create(Type::Vec3, "V", 0);
    // The limits are accepted in either order: (1, 0) here and (0, 4) in the clone test both end
    // up with the smaller one as the minimum.
    vec3->SetRange(1.0f, 0.0f);
    EXPECT_EQ(Describe(*vec3), "[0,1] | .x:Float[0,1] .y:Float[0,1] .z:Float[0,1]");

    auto ints = FxAttribute::Create(Type::IntVec2, "I", 0);
    // The IntVec2 node takes the float range itself, but its Int components refuse it.
    ints->SetRange(1.0f, 0.0f);
    EXPECT_EQ(Describe(*ints), "[0,1] | .x:Int .y:Int");
    // The other way round, the integer range reaches the components and leaves the vector's own
    // [0,1] alone.
    ints->SetIntRange(5, -5);
    EXPECT_EQ(Describe(*ints), "[0,1] | .x:Int[-5,5] .y:Int[-5,5]");
}

TEST(FxAttribute, FileSettingsReachTheFileChildOfTexturesAndClipsOnly) {
    auto texture = FxAttribute::Create(Type::Texture, "Tex", 0);
    FxAttribute* file = texture->children[0].get();
    EXPECT_EQ(file->fileFilter, ".png|.jpg|.hdr");
    EXPECT_EQ(file->defaultFolder, "img/");
    // Settings made on the texture are passed to its file child, and a folder given without a
    // closing slash gets one: "tex" becomes "tex/".
    texture->SetFileFilter(".dds")->SetFileFolder("tex");
    EXPECT_EQ(texture->fileFilter, ".dds");
    EXPECT_EQ(file->fileFilter, ".dds");
    EXPECT_EQ(file->defaultFolder, "tex/");
    // Child 1 is the TexRef string, which must not pick up the filter.
    EXPECT_EQ(texture->children[1]->fileFilter, "");

    auto clip = FxAttribute::Create(Type::VideoClip, "Clip", 0);
    EXPECT_EQ(clip->children[0]->fileFilter, ".bpg");

    // A type without a file child still keeps the folder on its own node, but hands nothing down.
    auto vec = FxAttribute::Create(Type::Vec2, "V", 0);
    vec->SetFileFolder("x");
    EXPECT_EQ(vec->defaultFolder, "x/");
    EXPECT_EQ(vec->children[0]->defaultFolder, "");
}

TEST(FxAttribute, TextureEnumsCarryTheirTables) {
    auto texture = FxAttribute::Create(Type::Texture, "Tex", 0);
    const FxAttribute& filter = *texture->FindByName("Tex.TexFilter");
    // Asserted rather than expected, because the next lines index the table and a shorter one
    // would be read past its end.
    ASSERT_EQ(filter.enumCount, 6);
    EXPECT_STREQ(filter.enumTable[0], "Nearest Pixel / No Mipmap");
    EXPECT_STREQ(filter.enumTable[5], "Linear Pixel / Linear Mipmap");
    for (const char* wrap : {"Tex.TexWrapU", "Tex.TexWrapV"}) {
        const FxAttribute& node = *texture->FindByName(wrap);
        ASSERT_EQ(node.enumCount, 3);
        EXPECT_STREQ(node.enumTable[1], "Mirror");
    }
    // A table is only taken by Enum nodes.
    static const char* const names[] = {"a"};
    // The temporary node lives until the end of the full expression, so reading the field at the
    // end of the chain is valid.
    EXPECT_EQ(FxAttribute::Create(Type::Int, "n", 0)->SetEnumTable(names, 1)->enumTable, nullptr);
}

// A component joins the neighbours it has: the first only the next, the last only the previous,
// the middle one both. Scale2 is laid out like Vec2 but does not count as a vector here, and a
// type that is skipped does not get the flag on its own node either.
TEST(FxAttribute, InlineLayoutJoinsTheComponentsOfVectorsOnly) {
    auto vec = FxAttribute::Create(Type::Vec3, "V", 0);
    vec->SetInlineLayout();
    EXPECT_EQ(vec->presentation, FxPresentation_InlineLayout);
    EXPECT_EQ(vec->children[0]->presentation, FxPresentation_JoinNext);
    EXPECT_EQ(vec->children[1]->presentation, FxPresentation_JoinNext | FxPresentation_JoinPrevious);
    EXPECT_EQ(vec->children[2]->presentation, FxPresentation_JoinPrevious);

    for (Type type : {Type::Float, Type::ColorRGB, Type::Scale2, Type::Transform3D}) {
        auto node = FxAttribute::Create(type, "N", 0);
        node->SetInlineLayout();
        EXPECT_EQ(node->presentation, 0) << TypeName(type);
    }
}

TEST(FxAttribute, SetFlagRecursiveReachesTheWholeSubtree) {
    auto transform = FxAttribute::Create(Type::Transform3D, "T", 0);
    // New nodes carry the flag as 1, so reading 0 proves the write. Pivot.y lies two levels down,
    // which a loop over the direct children alone would miss.
    transform->SetFlagRecursive(0);
    EXPECT_EQ(transform->FindByName("T.Pivot.y")->subtreeFlag, 0);
    EXPECT_EQ(transform->subtreeFlag, 0);
}

TEST(FxAttribute, CloneRebuildsFixedChildrenAndCopiesEverythingElse) {
    static const char* const names[] = {"a", "b"};
    auto group = FxAttribute::Create(Type::Group, "Meshes/", 0);
    FxAttribute* color = group->AddChild("Meshes/Color", Type::ColorRGB, 40);
    color->SetTooltip("tint")->SetRange(0.0f, 4.0f);
    // Added behind .r, .g and .b, so this extra child has index 3 in the original and is expected
    // there in the copy.
    color->AddChild("Meshes/Color.extra", Type::Enum, 60)->SetEnumTable(names, 2, 10);

    auto copy = group->Clone();
    ASSERT_EQ(copy->children.size(), 1u);
    const FxAttribute& copiedColor = *copy->children[0];
    EXPECT_NE(&copiedColor, color);
    EXPECT_EQ(copiedColor.tooltip, "tint");
    EXPECT_EQ(Range(copiedColor), "[0,4]");
    // Fixed children come back once, with the type's default ranges.
    EXPECT_EQ(Describe(copiedColor), "[0,4] | .r:Float[0,1] .g:Float[0,1] .b:Float[0,1] .extra:Enum");
    const FxAttribute& extra = *copiedColor.children[3];
    EXPECT_EQ(extra.offset, 60u);
    // Compares the pointers: the copy shares the table instead of duplicating its strings. A table
    // must therefore outlive every node that refers to it, which the static array does.
    EXPECT_EQ(extra.enumTable, names);
    EXPECT_EQ(extra.enumBase, 10);
}

TEST(FxAttribute, FindByNameTriesTheNodeBeforeItsChildren) {
    // Two nodes of one name: the node itself and its child (told apart by offset).
    auto node = FxAttribute::Create(Type::Float, "Dup", 4);
    // The child has its parent's name, so the offset found, 4 or 8, reveals which of the two was
    // visited first.
    node->AddChild("Dup", Type::Float, 8);
    node->AddChild("Other", Type::Float, 12);
    EXPECT_EQ(node->FindByName("Dup")->offset, 4u);
    EXPECT_EQ(node->FindByName("Other")->offset, 12u);
    EXPECT_EQ(node->FindByName("Missing"), nullptr);

    std::vector<std::unique_ptr<FxAttribute>> list;
    list.push_back(std::move(node));
    EXPECT_EQ(FindAttributeInList("Dup", list)->offset, 8u); // the list search is children first
}

TEST(FxAttribute, GetValueAsFloatReadsNumbersAndGivesZeroForTheRest) {
    fxBase effect(fxBase::DeclareAttributes());
    effect.FadeIn = 45;
    effect.Enabled = true;
    effect.viewportDebug = 2;
    effect.ScaleOut = 0.25f;
    effect.Name = "12";
    const FxClassInfo& info = *fxBase::GetClassInfo();
    EXPECT_EQ(info.FindAttribute("FadeIn")->GetValueAsFloat(&effect), 45.0f);
    EXPECT_EQ(info.FindAttribute("Enabled")->GetValueAsFloat(&effect), 1.0f);
    EXPECT_EQ(info.FindAttribute("Viewport/Debug")->GetValueAsFloat(&effect), 2.0f);
    EXPECT_EQ(info.FindAttribute("Viewport/ScaleOut")->GetValueAsFloat(&effect), 0.25f);
    // Text is not parsed: the name "12" reads as 0, not 12.
    EXPECT_EQ(info.FindAttribute("Name")->GetValueAsFloat(&effect), 0.0f);
    // A composite has no single number, so the vector gives 0 although its default holds ones.
    EXPECT_EQ(info.FindAttribute("Viewport/RectIn")->GetValueAsFloat(&effect), 0.0f);
    EXPECT_EQ(info.FindAttribute("FadeIn")->GetValueAsFloat(nullptr), 0.0f);
}

// Whole-number types round to the nearest, halves away from zero: 2.5 gives 3, -2.5 gives -3 and
// 2.4 gives 2. NaN and values outside 32 bits become the smallest int, which a float represents
// exactly. Bool does not use that rounding: the rows fit a magnitude above one half, so -0.6 is
// true, while 0.5 and NaN are false.
TEST(FxAttribute, DriverValuesConvertByTheTypeOfTheLeaf) {
    fxBase effect(fxBase::DeclareAttributes());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Nodes over fxBase's own fields of the right C++ type.
    const size_t intField = FieldOffset(&effect, &effect.FadeIn);
    const size_t floatField = FieldOffset(&effect, &effect.ScaleIn);
    const size_t boolField = FieldOffset(&effect, &effect.StencilIn);
    struct Case {
        Type type;
        float value;
        float stored; // read back with GetValueAsFloat
    };
    for (const Case& c : std::initializer_list<Case>{{Type::Float, 2.5f, 2.5f},
                                                     {Type::Float, -0.75f, -0.75f},
                                                     {Type::Int, 2.5f, 3.0f},
                                                     {Type::Int, -2.5f, -3.0f},
                                                     {Type::Frames, 2.4f, 2.0f},
                                                     {Type::Enum, 2.5f, 3.0f},
                                                     {Type::Int, nan, -2147483648.0f},
                                                     {Type::Int, 3e9f, -2147483648.0f},
                                                     {Type::Int, -3e9f, -2147483648.0f},
                                                     {Type::Bool, -0.6f, 1.0f},
                                                     {Type::Bool, 0.5f, 0.0f},
                                                     {Type::Bool, nan, 0.0f}}) {
        SCOPED_TRACE(std::string(TypeName(c.type)) + " " + std::to_string(c.value));
        const size_t offset = c.type == Type::Float ? floatField : c.type == Type::Bool ? boolField : intField;
        FxAttribute node(c.type, "n", offset);
        // The result tells whether the node could take the value. Reading back through the same
        // node then yields the stored value as a float.
        EXPECT_TRUE(node.StoreDriverValue(&effect, c.value));
        EXPECT_EQ(node.GetValueAsFloat(&effect), c.stored);
    }
}

TEST(FxAttribute, DriversWriteTextOnlyIntoTextLeavesAndNothingIntoComposites) {
    fxBase effect(fxBase::DeclareAttributes());
    const FxClassInfo& info = *fxBase::GetClassInfo();
    const FxAttribute& name = *info.FindAttribute("Name");
    // A number is refused, not turned into text; the return value is the caller's only sign of
    // that.
    EXPECT_FALSE(name.StoreDriverValue(&effect, 3.0f));
    EXPECT_TRUE(name.StoreDriverText(&effect, "Renamed"));
    EXPECT_EQ(effect.Name, "Renamed");

    const FxAttribute& rect = *info.FindAttribute("Viewport/RectIn");
    EXPECT_FALSE(rect.StoreDriverValue(&effect, 0.5f));
    EXPECT_FALSE(rect.StoreDriverText(&effect, "x"));
    // Both refused writes must leave the default rectangle untouched, not half written.
    EXPECT_EQ(effect.RectIn, glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
}
