/*
 * Resolves names to indices and gives bounds-checked access to the values behind them. A derived
 * constructor first calls SetElementNames, sizes its storage from the count, then passes it to
 * SetValueStorage; the float reads depend on that pointer and size. They check the range, call
 * Prepare, and only then touch the values. Writes from shaders take the opposite path: they store,
 * mark the element used and call OnElementChanged.
 */
#include "nimbar/variables/VariableItem.h"

#include "nimbar/core/SafeRound.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/texture/Texture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// "#" and the index, for elements the name list leaves unnamed. Appended rather
// than written as "#" + std::to_string(i): GCC 12 at -O2 and above warns
// (-Wrestrict) inside the inlined concatenation, a false positive.
std::string UnnamedElement(size_t index) {
    std::string name("#");
    name += std::to_string(index);
    return name;
}

} // namespace

// The order is fixed by the type codes: VariableFloat's 2 must land on "float" and VariableColor's
// 3 on "color".
const char* const VariableItem::kTypeNames[kTypeCount] = {
    "bool", "int", "float", "color", "string", "texture", "textureBuf", "texturePbr", "textureCube", "texture3d"};

VariableItem::VariableItem(int32_t typeCode_, const char* name_) : typeCode(typeCode_), name(name_ ? name_ : "?") {}

void VariableItem::Prepare(int32_t) {}
void VariableItem::OnElementChanged(int32_t) {}

std::string VariableItem::GetElementName(int32_t element, bool withPrefix) const {
    const bool named = element >= 0 && element < elementCount &&
                       static_cast<size_t>(element) < elementNames.size() && !elementNames[element].empty();
    // The fallback carries the variable's name even without the prefix. Element 5 of a
    // three-element "V" becomes "V[5]", a form that FindElement reads back when prefixes are
    // allowed.
    if (!named) return name + "[" + std::to_string(element) + "]";
    return withPrefix ? name + "." + elementNames[element] : elementNames[element];
}

Texture* VariableItem::TextureSlot(int32_t element) { return GetTexture(element); }

std::string VariableItem::GetComponentName(int32_t component, bool withPrefix) const {
    // With three components per element, component 4 splits into element 4 / 3 = 1 and remainder 4
    // % 3 = 1.
    const std::string element = GetElementName(component / componentsPerElement, withPrefix);
    if (componentsPerElement <= 1) return element;
    return element + "[" + std::to_string(component % componentsPerElement) + "]";
}

std::string VariableItem::GetTooltip() const { return std::string(); }

// Replaces the old names but leaves the storage alone, so a caller that changes the count must
// also resize its values. At least one element always results: "=0" adds none in the loop and gets
// "#0" at the end.
int32_t VariableItem::SetElementNames(const std::string& nameList) {
    elementNames.clear();
    if (!nameList.empty() && nameList[0] == '=') {
        const int count = ParseLeadingInt(nameList.c_str() + 1);
        for (int i = 0; i < count; ++i) elementNames.push_back(UnnamedElement(static_cast<size_t>(i)));
    } else {
        size_t start = 0;
        for (;;) {
            const size_t bar = nameList.find('|', start);
            std::string piece = nameList.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            // The size before the append is the new element's own index, so "a|" gives "a" and
            // "#1".
            elementNames.push_back(piece.empty() ? UnnamedElement(elementNames.size()) : piece);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    if (elementNames.empty()) elementNames.push_back("#0");
    elementCount = static_cast<int32_t>(elementNames.size());
    return elementCount;
}

// Sizes are in bytes: six floats make valueSize 24, so a triple at float 3 ends at 24 and fits,
// while one at float 4 ends at 28 and does not. Null values fail as well, which covers texture
// variables.
bool VariableItem::HoldsFloats(int64_t first, int64_t count) const {
    // Byte offsets in 64 bits: index x 4 of a large index must not wrap.
    return values && first >= 0 && count >= 0 && (first + count) * 4 <= valueSize;
}

float VariableItem::GetFloat(int32_t index) {
    if (!HoldsFloats(index, 1)) return 0.0f;
    Prepare(index / componentsPerElement);
    return values[index];
}

int32_t VariableItem::GetInt(int32_t index) {
    if (!intValues || index < 0 || int64_t{index} * 4 >= valueSize) return 0;
    Prepare(index / componentsPerElement);
    return intValues[index];
}

// The stride is 3 whatever componentsPerElement says. With six floats, element 1 reads floats 3 to
// 5, and element 2 would need 6 to 8 and gives zeros.
std::array<float, 3> VariableItem::GetTriple(int32_t element) {
    const int64_t first = int64_t{element} * 3;
    if (!HoldsFloats(first, 3)) return {0.0f, 0.0f, 0.0f};
    Prepare(element);
    return {values[first], values[first + 1], values[first + 2]};
}

void VariableItem::CopyFloats(float* destination, int32_t count, int32_t first) {
    if (!destination || count <= 0 || !HoldsFloats(first, 1)) return;
    // Asking for four floats from float 4 of six copies two; the rest of the destination stays as
    // it was.
    const int64_t copied = std::min<int64_t>(count, valueSize / 4 - first);
    // Runs once per float, so a colour's element is prepared up to three times; an override must
    // tolerate repeats. All calls come before the copy, so it sees what they prepared.
    for (int64_t i = first; i < first + copied; ++i) Prepare(static_cast<int32_t>(i / componentsPerElement));
    std::memcpy(destination, values + first, static_cast<size_t>(copied) * sizeof(float));
}

int32_t VariableItem::GetShaderInt(int32_t index) {
    return intValues ? GetInt(index) : TruncateToInt32Saturated(GetFloat(index));
}

void VariableItem::CopyShaderFloats(float* destination, int32_t count, int32_t first) {
    CopyFloats(destination, count, first);
}

void VariableItem::CopyShaderInts(int32_t* destination, int32_t count, int32_t first) {
    if (!destination || count <= 0 || first < 0 || int64_t{first} * 4 >= valueSize) return;
    const int64_t copied = std::min<int64_t>(count, valueSize / 4 - first);
    // Goes value by value, since each may need Prepare and a conversion from float: 2.9 arrives as
    // 2.
    for (int64_t i = 0; i < copied; ++i) destination[i] = GetShaderInt(static_cast<int32_t>(first + i));
}

// Returns true only when values were stored. A successful write marks the element used, so the
// next write to it is refused, as is one to an element sharing its mask bit.
bool VariableItem::WriteShaderValues(int32_t first, const float* source, int32_t count) {
    if (!source || count <= 0 || first < 0 || componentsPerElement < 1) return false;
    const int32_t element = first / componentsPerElement;
    // Elements already used, for instance by the configuration, keep their values; bit 2 of
    // lockFlags refuses write-back for the whole variable.
    if (IsUsed(element) || (lockFlags & 2u)) return false;
    if (componentsPerElement == 3 && values) {
        // Colours take one whole RGB triple, missing values as 0.
        const int64_t at = int64_t{element} * 3;
        // The write starts at the element's first float, not at `first`: for first = 4 the element
        // is 1, and source[0] goes to float 3.
        if (!HoldsFloats(at, 3)) return false;
        for (int k = 0; k < 3; ++k) values[at + k] = k < count ? source[k] : 0.0f;
    } else if (values || intValues) {
        // Past this check at least one float remains, so the clamped count below cannot drop to
        // zero or less.
        if (int64_t{first} * 4 >= valueSize) return false;
        const int64_t written = std::min<int64_t>(count, valueSize / 4 - first);
        for (int64_t i = 0; i < written; ++i) {
            if (values)
                values[first + i] = source[i];
            else
                intValues[first + i] = TruncateToInt32Saturated(source[i]);
        }
    } else {
        return false;
    }
    MarkUsed(element);
    // Must follow the store: VariableColor derives its HSV triple from the RGB just written.
    OnElementChanged(element);
    return true;
}

int32_t VariableItem::FindElement(const std::string& wanted, bool allowPrefixed) const {
    if (wanted.empty()) return -1;
    std::string part = wanted;
    if (allowPrefixed) {
        if (wanted == name) return 0;
        if (wanted.compare(0, name.size(), name) != 0 || wanted.size() == name.size()) return -1;
        // The character after the name must be a separator, or "Palette2.sky" would match a
        // variable called "Palette".
        const char next = wanted[name.size()];
        if (next != '.' && next != '[') return -1;
        // A dot is dropped but a bracket is kept, so that "[2]" still reaches the index branch
        // below.
        part = wanted.substr(name.size() + (next == '.' ? 1 : 0));
    }
    if (!part.empty() && part[0] == '[') {
        int index = -1;
        return TryParseLeadingInt(part.c_str() + 1, index) ? index : -1;
    }
    // Cuts off a component suffix: "sky.g" becomes "sky", which lets FindComponent find its
    // element here. Of duplicate names the first wins.
    TruncateAtChar(part, '.');
    for (size_t i = 0; i < elementNames.size(); ++i)
        if (elementNames[i] == part) return static_cast<int32_t>(i);
    return -1;
}

int32_t VariableItem::FindComponent(const std::string& wanted) const {
    if (wanted == name) return 0;
    const int32_t element = FindElement(wanted, true);
    // A negative element ("V[-2]") has no components.
    if (element < 0) return -1;
    if (componentsPerElement <= 1) return element;
    const int64_t first = int64_t{element} * componentsPerElement;
    // A bracketed index can be huge: element 1000000000 with three components would start at
    // 3000000000, beyond int32_t.
    if (first + componentsPerElement - 1 > INT32_MAX) return -1;
    if (GetElementName(element, true) == wanted) return static_cast<int32_t>(first);
    // Compares against the virtual component names, so an override decides the suffixes:
    // "Palette.sky.b" has first = 3 and k = 2, giving 5.
    for (int32_t k = 0; k < componentsPerElement; ++k)
        if (GetComponentName(static_cast<int32_t>(first) + k, true) == wanted) return static_cast<int32_t>(first) + k;
    return -1;
}

Texture* VariableItem::GetTexture(int32_t element) {
    // The complement of a negative number is never negative (-1 gives 0, -2 gives 1), so the base
    // TextureSlot can call back into this method without looping.
    if (element < 0) return TextureSlot(~element);
    // The texture classes hold one texture, for element 0; a bracketed name
    // may ask for any other.
    if (!textures || element >= elementCount) return &Texture::Empty;
    Prepare(element);
    return textures;
}

// Borrows the vector's memory; call it again after anything that reallocates or resizes the
// vector.
void VariableItem::SetValueStorage(std::vector<float>& storage) {
    values = storage.data();
    valueSize = static_cast<int64_t>(storage.size()) * 4;
}
