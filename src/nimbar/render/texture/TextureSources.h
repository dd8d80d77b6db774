#pragma once
// What a texture resolves names against, beyond the render buffers it
// reaches itself. Timelines and variables are higher layers than textures:
// the timeline passes itself as a TextureTimeline (EffectTimeline implements
// it), and the variables hand their lookup down at start-up.
//
//   texture.Resolve(&sequence);                             // an effect's start
//   Texture::SetVariableLookup({&FindTextureVariable});     // start-up (InstallTextureVariables)
#include <cstdint>
#include <string>
#include <string_view>

class Dependency;
class RenderBuffer;
class Texture;

class TextureTimeline {
public:
    virtual ~TextureTimeline() = default;
    // The first item effect, in drawing order, whose Name is `name`: false
    // when none is; else where the effect keeps its output render buffer (the
    // pointer it points at is null for effects that have none, and an effect
    // may point it at another buffer from frame to frame) and the effect
    // itself, which the texture then depends on.
    virtual bool FindEffectOutput(std::string_view name, RenderBuffer* const*& output, Dependency*& effect) const = 0;
    // The timeline holding the effect that plays this one; null for the root.
    virtual const TextureTimeline* GetEnclosingTimeline() const = 0;
};

// A texture variable as textures see it.
class TextureVariable {
public:
    virtual ~TextureVariable() = default;
    virtual const std::string& GetVariableName() const = 0;
    virtual int32_t GetElementCount() const = 0;
    // False for variables without textures (the float classes).
    virtual bool HasTextures() const = 0;
    // The element's texture; a negative element names its complement's. The
    // shared empty texture when the variable has none.
    virtual Texture* GetTexture(int32_t element) = 0;
};

struct TextureVariableLookup {
    // The variable with an element of that name, and the element; null when none.
    TextureVariable* (*findElement)(const std::string& name, int32_t& element) = nullptr;
};
