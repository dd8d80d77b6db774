#pragma once
// A named array of values that effects, shader programs and drivers share.
// Only what textures use is here so far: the name, the element names and
// count, and the texture of texture variables.
//
//   VariableItem palette(5, "Screen");                  // type code, name
//   palette.SetElementNames("");                        // one element, "#0"
//   palette.textures = &screenTexture;                  // texture variables
//   VariableManager::variables.push_back(&palette);     // found by name from now on
#include "nimbar/render/texture/TextureSources.h"

#include <cstdint>
#include <string>
#include <vector>

class VariableItem : public TextureVariable {
public:
    VariableItem(int32_t typeCode, const char* name);

    // The element names from a spec ("=3": #0, #1, #2; "a||c": a, #1, c; an
    // empty spec: #0); returns the element count.
    int32_t SetElementNames(const std::string& spec);
    // An element index, or -1. With the prefixed form the name is the
    // variable's name (element 0), or it followed by ".element" or "[n]"; else
    // the whole name is the element part. "[n]" gives n as written, unchecked.
    int32_t FindElement(const std::string& name, bool allowPrefixed) const;

    // TextureVariable.
    const std::string& GetVariableName() const override { return name; }
    int32_t GetElementCount() const override { return elementCount; }
    bool HasTextures() const override { return textures != nullptr; }
    // A negative element names its complement's texture; the shared empty
    // texture when the variable has none.
    Texture* GetTexture(int32_t element) override;

    uint32_t usedMask = 0; // bit (e mod 32): element e was found by a lookup
    int32_t typeCode = 0;
    int32_t elementCount = 0;
    Texture* textures = nullptr; // texture variables: the variable's texture
    std::string name;            // "?" when constructed without one
    std::vector<std::string> elementNames;
};
