#pragma once
// Driver type 7: a component of a variable, offset and scaled:
// value = (component + _fOffset) x _fScale, at any time.
//
//   VariableDriver d(&effect, attribute);
//   d._sVarName = "Mesh_Var.warp_length";   // any name VariableManager::FindComponent reads
//   d._fOffset = 1;  d._fScale = 2;
//
// The source is looked up once, at the first evaluation, and kept: a later
// change of the name has no effect (the panel's picker sets the source
// directly). A name that finds nothing reads the component as 0. The
// variable list must outlive the driver.
#include "nimbar/effects/framework/NoneDriver.h"

#include <cstdint>
#include <string>

class VariableItem;

class VariableDriver : public NoneDriver {
public:
    // Registers "_sVarName", "_fOffset" and "_fScale" after the base keys.
    VariableDriver(fxBase* effect, FxAttribute* attribute);

    bool Evaluate(float t, float& value) override;
    // The component and its value, "Offset", "Scale" and the "Variable Selection" picker.
    void DrawEditor() override;

    // Finds the source by name unless one is set, checks the component and
    // marks its element used.
    void ResolveSource();

    std::string _sVarName; // name of the variable component
    float _fOffset = 0.0f; // added to the component
    float _fScale = 1.0f;  // multiplies the sum

    VariableItem* source = nullptr; // not owned
    int32_t component = 0;
    bool resolved = false;
    bool valid = false; // the component lies inside the source's floats

private:
    void DrawSourcePicker();
};
