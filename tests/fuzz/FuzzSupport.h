#pragma once
// What the fuzz programs share. Each program is a libFuzzer target over one
// reader of the engine, linked against the engine library itself, and
// defines two functions that FuzzMain.cpp's entry points call:
//
//   void fuzz::Setup() { ... once: register classes, mount the archive ... }
//   void fuzz::Run(const uint8_t* data, size_t size) { ... hand the input to the reader ... }
//
// A reader may log, refuse or do nothing with an input; a crash, a hang, a
// sanitizer report or a failed FUZZ_CHECK is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

void Setup();
void Run(const uint8_t* data, size_t size);

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzz

// A property every input must keep; its failure aborts, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)
