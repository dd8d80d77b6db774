#pragma once
// Clears chosen channels of the current render buffer at its place in the
// drawing order: any of red, green, blue and alpha to "Color", depth to 1,
// stencil to 0; the whole buffer, whatever the viewport, and only what the
// buffer has. Write masks and the buffer's clear colour are as they were
// afterwards, also in the middle of a stencil-writing run.
#include "nimbar/effects/framework/FxClass.h"

#include <glm/vec4.hpp>

#include <cstdint>

class fxBufferClear : public FxClass<fxBufferClear, fxBase> {
public:
    static constexpr const char* kClassName = "fxBufferClear";
    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxBufferClear& sample);

    void OnUpdate() override;

    uint8_t ColorR = 0;
    uint8_t ColorG = 0;
    uint8_t ColorB = 0;
    uint8_t Alpha = 0;
    uint8_t Depth = 0;
    uint8_t Stencil = 0;
    glm::vec4 Color{0.0f, 0.0f, 0.0f, 0.0f};
};
