#pragma once
// Small helpers of the shader program tests.
#include "nimbar/render/shader/shShader.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// The value buffer an effect gives its program.
struct ValueBufferOwner {
    std::array<uint32_t, 256> words{};
    void Attach(shShader& shader) { shader.SetValueBuffer(words.data(), 0, static_cast<int>(words.size())); }
};

// Loads a stage of `shader` from the test archive, the way effects load theirs.
inline void LoadTestStage(shShader& shader, int stage, const char* path) {
    shader.LoadStageFile(stage, path, false);
    EXPECT_EQ(shader.GetStage(stage).path, path) << "missing from the test archive?";
}

// An engine stage: "SHADER_HEADER", the lines, and an empty main.
inline std::string EngineStage(const std::string& lines) { return "SHADER_HEADER\n" + lines + "\nvoid main(){}\n"; }

inline uint32_t FloatWord(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// 0..1 as the 8-bit level a render target stores.
inline int Level(float value) { return static_cast<int>(value * 255.0f + 0.5f); }
