/*
 * Ties a render buffer to the settings, display setups and debug switches that an effect exposes
 * for it. Create prepares the buffer at a start and BeginRender makes it the target at an update,
 * both reading the settings that the declared attributes edit. The effect's debug flag is derived
 * from the switches at each BeginRender.
 */
#include "nimbar/effects/buffers/BufferEffectOutput.h"

#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/fxBase.h"

#include <iterator>

namespace {

const char* const kColorFormatNames[] = {"default", "uint8", "float16", "float32"};
const char* const kSourceNames[] = {"Local", "CopyFrom DefaultBuffer", "CopyFrom PreviousBuffer"};
const char* const kDebugNames[] = {"Debug/BufferColor", "Debug/BufferAlpha", "Debug/BufferDepth",
                                   "Debug/BufferSpeed"};
// The attribute loop indexes this table up to Debug_Count, so a switch added without a name stops
// the build instead of reading past the end.
static_assert(std::size(kDebugNames) == BufferEffectOutput::Debug_Count);

} // namespace

void BufferEffectOutput::Create(const std::string& name) {
    // Both setups precede the creation because setting one releases the buffer; done afterwards,
    // they would discard what was just created.
    buffer.SetDisplaySetup(DisplayKind_Fluid, &fluidSetup);
    buffer.SetDisplaySetup(DisplayKind_Vector, &vectorSetup);
    buffer.CreateFromSettings(name, settings);
}

void BufferEffectOutput::BeginRender(fxBase& effect) {
    buffer.BeginRender(settings, effect.GetFade());
    // The flag is written both ways, so it also goes out on the first frame after the last switch
    // is turned off.
    if (IsDebugOn())
        effect.flags |= fxBaseFlags_DebugView;
    else
        effect.flags &= ~fxBaseFlags_DebugView;
}

bool BufferEffectOutput::IsDebugOn() const {
    for (uint8_t on : debug)
        if (on) return true;
    return false;
}

void DeclareBufferAttributes(FxClassInfo& info, const fxBase& sample, const BufferEffectOutput& output,
                             const uint8_t* unbind) {
    using Type = FxAttributeType;
    // The field is taken by reference, as its place inside the sample is what gets measured; a
    // copy would lie elsewhere. For the same reason output must be a member of the sample.
    auto add = [&](Type type, const char* name, const auto& field) {
        return info.AddAttributeAt(type, name, sample, field);
    };
    // Camera, stencil, depth and colour choose from the same three sources.
    auto addSource = [&](const char* name, const int32_t& field) {
        return add(Type::Enum, name, field)->SetEnumTable(kSourceNames, std::size(kSourceNames));
    };
    const RenderBufferSettings& s = output.settings;
    add(Type::Enum, "ColorFormat", s.colorFormat)->SetEnumTable(kColorFormatNames, std::size(kColorFormatNames));
    add(Type::Vec2, "SizePixel", s.sizePixel)->SetRange(0.0f, 2000.0f);
    add(Type::Vec2, "SizeUnit", s.sizeUnit)->SetRange(0.0f, 1.0f);
    addSource("Camera", s.camera);
    addSource("Stencil", s.stencil);
    addSource("Depth", s.depth);
    addSource("Color", s.color);
    add(Type::ColorRGBA, "BackColor", s.backColor);
    add(Type::Float, "LodViewport", s.lodViewport)->SetRange(0.0f, 1.0f);
    add(Type::Bool, "LodModuloFade", s.lodModuloFade);
    add(Type::Bool, "InterpColor", s.interpColor);
    add(Type::Bool, "ShadowMap", s.shadowMap);
    add(Type::Bool, "KeepRatio", s.keepRatio);
    add(Type::Bool, "RepeatUV", s.repeatUv);
    add(Type::Bool, "Clear", s.clear);
    // Name and switch share the index, so the name table must follow the order of the Debug enum.
    for (int i = 0; i < BufferEffectOutput::Debug_Count; ++i) add(Type::Bool, kDebugNames[i], output.debug[i]);
    // A null pointer leaves the attribute out for effects that have no such switch.
    if (unbind) add(Type::Bool, "Unbind", *unbind);
    add(Type::Bool, "Vector/Enabled", output.vectorSetup.enabled);
    const FluidDisplaySetup& fluid = output.fluidSetup;
    add(Type::Bool, "Fluid/Enabled", fluid.enabled);
    add(Type::Float, "Fluid/ColorResolution", fluid.colorResolution)->SetRange(0.01f, 1.0f);
    add(Type::Float, "Fluid/SimResolution", fluid.simResolution)->SetRange(0.01f, 1.0f);
    add(Type::Float, "Fluid/BloomResolution", fluid.bloomResolution)->SetRange(0.0f, 1.0f);
    add(Type::Int, "Fluid/BloomIterations", fluid.bloomIterations)->SetIntRange(0, 20);
    add(Type::Float, "Fluid/SunrayResolution", fluid.sunrayResolution)->SetRange(0.0f, 1.0f);
}
