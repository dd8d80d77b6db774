#include "nimbar/effects/framework/FxShaderOwner.h"

#include "nimbar/effects/framework/FxAttribute.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/render/shader/ShaderUniform.h"

#include <algorithm>
#include <cstdint>

namespace {

using Type = FxAttributeType;

// Types whose value is nothing but numbers laid out like a uniform's words.
bool IsPlainNumberType(int code) {
    switch (static_cast<Type>(code)) {
    case Type::Bool:
    case Type::Int:
    case Type::Frames:
    case Type::Float:
    case Type::ColorRGB:
    case Type::ColorRGBA:
    case Type::ColorScaled:
    case Type::IntVec2:
    case Type::IntVec3:
    case Type::IntVec4:
    case Type::Vec2:
    case Type::Vec3:
    case Type::Vec4:
    case Type::Scale2:
    case Type::Scale3:
    case Type::ColorRGBA2: return true;
    default: return false;
    }
}

bool IsIntType(Type type) { return type == Type::Int || type == Type::Frames; }

// Words between two elements of an array uniform.
size_t ArrayStride(int valueType) {
    switch (UniformElementType(valueType)) {
    case UniformType_Vec2: return 8;
    case UniformType_Vec3: return 12;
    case UniformType_Vec4: return 16;
    default: return 4;
    }
}

// A uniform's range, applied only when both ends are given: ints get it
// truncated, bools none, every other number the float range. An array's
// ".size" child keeps its own range (0 .. count).
void ApplyRange(FxAttribute& node, float minimum, float maximum) {
    if (!(minimum > -1e9f && maximum < 1e9f)) return;
    const float low = std::min(minimum, maximum), high = std::max(minimum, maximum);
    if (node.type == Type::Array) {
        for (const auto& child : node.children)
            if (!child->isArrayCount) ApplyRange(*child, minimum, maximum);
        return;
    }
    if (node.type == Type::Bool) return;
    // Both ends lie within +-1e9, so they convert to int.
    if (IsIntType(node.type))
        node.SetIntRange(static_cast<int32_t>(low), static_cast<int32_t>(high));
    else
        node.SetRange(low, high);
}

// True when the node lives in one of the effect's private records: shared
// records belong to every effect of their class, whose ranges a program must
// not change.
bool IsPrivateNode(const fxBase& effect, const FxAttribute& node) {
    for (const FxClassInfo* r = effect.classInfo; r; r = r->parent)
        if (r->copy && FindAttributeInList(node.fullName, r->attributes) == &node) return true;
    return false;
}

void AddDriversBelow(fxBase& effect, FxAttribute& node) {
    if (node.type == Type::Float) {
        const bool driven = std::any_of(effect.drivers.begin(), effect.drivers.end(),
                                        [&](const auto& d) { return d->attribute == &node; });
        if (!driven) {
            if (std::unique_ptr<NoneDriver> driver = fxBase::CreateDriver(&effect, DriverType_Sequence, &node)) {
                driver->Bind();
                effect.AddDriver(std::move(driver));
            }
        }
    }
    for (const auto& child : node.children) AddDriversBelow(effect, *child);
}

} // namespace

int FxShaderOwner::ChooseAttributeType(int asked, int fallback, size_t reservedBytes) {
    for (const int code : {asked, fallback})
        if (code >= 0 && IsPlainNumberType(code) && FxAttribute::ValueSize(static_cast<Type>(code)) <= reservedBytes)
            return code;
    return -1;
}

bool FxShaderOwner::HasAttribute(const std::string& fullName) const {
    return effect.classInfo && effect.classInfo->FindAttribute(fullName) != nullptr;
}

bool FxShaderOwner::DeclareAttribute(const ShaderAttributeDeclaration& d) {
    if (!effect.classInfo || d.name.empty()) return false;
    FxAttribute* node = effect.classInfo->FindAttribute(d.name);
    const bool existed = node != nullptr;
    if (!node) {
        if (IsUniformArrayType(d.valueType)) {
            const size_t stride = ArrayStride(d.valueType);
            const int count = static_cast<int>(std::clamp<int64_t>(
                std::min<int64_t>(d.arrayCount, static_cast<int64_t>(d.reservedBytes / stride)), 0, INT32_MAX));
            const int element = ChooseAttributeType(d.attributeType, d.defaultType, stride);
            if (element >= 0 && count > 0)
                node = effect.classInfo->AddAttributeArray(d.name, static_cast<Type>(element), stride, d.valueOffset,
                                                           d.countOffset, count);
        } else {
            const int type = ChooseAttributeType(d.attributeType, d.defaultType, d.reservedBytes);
            if (type >= 0) node = effect.classInfo->AddAttribute(static_cast<Type>(type), d.name, d.valueOffset);
        }
    }
    if (!node) return false;
    if (!existed || IsPrivateNode(effect, *node)) ApplyRange(*node, d.rangeMin, d.rangeMax);
    return true;
}

void FxShaderOwner::AddSequenceDrivers(const std::string& fullName) {
    if (!effect.classInfo) return;
    if (FxAttribute* node = effect.classInfo->FindAttribute(fullName)) AddDriversBelow(effect, *node);
}
