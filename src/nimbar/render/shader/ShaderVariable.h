#pragma once
// A variable as uniform annotations see it (VAR= and SEED= names). Variables
// are a higher layer: VariableItem implements this interface and the
// variables hand their lookup down at start-up (InstallTextureVariables):
//
//   ShaderVariableLookup::Install({&FindShaderVariable});
//   int32_t component = -1;
//   ShaderVariable* v = ShaderVariableLookup::FindComponent("Palette.sky.g", component);
//
// Every read checks its index (outside the values: zeros, nothing copied).
#include <cstdint>

class ShaderVariable {
public:
    virtual ~ShaderVariable() = default;

    virtual int32_t GetShaderComponentsPerElement() const = 0; // 1 or more
    // The float at `index` (after the element was prepared); 0 outside the values.
    virtual float GetShaderFloat(int32_t index) = 0;
    // The int at `index` of the integer values; the float values truncated
    // when the variable has no integer values; 0 outside them.
    virtual int32_t GetShaderInt(int32_t index) = 0;
    // Up to `count` floats from `first` on into `destination` (the rest left
    // as they are); nothing when `first` lies outside the values.
    virtual void CopyShaderFloats(float* destination, int32_t count, int32_t first) = 0;
    // The same for ints (integer values, else the floats truncated).
    virtual void CopyShaderInts(int32_t* destination, int32_t count, int32_t first) = 0;
    // A program writing a uniform's values back into the variable, from
    // component `first` on: only while the element is not used yet and the
    // variable is not locked against programs (lock flag 2). Three-component
    // variables take one RGB triple. True when anything was written.
    virtual bool WriteShaderValues(int32_t first, const float* values, int32_t count) = 0;
};

struct ShaderVariableLookup {
    // The variable (seeds first) with a component of that name, marking its
    // element used; null and -1 when none has one.
    ShaderVariable* (*findComponent)(const char* name, int32_t& component) = nullptr;

    static ShaderVariableLookup installed; // the lookup in use
    // The variables install their lookup; another call replaces it.
    static void Install(const ShaderVariableLookup& lookup) { installed = lookup; }
    static ShaderVariable* FindComponent(const char* name, int32_t& component) {
        component = -1;
        return installed.findComponent && name && *name ? installed.findComponent(name, component) : nullptr;
    }
};

inline ShaderVariableLookup ShaderVariableLookup::installed{};
