/*
 * Builds attribute trees and moves values in and out of effect objects by byte offset. Create
 * takes a type's fixed children from a table measured once, adds each through AddChild, which
 * calls Create again, and then applies that type's default ranges and filters. The chained setters
 * refine a node and, for some settings, its subtree. Value access reinterprets raw memory, so a
 * node's type and offset must match the real field.
 */
#include "nimbar/effects/framework/FxAttribute.h"

#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/NamedEntry.h"
#include "nimbar/effects/framework/VideoClip.h"
#include "nimbar/core/rvTransform2D.h"
#include "nimbar/core/rvTransform3D.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/core/SafeRound.h"
#include "nimbar/core/StringHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

using Type = FxAttributeType;

// Sizes the child table, which works only while Group has the highest value: a type placed after
// it would get no children.
constexpr int kTypeCount = static_cast<int>(Type::Group) + 1;

// The stored filter is an index into this list, so 2 shows "Nearest Pixel / Nearest Mipmap".
// Reordering would relabel values already saved.
const char* const kTextureFilterNames[] = {
    "Nearest Pixel / No Mipmap",      "Linear Pixel / No Mipmap",      "Nearest Pixel / Nearest Mipmap",
    "Linear Pixel / Nearest Mipmap",  "Nearest Pixel / Linear Mipmap", "Linear Pixel / Linear Mipmap"};
const char* const kTextureWrapNames[] = {"Clamp", "Mirror", "Repeat"};

// A fixed child of a composite type: suffix, type and byte offset inside the value.
struct ChildSpec {
    const char* suffix;
    Type type;
    size_t offset;
};
using ChildList = std::vector<ChildSpec>;

// Consecutive 4-byte components (floats or ints).
ChildList Components(std::initializer_list<const char*> suffixes, Type type) {
    ChildList list;
    // The list's length before each push gives the offset: the third component, ".z", lands at 2 *
    // 4 = 8.
    for (const char* suffix : suffixes) list.push_back({suffix, type, list.size() * sizeof(float)});
    return list;
}

// The order position, pivot, rotation, scale is fixed, because SetTransformRanges addresses these
// children by index. Rotation is one Float in 2D and a Vec3 in 3D.
template <class Transform>
ChildList TransformChildren(Type vector, Type rotation, Type scale) {
    const Transform sample;
    return {{".Pos", vector, FieldOffset(&sample, &sample.position)},
            {".Pivot", vector, FieldOffset(&sample, &sample.pivot)},
            {".Rot", rotation, FieldOffset(&sample, &sample.rotation)},
            {".Scale", scale, FieldOffset(&sample, &sample.scale)}};
}

// ApplyTypeDefaults reaches the file, filter and wrap children by index (0, 2, 3, 4), and
// SetFileFilter and SetFileFolder expect the file first. Offsets count from the Texture itself,
// although some fields sit inside params.
ChildList TextureChildren() {
    const Texture sample;
    const TextureParams& p = sample.params;
    return {{".TexFile", Type::File, FieldOffset(&sample, &p.fileName)},
            {".TexRef", Type::String, FieldOffset(&sample, &p.referenceName)},
            {".TexFilter", Type::Enum, FieldOffset(&sample, &p.filter)},
            {".TexWrapU", Type::Enum, FieldOffset(&sample, &p.wrapU)},
            {".TexWrapV", Type::Enum, FieldOffset(&sample, &p.wrapV)},
            {".Uv", Type::Vec4, FieldOffset(&sample, &sample.uv)},
            {".Mat", Type::Vec4, FieldOffset(&sample, &sample.mat)}};
}

// The file must stay first, since SetFileFilter and SetFileFolder pass their setting on to child
// 0.
ChildList VideoClipChildren() {
    const VideoClip sample;
    return {{".File", Type::File, FieldOffset(&sample, &sample.File)},
            {".StartFrame", Type::Int, FieldOffset(&sample, &sample.StartFrame)},
            {".Enabled", Type::Bool, FieldOffset(&sample, &sample.Enabled)}};
}

ChildList NamedEntryChildren() {
    const NamedEntry sample;
    return {{".Name", Type::String, FieldOffset(&sample, &sample.Name)},
            {".Highlight", Type::Bool, FieldOffset(&sample, &sample.Highlight)},
            {".Speed", Type::Float, FieldOffset(&sample, &sample.Speed)},
            {".r", Type::Float, FieldOffset(&sample, &sample.r)},
            {".g", Type::Float, FieldOffset(&sample, &sample.g)},
            {".b", Type::Float, FieldOffset(&sample, &sample.b)}};
}

// The value is six consecutive floats: four scalars, then Pan at byte 16, which makes the 24 bytes
// ValueSize reports.
ChildList OrbitCameraChildren() {
    ChildList list = Components({".Yaw", ".Pitch", ".Roll", ".Dist"}, Type::Float);
    list.push_back({".Pan", Type::Vec2, 4 * sizeof(float)});
    return list;
}

// The fixed children of every type, measured once.
const ChildList& FixedChildren(Type type) {
    // Built on the first call and kept, so the sample objects are constructed once. Types not
    // assigned below keep an empty list and become childless nodes.
    static const std::array<ChildList, kTypeCount> table = [] {
        std::array<ChildList, kTypeCount> t;
        auto at = [&t](Type type) -> ChildList& { return t[static_cast<int>(type)]; };
        at(Type::ColorRGB) = Components({".r", ".g", ".b"}, Type::Float);
        at(Type::ColorRGBA) = Components({".r", ".g", ".b", ".a"}, Type::Float);
        at(Type::ColorScaled) = Components({".r", ".g", ".b", ".s"}, Type::Float);
        at(Type::IntVec2) = Components({".x", ".y"}, Type::Int);
        at(Type::IntVec3) = Components({".x", ".y", ".z"}, Type::Int);
        at(Type::IntVec4) = Components({".x", ".y", ".z", ".w"}, Type::Int);
        at(Type::Vec2) = Components({".x", ".y"}, Type::Float);
        at(Type::Vec3) = Components({".x", ".y", ".z"}, Type::Float);
        at(Type::Vec4) = Components({".x", ".y", ".z", ".w"}, Type::Float);
        at(Type::Scale2) = Components({".x", ".y"}, Type::Float);
        at(Type::Scale3) = Components({".x", ".y", ".z"}, Type::Float);
        at(Type::Transform2D) = TransformChildren<rvTransform2D>(Type::Vec2, Type::Float, Type::Scale2);
        at(Type::Transform3D) = TransformChildren<rvTransform3D>(Type::Vec3, Type::Vec3, Type::Scale3);
        at(Type::OrbitCamera) = OrbitCameraChildren();
        at(Type::Texture) = TextureChildren();
        at(Type::VideoClip) = VideoClipChildren();
        at(Type::ColorRGBA2) = Components({".r", ".g", ".b", ".a"}, Type::Float);
        at(Type::NamedEntry) = NamedEntryChildren();
        return t;
    }();
    const int index = static_cast<int>(type);
    static const ChildList none;
    return index >= 0 && index < kTypeCount ? table[index] : none;
}

// Ranges, tables, filters and folders a type gives its node and fixed children.
void ApplyTypeDefaults(FxAttribute& node) {
    // The indexes below rely on the order of the fixed children, so Create must have added them
    // before this runs.
    auto& c = node.children;
    switch (node.type) {
    case Type::ColorRGB:
    case Type::ColorRGBA:
        node.SetRange(0.0f, 1.0f);
        break;
    case Type::ColorScaled:
        node.SetRange(0.0f, 1.0f);
        c[3]->SetRange(0.0f, 10.0f); // the scale may brighten up to ten times
        break;
    case Type::Scale2:
    case Type::Scale3:
        node.SetRange(0.01f, 2.0f);
        break;
    case Type::Transform2D:
    case Type::Transform3D:
        node.SetTransformRanges(-200.0f, 200.0f, -200.0f, 200.0f, -180.0f, 180.0f, 0.01f, 2.0f);
        break;
    case Type::OrbitCamera:
        // Yaw, pitch and roll share one range. Child 4 is the Pan vector, so its SetRange also
        // reaches .x and .y.
        for (int i = 0; i < 3; ++i) c[i]->SetRange(-3.141592f, 3.141592f);
        c[3]->SetRange(0.01f, 2000.0f);
        c[4]->SetRange(0.0f, 2000.0f);
        break;
    case Type::Texture:
        c[0]->SetFileFilter(".png|.jpg|.hdr")->SetFileFolder("img");
        c[2]->SetEnumTable(kTextureFilterNames, std::size(kTextureFilterNames));
        c[3]->SetEnumTable(kTextureWrapNames, std::size(kTextureWrapNames));
        c[4]->SetEnumTable(kTextureWrapNames, std::size(kTextureWrapNames));
        break;
    case Type::VideoClip:
        c[0]->SetFileFilter(".bpg");
        break;
    default:
        break;
    }
}

// Compares enumerator order, so only vector types may stand between IntVec2 and Vec4 in
// FxAttributeType.
bool IsVectorType(Type type) { return type >= Type::IntVec2 && type <= Type::Vec4; }
bool HasFileChild(Type type) { return type == Type::Texture || type == Type::VideoClip; }

} // namespace

FxAttribute::FxAttribute(FxAttributeType type_, const std::string& fullName_, size_t offset_) {
    Init(type_, fullName_, offset_);
}

// Clears every setting, so a node can be reused. Existing children are destroyed before fullName_
// is read, so the name passed in must not belong to one of them.
void FxAttribute::Init(FxAttributeType type_, const std::string& fullName_, size_t offset_) {
    tooltip.clear();
    fileFilter.clear();
    defaultFolder.clear();
    enumTable = nullptr;
    enumCount = 0;
    enumBase = 0;
    type = type_;
    // Minimum above maximum is what HasRange reads as "no range"; the union member written has to
    // follow the type.
    if (type == Type::Int) {
        min.i = 0;
        max.i = -1;
    } else {
        min.f = 0.0f;
        max.f = -1.0f;
    }
    presentation = 0;
    editorWidget = nullptr;
    subtreeFlag = 1;
    children.clear();
    isArrayCount = false;
    fullName = fullName_;
    offset = offset_;
    // Only the first slash splits: "A/B/C" gives group "A" and leaf "B/C". Without a slash the
    // group is empty.
    const size_t slash = fullName.find('/');
    leafName = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    groupName = slash == std::string::npos ? std::string() : fullName.substr(0, slash);
    TrimLeadingBang(leafName);
    TrimLeadingBang(groupName);
}

// Names and offsets accumulate down the tree: a Transform3D "T" at offset 100 gets "T.Pos" at 100
// plus the position's offset, and "T.Pos.y" four bytes after that.
std::unique_ptr<FxAttribute> FxAttribute::Create(FxAttributeType type, const std::string& fullName, size_t offset) {
    auto node = std::make_unique<FxAttribute>(type, fullName, offset);
    for (const ChildSpec& child : FixedChildren(type))
        node->AddChild(fullName + child.suffix, child.type, offset + child.offset);
    // Runs after the children have applied their own defaults, so the parent's settings win.
    ApplyTypeDefaults(*node);
    return node;
}

FxAttribute* FxAttribute::AddChild(const std::string& childName, FxAttributeType childType, size_t childOffset) {
    children.push_back(Create(childType, childName, childOffset));
    return children.back().get();
}

// Int nodes are skipped because their bounds are read as integers: the bits of 1.0f would read as
// 1065353216. Composite nodes pass the range down, but children added later do not receive it.
FxAttribute* FxAttribute::SetRange(float a, float b) {
    if (type != Type::Int) {
        min.f = std::min(a, b);
        max.f = std::max(a, b);
    }
    for (auto& child : children) child->SetRange(a, b);
    return this;
}

// Composite nodes such as IntVec3 keep their own bounds and only hand the range on to their Int
// components.
FxAttribute* FxAttribute::SetIntRange(int32_t a, int32_t b) {
    if (type == Type::Int) {
        min.i = std::min(a, b);
        max.i = std::max(a, b);
    }
    for (auto& child : children) child->SetIntRange(a, b);
    return this;
}

FxAttribute* FxAttribute::SetTransformRanges(float positionMin, float positionMax, float pivotMin, float pivotMax,
                                             float rotationMin, float rotationMax, float scaleMin, float scaleMax) {
    const float bounds[4][2] = {
        {positionMin, positionMax}, {pivotMin, pivotMax}, {rotationMin, rotationMax}, {scaleMin, scaleMax}};
    // Checking the child count lets a node with fewer than four children take just the ranges that
    // have a child.
    for (size_t i = 0; i < 4 && i < children.size(); ++i) children[i]->SetRange(bounds[i][0], bounds[i][1]);
    return this;
}

FxAttribute* FxAttribute::SetFileFilter(const std::string& filter) {
    fileFilter = filter;
    if (HasFileChild(type) && !children.empty()) children[0]->SetFileFilter(filter);
    return this;
}

FxAttribute* FxAttribute::SetFileFolder(const std::string& folder) {
    defaultFolder = folder + "/";
    // The child gets the folder as passed in, since it appends its own slash; handing on
    // defaultFolder would give "img//".
    if (HasFileChild(type) && !children.empty()) children[0]->SetFileFolder(folder);
    return this;
}

FxAttribute* FxAttribute::SetInlineLayout() {
    if (!IsVectorType(type)) return this;
    presentation |= FxPresentation_InlineLayout;
    // For three components the first joins the next, the middle joins both ways and the last joins
    // the previous.
    for (size_t i = 0; i < children.size(); ++i) {
        if (i > 0) children[i]->presentation |= FxPresentation_JoinPrevious;
        if (i + 1 < children.size()) children[i]->presentation |= FxPresentation_JoinNext;
    }
    return this;
}

FxAttribute* FxAttribute::SetMultiLine() {
    presentation |= FxPresentation_MultiLine;
    return this;
}

// Reaches only the children present now; a child added later starts with 1 from Init.
FxAttribute* FxAttribute::SetFlagRecursive(uint8_t value) {
    subtreeFlag = value;
    for (auto& child : children) child->SetFlagRecursive(value);
    return this;
}

FxAttribute* FxAttribute::SetTooltip(const std::string& text) {
    tooltip = text;
    return this;
}

FxAttribute* FxAttribute::SetEditorWidget(FxEditorWidget widget) {
    editorWidget = widget;
    return this;
}

FxAttribute* FxAttribute::SetEnumTable(const char* const* table, int32_t count, int32_t base) {
    if (type != Type::Enum) return this;
    enumTable = table;
    enumCount = count;
    enumBase = base;
    return this;
}

// Compares full names including any leading "!", so a leaf name alone does not find a grouped
// attribute.
FxAttribute* FxAttribute::FindByName(const std::string& name) {
    if (fullName == name) return this;
    for (auto& child : children)
        if (FxAttribute* found = child->FindByName(name)) return found;
    return nullptr;
}

// Goes through Create so that fixed children get the same layout as in a new node. Other children
// are recognised by a full name the copy does not have yet, so those names must be unique within
// the node.
std::unique_ptr<FxAttribute> FxAttribute::Clone() const {
    std::unique_ptr<FxAttribute> copy = Create(type, fullName, offset);
    copy->tooltip = tooltip;
    copy->enumTable = enumTable;
    copy->enumCount = enumCount;
    copy->enumBase = enumBase;
    copy->min = min;
    copy->max = max;
    copy->fileFilter = fileFilter;
    copy->defaultFolder = defaultFolder;
    copy->presentation = presentation;
    copy->editorWidget = editorWidget;
    copy->isArrayCount = isArrayCount;
    // Fixed children came back with Create; only the rest is copied.
    for (const auto& child : children)
        if (!copy->FindByName(child->fullName)) copy->children.push_back(child->Clone());
    return copy;
}

// Integers beyond 2^24 may lose precision: 16777217 comes back as 16777216.
float FxAttribute::GetValueAsFloat(const fxBase* effect) const {
    if (!effect) return 0.0f;
    switch (type) {
    case Type::Bool: return ValueIn<bool>(effect) ? 1.0f : 0.0f;
    case Type::Int:
    case Type::Frames:
    case Type::Enum: return static_cast<float>(ValueIn<int32_t>(effect));
    case Type::Float: return ValueIn<float>(effect);
    default: return 0.0f;
    }
}

// Equal bounds still count as a range; the initial 0 and -1 do not.
bool FxAttribute::HasRange() const { return type == Type::Int ? min.i <= max.i : min.f <= max.f; }

void FxAttribute::StoreInt(fxBase* effect, int32_t value) const {
    // Only array counts are limited, as elements past the maximum must not be visited: with a
    // range of 0 to 8, 12 is stored as 8. The HasRange test also protects std::clamp, which is
    // undefined when the minimum exceeds the maximum. Other integers are stored unclamped, even
    // when they have a range.
    if (isArrayCount && HasRange()) value = std::clamp(value, min.i, max.i);
    ValueIn<int32_t>(effect) = value;
}

bool FxAttribute::StoreDriverValue(fxBase* effect, float value) const {
    switch (type) {
    case Type::Float:
        ValueIn<float>(effect) = value;
        return true;
    case Type::Int:
    case Type::Frames:
    case Type::Enum: {
        // This value remains when the number cannot be converted. StoreInt then still applies, so
        // an array count with a range of 0 to 8 ends at 0 instead of a huge negative number.
        int32_t rounded = INT32_MIN;
        TryRoundToInt32(value, rounded);
        StoreInt(effect, rounded);
        return true;
    }
    case Type::Bool:
        // The sign is ignored, so -0.8 turns the flag on; exactly 0.5 and NaN turn it off.
        ValueIn<bool>(effect) = std::fabs(value) > 0.5f;
        return true;
    default:
        return false;
    }
}

bool FxAttribute::StoreDriverText(fxBase* effect, const std::string& text) const {
    // The type test must come before the cast: assigning through a std::string reference to any
    // other field would corrupt the effect.
    if (!HoldsText()) return false;
    ValueIn<std::string>(effect) = text;
    return true;
}

// The sizes must agree with the child offsets above and with the types ValueIn is used with.
size_t FxAttribute::ValueSize(FxAttributeType type) {
    switch (type) {
    case Type::Bool: return sizeof(bool);
    case Type::Int:
    case Type::Frames:
    case Type::Enum:
    case Type::Float: return 4;
    case Type::String:
    case Type::File: return sizeof(std::string);
    case Type::Button: return sizeof(FxButtonAction);
    case Type::ColorRGB:
    case Type::IntVec3:
    case Type::Vec3:
    case Type::Scale3: return 12;
    case Type::ColorRGBA:
    case Type::ColorScaled:
    case Type::ColorRGBA2:
    case Type::IntVec4:
    case Type::Vec4: return 16;
    case Type::IntVec2:
    case Type::Vec2:
    case Type::Scale2: return 8;
    case Type::Transform2D: return sizeof(rvTransform2D);
    case Type::Transform3D: return sizeof(rvTransform3D);
    case Type::OrbitCamera: return 6 * sizeof(float);
    case Type::Texture: return sizeof(Texture);
    // The field is a pointer to a Texture, so only the pointer's size counts here.
    case Type::TextureRef: return sizeof(Texture*);
    case Type::VideoClip: return sizeof(VideoClip);
    case Type::NamedEntry: return sizeof(NamedEntry);
    case Type::Separator:
    case Type::Array:
    case Type::Group: return 0;
    }
    // Reached only by a number that matches no enumerator.
    return 0;
}
