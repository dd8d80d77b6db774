/*
 * Connects an effect to its render buffer and describes the buffer's settings as attributes.
 * Create hands over the fluid and vector setups and then builds the buffer; BeginRender passes it
 * the current settings and the effect's fade each time. DeclareBufferAttributes works apart from
 * any rendering: it measures where the fields lie in a sample effect and registers names, types
 * and ranges at those offsets. Both halves meet in the same fields, so what an attribute changes
 * is what the next BeginRender hands to the buffer.
 */
#include "nimbar/effects/BufferEffectOutput.h"

#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/fxBase.h"

#include <iterator>

namespace {

// The position of a name is the number stored in the field, so reordering a table changes the
// meaning of saved values.
const char* const kColorFormatNames[] = {"default", "uint8", "float16", "float32"};
const char* const kSourceNames[] = {"Local", "CopyFrom DefaultBuffer", "CopyFrom PreviousBuffer"};
// Name i labels output.debug[i], so the order must follow the debug flags.
const char* const kDebugNames[] = {"Debug/BufferColor", "Debug/BufferAlpha", "Debug/BufferDepth",
                                   "Debug/BufferSpeed"};
// A debug flag added without a name stops the build here, where the loop over Debug_Count would
// otherwise read past the table.
static_assert(std::size(kDebugNames) == BufferEffectOutput::Debug_Count);

// Adds attributes at the offsets their fields have inside the sample.
class Declarer {
public:
    // Holds references only, so a Declarer must not outlive the class record and the sample it is
    // given.
    Declarer(FxClassInfo& info_, const fxBase& sample_) : info(info_), sample(sample_) {}
    FxAttribute* Add(FxAttributeType type, const char* name, const void* field) const {
        // Only the distance from the start of the sample is registered, so field must point inside
        // that same object.
        return info.AddAttribute(type, name, FieldOffset(&sample, field));
    }
    // Taking an int32_t reference makes the compiler reject a field of another width, which an
    // enum attribute could not address correctly.
    FxAttribute* AddSource(const char* name, const int32_t& field) const {
        return Add(FxAttributeType::Enum, name, &field)->SetEnumTable(kSourceNames, std::size(kSourceNames));
    }

private:
    FxClassInfo& info;
    const fxBase& sample;
};

} // namespace

void BufferEffectOutput::Create(const std::string& name) {
    buffer.SetDisplaySetup(DisplayKind_Fluid, &fluidSetup);
    buffer.SetDisplaySetup(DisplayKind_Vector, &vectorSetup);
    buffer.CreateFromSettings(name, settings);
}

void BufferEffectOutput::BeginRender(fxBase& effect) {
    buffer.BeginRender(settings, effect.GetFade());
    // The flag is set or cleared on each render, so switching off the last debug view also removes
    // it; the effect's other flags keep their state.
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

// output and unbind must be parts of sample, as their fields are registered by their offsets in
// it. The sample's values are not read here, just the addresses of its fields.
void DeclareBufferAttributes(FxClassInfo& info, const fxBase& sample, const BufferEffectOutput& output,
                             const uint8_t* unbind) {
    using Type = FxAttributeType;
    const Declarer d(info, sample);
    const RenderBufferSettings& s = output.settings;
    d.Add(Type::Enum, "ColorFormat", &s.colorFormat)->SetEnumTable(kColorFormatNames, std::size(kColorFormatNames));
    d.Add(Type::Vec2, "SizePixel", &s.sizePixel)->SetRange(0.0f, 2000.0f);
    d.Add(Type::Vec2, "SizeUnit", &s.sizeUnit)->SetRange(0.0f, 1.0f);
    d.AddSource("Camera", s.camera);
    d.AddSource("Stencil", s.stencil);
    d.AddSource("Depth", s.depth);
    d.AddSource("Color", s.color);
    d.Add(Type::ColorRGBA, "BackColor", &s.backColor);
    d.Add(Type::Float, "LodViewport", &s.lodViewport)->SetRange(0.0f, 1.0f);
    d.Add(Type::Bool, "LodModuloFade", &s.lodModuloFade);
    d.Add(Type::Bool, "InterpColor", &s.interpColor);
    d.Add(Type::Bool, "ShadowMap", &s.shadowMap);
    d.Add(Type::Bool, "KeepRatio", &s.keepRatio);
    d.Add(Type::Bool, "RepeatUV", &s.repeatUv);
    d.Add(Type::Bool, "Clear", &s.clear);
    for (int i = 0; i < BufferEffectOutput::Debug_Count; ++i) d.Add(Type::Bool, kDebugNames[i], &output.debug[i]);
    // An effect without such a switch passes null and gets no "Unbind" attribute.
    if (unbind) d.Add(Type::Bool, "Unbind", unbind);
    d.Add(Type::Bool, "Vector/Enabled", &output.vectorSetup.enabled);
    // The fluid resolutions are fractions whose ranges end at 1; the colour and simulation ones
    // start at 0.01, while bloom and sunrays may go down to 0.
    const FluidDisplaySetup& fluid = output.fluidSetup;
    d.Add(Type::Bool, "Fluid/Enabled", &fluid.enabled);
    d.Add(Type::Float, "Fluid/ColorResolution", &fluid.colorResolution)->SetRange(0.01f, 1.0f);
    d.Add(Type::Float, "Fluid/SimResolution", &fluid.simResolution)->SetRange(0.01f, 1.0f);
    d.Add(Type::Float, "Fluid/BloomResolution", &fluid.bloomResolution)->SetRange(0.0f, 1.0f);
    d.Add(Type::Int, "Fluid/BloomIterations", &fluid.bloomIterations)->SetIntRange(0, 20);
    d.Add(Type::Float, "Fluid/SunrayResolution", &fluid.sunrayResolution)->SetRange(0.0f, 1.0f);
}
