#include "nimbar/variables/VariableItem.h"

#include "nimbar/core/StringHelpers.h"
#include "nimbar/render/texture/Texture.h"

VariableItem::VariableItem(int32_t typeCode_, const char* name_) : typeCode(typeCode_), name(name_ ? name_ : "?") {}

int32_t VariableItem::SetElementNames(const std::string& spec) {
    elementNames.clear();
    if (!spec.empty() && spec[0] == '=') {
        const int count = ParseLeadingInt(spec.c_str() + 1);
        for (int i = 0; i < count; ++i) elementNames.push_back("#" + std::to_string(i));
    } else {
        size_t start = 0;
        for (;;) {
            const size_t bar = spec.find('|', start);
            std::string piece = spec.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            elementNames.push_back(piece.empty() ? "#" + std::to_string(elementNames.size()) : piece);
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    if (elementNames.empty()) elementNames.push_back("#0");
    elementCount = static_cast<int32_t>(elementNames.size());
    return elementCount;
}

int32_t VariableItem::FindElement(const std::string& wanted, bool allowPrefixed) const {
    if (wanted.empty()) return -1;
    std::string part = wanted;
    if (allowPrefixed) {
        if (wanted == name) return 0;
        if (wanted.compare(0, name.size(), name) != 0 || wanted.size() == name.size()) return -1;
        const char next = wanted[name.size()];
        if (next != '.' && next != '[') return -1;
        part = wanted.substr(name.size() + (next == '.' ? 1 : 0));
    }
    if (!part.empty() && part[0] == '[') return ParseLeadingInt(part.c_str() + 1);
    TruncateAtChar(part, '.');
    for (size_t i = 0; i < elementNames.size(); ++i)
        if (elementNames[i] == part) return static_cast<int32_t>(i);
    return -1;
}

Texture* VariableItem::GetTexture(int32_t element) {
    if (element < 0) return GetTexture(~element);
    return textures ? textures : &Texture::Empty;
}
