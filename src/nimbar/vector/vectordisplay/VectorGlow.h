#pragma once
// The glow arithmetic of the vector display, from "Color Brightness" B.
//
//   int passes = GetGlowPassCount(B);               // ceil(B x 8), bounded
//   float m = GetGlowMultiplier(B, runModeBit);    // per blur pass and for the glow add

// ceil(B x 8); 0 for NaN or B <= 0, at most kMaxGlowPasses (a huge value
// would otherwise run billions of passes; the attribute's range ends at 16).
constexpr int kMaxGlowPasses = 64;
int GetGlowPassCount(float brightness);

// Run mode 0: (B - 1) / 5 + 1.05; other modes: (B - 1)^3 x (0.9 up to B = 1, else 0.2) + 1.05.
float GetGlowMultiplier(float brightness, int runModeBits);
