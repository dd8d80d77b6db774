#pragma once
// The effects of one timeline by Name, in drawing order, for the look-ups of
// a pass over every item (a frame, every effect to a state):
//
//   EffectNameIndex index;
//   index.Build(sequence.tracks);                   // once, when the pass looks up its first name
//   fxBase* found = index.Find("Glow", "fxShader"); // the first "Glow" that is a kind of fxShader
//
// A pass that starts N effects, each resolving the effects its viewports name,
// would otherwise walk every item N times. The index holds plain pointers:
// it is valid while the timeline's items and the effects' names stay as they
// were when it was built (the timeline drops it when its pass ends or its
// items change).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class SequenceTrack;
class fxBase;

class EffectNameIndex {
public:
    void Build(const std::vector<std::unique_ptr<SequenceTrack>>& tracks);
    // The first effect, in drawing order, whose Name is `name` and whose class
    // chain holds `className` (any class when null); null when none.
    fxBase* Find(std::string_view name, const char* className);

private:
    struct Entry {
        std::vector<fxBase*> effects;                       // of this Name, in drawing order
        std::vector<std::pair<std::string, fxBase*>> kinds; // answers found for a class name
    };
    // Looks names up without making a string of each.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries;
};
