#pragma once
// The screen font of the test archive (DejaVu Sans Mono) as bytes, the other
// fonts the tests read, and the big-endian field access the font tests
// damage them with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> ScreenFontBytes();
// The test archive's OpenType fonts with CFF outlines, copied from the
// system's font packages: "Cantarell-Regular.otf" and "FreeSans.otf".
constexpr const char* kOpenTypeFonts[] = {"Cantarell-Regular.otf", "FreeSans.otf"};
std::string OpenTypeFontPath(const std::string& name); // in the test archive
std::vector<uint8_t> OpenTypeFontBytes(const std::string& name);
// A file of the font fuzz corpus (tools/make_fuzz_fonts.py writes the small ones).
std::vector<uint8_t> CorpusFontBytes(const std::string& name);

uint32_t ReadFontField(const std::vector<uint8_t>& b, size_t at, int count);
void WriteFontField(std::vector<uint8_t>& b, size_t at, int count, uint32_t value);
// Where the directory record of a table of the (single) font in `b` lies (its
// tag, checksum, offset and length, four bytes each), and the table's offset;
// 0 for both, failing the test, without one.
size_t FontTableRecord(const std::vector<uint8_t>& b, const char* tag);
size_t FontTableOffset(const std::vector<uint8_t>& b, const char* tag);
