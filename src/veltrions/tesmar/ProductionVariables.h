#pragma once
// The production's shared values and textures: colour palettes and tuning
// floats per mood, the circuit picture, the 3D noise and the sprite images.
// Effects, shader sources (VAR=, a slot's ".TexRef") and drivers find them by
// name.
//
//   RegisterProductionVariables();   // from RegisterDemoContent, GL context current
//   VariableManager::LoadConfig();   // the application, right after: starting values replaced
//
// The list is emptied at shutdown, so every start registers them afresh. Main thread only.
#include <cstdint>

namespace tesmar {

// Sizes of the texture variables that show an image.
struct ProductionImage {
    const char* variableName;
    int width;
    int height;
    const char* path; // drawn over the whole buffer; a missing file leaves it cleared
};

inline constexpr ProductionImage kCircuitImage{"Circuit_Buf", 2492, 1200, "mood/Circuit/circuitBack.png"};
inline constexpr ProductionImage kSpriteImages[] = {
    {"Sprite_Ball1", 32, 32, "mood/Reveal/Ball1.png"},
    {"Sprite_Ball2", 32, 32, "mood/Reveal/Ball2.png"},
    {"Sprite_Light0", 64, 64, "img/Lights/Light0.png"},
};

// Appends the twelve variables to the variable list, in their fixed order.
void RegisterProductionVariables();

} // namespace tesmar
