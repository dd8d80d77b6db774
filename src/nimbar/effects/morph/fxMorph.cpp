/*
 * Loads and pairs two outlines once at start, then draws the pairs every frame at a ratio taken
 * from the item's fade and UserMorph. The loaded outlines live in morph, which is released at kill
 * and at the top of each start. Position, size, rotation, colour and thickness are read again at
 * each draw, so changing them needs no restart, whereas a new FX or SVG name takes effect only at
 * the next start.
 */
#include "nimbar/effects/morph/fxMorph.h"

#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"

#include <utility>

namespace {

constexpr const char* kSvgFilter = ".svg";
constexpr const char* kSvgFolder = "svg";

constexpr std::pair<EdgeMorphSide, const char*> kSides[] = {{EdgeMorphSide_Source, "Source/"},
                                                            {EdgeMorphSide_Destination, "Destination/"}};

} // namespace

fxMorph::fxMorph(FxClassInfo* info) : FxClass(info) {
    Source.SVG = "svg/custom/head.svg";
    Destination.SVG = "svg/Vectrex_2_logo_v1.svg";
}

void fxMorph::DeclareRecord(FxClassInfo& info) {
    info.group = "Vector";
    info.editorColor = kEditorColor;
}

void fxMorph::DeclareOwnAttributes(FxClassInfo& info, const fxMorph& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Bool, "FadeInMorph", s, &fxMorph::FadeInMorph);
    info.AddAttribute(Type::Bool, "FadeInColor", s, &fxMorph::FadeInColor);
    info.AddAttribute(Type::Bool, "FadeOutMorph", s, &fxMorph::FadeOutMorph);
    info.AddAttribute(Type::Bool, "FadeOutColor", s, &fxMorph::FadeOutColor);
    info.AddAttribute(Type::Float, "UserMorph", s, &fxMorph::UserMorph)->SetRange(0.0f, 1.0f);
    // Both sides get the same six attributes, told apart by prefix alone, as in "Source/Pos" and
    // "Destination/Pos".
    for (const auto& [side, group] : kSides) {
        const MorphSide& m = side == EdgeMorphSide_Source ? s.Source : s.Destination;
        const std::string prefix = group;
        info.AddAttributeAt(Type::String, prefix + "FX", s, m.FX);
        info.AddAttributeAt(Type::File, prefix + "SVG", s, m.SVG)->SetFileFilter(kSvgFilter)->SetFileFolder(kSvgFolder);
        info.AddAttributeAt(Type::Vec2, prefix + "Pos", s, m.Pos)->SetRange(-100.0f, 100.0f);
        info.AddAttributeAt(Type::Float, prefix + "Size", s, m.Size)->SetRange(0.0f, 10.0f);
        info.AddAttributeAt(Type::Float, prefix + "Rot", s, m.Rot);
        info.AddAttributeAt(Type::Bool, prefix + "CenterSVG", s, m.CenterSVG);
    }
    info.AddAttribute(Type::Float, "Style/Thickness", s, &fxMorph::Thickness)->SetRange(0.0f, 5.0f);
    info.AddAttribute(Type::ColorRGBA, "Style/Color", s, &fxMorph::Color);
}

bool fxMorph::LoadSide(EdgeMorphSide side) {
    const MorphSide& m = Side(side);
    // An empty name names no effect: an unnamed item must not take the SVG's place.
    fxBase* effect = sequence && !m.FX.empty() ? sequence->FindEffect(m.FX.c_str(), nullptr, false) : nullptr;
    // The scene is tried first, and the file is read only when it yields nothing. Rot is not
    // passed to the file loader; it reaches the outline in DrawMorph.
    if (morph.LoadFromScene(side, effect)) return true;
    return morph.LoadFromSvg(side, m.SVG, m.Pos, m.Size, m.CenterSVG);
}

void fxMorph::OnStartDemo() {
    // A start that fails keeps nothing of an earlier one.
    morph.Release();
    if (!LoadSide(EdgeMorphSide_Source)) return;
    // The result is not needed: the edge counts below decide whether there is anything to pair.
    LoadSide(EdgeMorphSide_Destination);
    if (morph.source.edgeCount > 0 && morph.destination.edgeCount > 0) morph.Pair();
}

void fxMorph::OnKillDemo() { morph.Release(); }

bool fxMorph::IsFadingIn() const { return FadeIn != 0 && localTime < static_cast<float>(FadeIn) / ticksPerSecond; }

// FadeOut counts back from the item's end. An item from tick 200 to 1000 with a FadeOut of 100
// fades once local time passes tick 700, converted to seconds.
bool fxMorph::IsFadingOut() const {
    if (FadeOut == 0 || !item) return false;
    return localTime > static_cast<float>(item->FrameEnd - item->FrameStart - FadeOut) / ticksPerSecond;
}

float fxMorph::GetMorphRatio() const {
    if ((IsFadingIn() && FadeInMorph) || (IsFadingOut() && FadeOutMorph)) {
        const float f = GetFade();
        // A fade of 0.25 gives 0.15625, which a UserMorph of 0.5 halves to 0.078125. UserMorph is
        // thus the ratio reached at full fade.
        return f * f * (3.0f - 2.0f * f) * UserMorph;
    }
    return UserMorph;
}

void fxMorph::DrawMorph(VectorDisplay& display) const {
    const bool colorFades = (IsFadingIn() && FadeInColor) || (IsFadingOut() && FadeOutColor);
    const float k = colorFades ? GetFade() : 1.0f;
    // The fade scales the colour towards black and leaves alpha at 1.
    display.params.penColor = {k * Color.r, k * Color.g, k * Color.b, 1.0f};
    display.params.penThickness = Thickness < 0.0f ? 0.5f : Thickness;
    morph.Draw(display, GetMorphRatio(), {Source.Pos, Source.Size, Source.Rot},
               {Destination.Pos, Destination.Size, Destination.Rot});
}

// Without a current display the frame is skipped.
void fxMorph::OnUpdate() {
    if (VectorDisplay* display = GetCurrentVectorDisplay()) DrawMorph(*display);
}
