#pragma once
// The screen font of the test archive (DejaVu Sans Mono) as bytes, and the
// big-endian field access the font tests damage it with.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> ScreenFontBytes();

uint32_t ReadFontField(const std::vector<uint8_t>& b, size_t at, int count);
void WriteFontField(std::vector<uint8_t>& b, size_t at, int count, uint32_t value);
// The offset of a table of the (single) font in `b`; fails the test without one.
size_t FontTableOffset(const std::vector<uint8_t>& b, const char* tag);
