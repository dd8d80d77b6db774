#pragma once
// A two-level timeline for the texture tests: effects are found by Name, a
// buffer effect shows its own render buffer, named after it, and a nested
// timeline is played by an effect of the root one.
//
//   TwoLevelTimeline timeline;                     // root: "Player" plays the nested timeline
//   BufferEffect& blur = timeline.AddBuffer(timeline.root, "Blur", 32, 16);
//   texture.params.referenceName = "Blur#Depth";
//   texture.Resolve(&timeline.nested);            // found one level up
//   timeline.Delete(timeline.root, "Blur");        // the effect and its buffer are gone
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/sequence/Sequence.h"
#include "nimbar/sequence/SequenceItem.h"
#include "nimbar/sequence/SequenceTrack.h"

#include <memory>
#include <string>

namespace texture_test {

// An effect that draws nothing; with a buffer, its output is that buffer.
class BufferEffect : public FxClass<BufferEffect, fxBase> {
public:
    static constexpr const char* kClassName = "fxTextureTestBuffer";
    using FxClass::FxClass;

    // The effect's output: a render buffer named after it.
    void CreateBuffer(int width, int height, uint32_t displayBits = 0, uint32_t flags = 0x403) {
        buffer.Create(Name, width, height, displayBits, flags);
        outputBuffer = &buffer;
    }

    RenderBuffer buffer; // goes with the effect, as a buffer effect's does
};

struct TwoLevelTimeline {
    TwoLevelTimeline() {
        Add(root, "Player");
        nested.owner = root.FindEffectByName("Player");
    }

    // An effect without an output buffer.
    BufferEffect& Add(Sequence& sequence, const char* name) {
        std::unique_ptr<fxBase> effect = BufferEffect::CreateInstance(BufferEffect::DeclareAttributes());
        auto& made = static_cast<BufferEffect&>(*effect);
        made.Name = name;
        sequence.AddEffect(std::move(effect));
        return made;
    }
    BufferEffect& AddBuffer(Sequence& sequence, const char* name, int width, int height, uint32_t displayBits = 0) {
        BufferEffect& effect = Add(sequence, name);
        effect.CreateBuffer(width, height, displayBits);
        return effect;
    }
    // Removes the item of the first effect of that Name, which deletes the effect.
    void Delete(Sequence& sequence, const std::string& name) {
        for (auto& track : sequence.tracks) {
            auto& items = track->items;
            for (auto item = items.begin(); item != items.end(); ++item)
                if (item->effect->Name == name) {
                    items.erase(item);
                    return;
                }
        }
    }

    Sequence root{0};
    Sequence nested{0};
};

} // namespace texture_test
