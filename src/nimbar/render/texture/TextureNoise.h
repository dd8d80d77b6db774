#pragma once
// The texels of Texture::FillRandom: the linear congruential generator
// x(0) = 0, x(n+1) = x(n) x 1664525 + 1013904223 (mod 2^32); texel k takes
// x(k+1), most significant byte as red, then green, blue, alpha. The same
// texels on every call and every run.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> RandomTexels(size_t texelCount); // 4 bytes per texel, RGBA
