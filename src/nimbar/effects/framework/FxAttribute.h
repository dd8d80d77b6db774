#pragma once
// One node of an effect class's attribute tree: where a parameter's value
// lives inside the effect object, its type, names, range and editor hints.
//
//   FxAttribute* rect = info->AddAttribute(FxAttributeType::Vec4, "Viewport/RectIn", offset);
//   rect->SetRange(0, 1);                            // the node and its .x .y .z .w
//   float& x = rect->children[0]->ValueIn<float>(effect);
//
// Composite types build fixed children that address the members of their
// value ("Viewport/RectIn.x", "Transform.Pos.y"); only leaves hold values that
// are loaded, saved and driven. A name's first "/" splits group and leaf; a
// leading "!" stays in the full name (so it sorts first in saved files) and
// is dropped from leaf and group. A node owns its children: destroying it
// destroys the subtree.
#include "nimbar/effects/framework/FxAttributeType.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class fxBase;
class FxAttribute;

// The value of a Button attribute: the action the button runs on its effect.
using FxButtonAction = void (*)(fxBase* effect);
// An attribute's own editor widget, drawn by the attribute panel after the
// attribute's field (a file's source text, a preview): Dear ImGui calls for
// the effect being edited.
using FxEditorWidget = void (*)(fxBase* effect, const FxAttribute& attribute);

// Editor presentation bits of FxAttribute::presentation.
enum FxPresentation : uint8_t {
    FxPresentation_MultiLine = 1 << 0,    // text edited over several lines
    FxPresentation_InlineLayout = 1 << 1, // a vector whose components share one line
    FxPresentation_JoinPrevious = 1 << 2, // on the line of the previous sibling
    FxPresentation_JoinNext = 1 << 3,     // the next sibling goes on this line
};

class FxAttribute {
public:
    // A range bound: a float, or an int on Int nodes (the only member ever used
    // on a node follows its type). min 0 with max -1 means "no range".
    union Bound {
        float f;
        int32_t i;
    };

    FxAttribute(FxAttributeType type, const std::string& fullName, size_t offset);
    FxAttribute(const FxAttribute&) = delete;
    FxAttribute& operator=(const FxAttribute&) = delete;

    // A node with the fixed children and default ranges of its type.
    static std::unique_ptr<FxAttribute> Create(FxAttributeType type, const std::string& fullName, size_t offset);
    // Resets the node to a childless one of that type and name.
    void Init(FxAttributeType type, const std::string& fullName, size_t offset);
    // Creates a node (with its own fixed children) and appends it; returns the child.
    FxAttribute* AddChild(const std::string& fullName, FxAttributeType type, size_t offset);

    // Declaration settings. Each returns this node, for chaining.
    // SetRange: smaller and larger of a, b on every non-Int node of the subtree.
    FxAttribute* SetRange(float a, float b);
    // SetIntRange: the same on the Int nodes of the subtree only.
    FxAttribute* SetIntRange(int32_t a, int32_t b);
    // SetRange on the first four children: position, pivot, rotation, scale.
    FxAttribute* SetTransformRanges(float positionMin, float positionMax, float pivotMin, float pivotMax,
                                    float rotationMin, float rotationMax, float scaleMin, float scaleMax);
    // On Texture and VideoClip nodes also set on the file child.
    FxAttribute* SetFileFilter(const std::string& filter); // ".png|.jpg"
    FxAttribute* SetFileFolder(const std::string& folder); // stored with "/" appended
    FxAttribute* SetInlineLayout();                        // IntVec2 .. Vec4 only
    FxAttribute* SetMultiLine();
    FxAttribute* SetFlagRecursive(uint8_t value);
    FxAttribute* SetTooltip(const std::string& text);
    FxAttribute* SetEditorWidget(FxEditorWidget widget);
    // Enum nodes only; `table` must outlive every tree that uses it (copies share it).
    FxAttribute* SetEnumTable(const char* const* table, int32_t count, int32_t base = 0);

    // This node when its full name matches, else the first match depth-first.
    FxAttribute* FindByName(const std::string& name);
    // A deep copy: the type's fixed children are rebuilt, other children cloned.
    std::unique_ptr<FxAttribute> Clone() const;

    // The value this node addresses inside `effect`. T must be the field's type.
    template <class T>
    T& ValueIn(fxBase* effect) const {
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(effect) + offset);
    }
    template <class T>
    const T& ValueIn(const fxBase* effect) const {
        return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(effect) + offset);
    }
    // Bool 1 or 0; Int, Frames, Enum converted; Float as is; anything else, or no effect, 0.
    float GetValueAsFloat(const fxBase* effect) const;
    bool HasRange() const;

    // Writes an Int, Frames or Enum value. An Array's ".size" is clamped to
    // its range: the array's users iterate that many elements.
    void StoreInt(fxBase* effect, int32_t value) const;
    // The one conversion every driven write goes through: Float as is; Int,
    // Frames, Enum rounded half away from zero (NaN or beyond int32 stores
    // INT32_MIN); Bool |value| > 0.5. Other types: nothing, returns false.
    bool StoreDriverValue(fxBase* effect, float value) const;
    // String and File nodes; other types: nothing, returns false.
    bool StoreDriverText(fxBase* effect, const std::string& text) const;
    bool HoldsText() const { return type == FxAttributeType::String || type == FxAttributeType::File; }
    // Float, Int, Frames, Enum and Bool: the leaves a driver's number is written into.
    bool HoldsNumber() const { return type <= FxAttributeType::Float || type == FxAttributeType::Enum; }

    // Bytes of the value a node of this type addresses; 0 for types without one.
    static size_t ValueSize(FxAttributeType type);

    std::string tooltip;
    const char* const* enumTable = nullptr;
    int32_t enumCount = 0;
    int32_t enumBase = 0; // the stored int is the item index plus this
    Bound min{};
    Bound max{};
    std::string fileFilter;
    std::string defaultFolder;
    uint8_t presentation = 0; // FxPresentation bits
    FxEditorWidget editorWidget = nullptr; // drawn after the field; none by default
    FxAttributeType type = FxAttributeType::Bool;
    std::string fullName;
    std::string leafName;  // after the first "/", without leading "!"; the default label
    std::string groupName; // before the first "/", without leading "!"
    size_t offset = 0;     // of the value in the effect object
    uint8_t subtreeFlag = 1;
    std::vector<std::unique_ptr<FxAttribute>> children;
    bool isArrayCount = false; // the ".size" child of an Array
};
