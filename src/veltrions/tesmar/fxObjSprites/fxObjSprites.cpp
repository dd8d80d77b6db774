/*
 * Lays out a list of dots and, on each update, displaces them, measures their depth, optionally
 * sorts them and appends them to a vector display. The frame's steps feed one another through the
 * sprite records: moving writes the world positions, measuring turns those into depth and shade,
 * sorting reads depth, and drawing reads position and shade, so their order is fixed. The layout
 * is rebuilt only when count, form or seed differ from the last build. Sorting permutes the stored
 * list itself, and that order carries over into the next frame.
 */
#include "veltrions/tesmar/fxObjSprites/fxObjSprites.h"

#include "nimbar/effects/framework/NoneDriver.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

// Listed in the order of enum Form, as the attribute stores the number; kSortNames follows enum
// Sort in the same way.
const char* const kFormNames[] = {"Dots", "Sphere", "Cylinder", "Circular"};
const char* const kSortNames[] = {"None", "Forward", "Backward"};

// Handle slots: set k (0, 1) of axis a (X, Y, Z) is slot 2a + k.
constexpr std::array<const char*, 6> kDriverNames = {"Driver1 X", "Driver2 X", "Driver1 Y",
                                                     "Driver2 Y", "Driver1 Z", "Driver2 Z"};

} // namespace

// Linking the transform lets other effects follow this one.
fxObjSprites::fxObjSprites(FxClassInfo* info) : FxClass(info) { transform = &Transform; }

void fxObjSprites::DeclareOwnAttributes(FxClassInfo& info, const fxObjSprites& s) {
    using Type = FxAttributeType;
    using Self = fxObjSprites;
    info.AddAttribute(Type::Transform3D, "Transform", s, &Self::Transform);
    info.AddAttribute(Type::Vec3, "Size", s, &Self::Size);
    AddCountAttribute(info, "NbSprites", s, &Self::NbSprites, kSpriteCount);
    info.AddAttribute(Type::Float, "AmplitudeScale", s, &Self::AmplitudeScale)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Float, "TimeScale", s, &Self::TimeScale)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Enum, "Form", s, &Self::FormKind)->SetEnumTable(kFormNames, std::size(kFormNames));
    info.AddAttribute(Type::Int, "Seed", s, &Self::Seed);
    info.AddAttribute(Type::ColorRGBA, "Color", s, &Self::Color);
    info.AddAttribute(Type::Float, "Thickness", s, &Self::Thickness)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Bool, "Shadow", s, &Self::Shadow);
    info.AddAttribute(Type::ColorRGBA, "ColorShadow", s, &Self::ColorShadow);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Enum, "SortBack", s, &Self::SortBack)->SetEnumTable(kSortNames, std::size(kSortNames));
    info.AddAttribute(Type::Float, "DistBack", s, &Self::DistBack)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::ColorRGBA, "ColorBack", s, &Self::ColorBack);
    info.AddAttribute(Type::Float, "ThicknessBack", s, &Self::ThicknessBack)->SetRange(0.0f, 1.0f);
    // The names built here must match kDriverNames letter for letter, since OnStartDemo finds the
    // handles by name. "Step" has no entry there, so it is read as one plain value for the whole
    // field.
    for (const auto* set : {&s.Driver1, &s.Driver2}) {
        const std::string prefix = set == &s.Driver1 ? "Driver1 " : "Driver2 ";
        info.AddAttribute(Type::Separator, "_Separator_", 0);
        info.AddAttributeAt(Type::Float, prefix + "X", s, (*set)[X]);
        info.AddAttributeAt(Type::Float, prefix + "Y", s, (*set)[Y]);
        info.AddAttributeAt(Type::Float, prefix + "Z", s, (*set)[Z]);
        info.AddAttributeAt(Type::Float, prefix + "Step", s, (*set)[3])->SetRange(0.0f, 1.0f);
    }
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Bool, "Debug", s, &Self::Debug);
}

// The product wraps modulo 2^32. The top byte of the new state becomes the lowest byte of the
// fraction and seven bits of its second byte the highest, so the result stays below 1 and fits a
// float exactly. From state 0 the new state is 0x3C6EF35F, m is 0x736E3C and the result about
// 0.9018.
float fxObjSprites::NextFraction(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    const uint32_t m = (((s >> 8) & 0x7fu) << 16) | (((s >> 16) & 0xffu) << 8) | (s >> 24);
    return static_cast<float>(m) / 8388608.0f;
}

void fxObjSprites::Generate(int32_t count, int32_t form, int32_t seed) {
    builtWith = {count, form, seed};
    // A negative count gives an empty field, and assign resets every record, so nothing of the
    // former layout or sort order survives.
    sprites.assign(static_cast<size_t>(std::max(count, 0)), SpriteInstance{});
    uint32_t state = static_cast<uint32_t>(seed);
    constexpr float kTwoPi = 6.28318530717958647692f;
    constexpr float kPi = kTwoPi / 2;
    for (size_t n = 0; n < sprites.size(); ++n) {
        SpriteInstance& sprite = sprites[n];
        float angle = 0.0f;
        if (form == Form_Sphere) {
            // The two draws are separate declarators, which fixes their order; as arguments of one
            // call they could swap and change the layout. With two draws for each sprite, raising
            // the count leaves the earlier sprites where they were.
            const float f1 = NextFraction(state), f2 = NextFraction(state);
            angle = kTwoPi * f1;
            sprite.h = 2.0f * f2 - 1.0f;
            const float sign = sprite.h > 0.0f ? 1.0f : (sprite.h < 0.0f ? -1.0f : 0.0f);
            // Maps h to the polar angle: -1 gives 0 (top), 0 gives pi/2 (equator), 1 gives pi
            // (bottom). Squaring h crowds the sprites towards the equator: h = 0.5 gives 0.625 pi,
            // a height of about -0.38.
            const float p = (sign * sprite.h * sprite.h / 2.0f + 0.5f) * kPi;
            sprite.base = {-std::sin(p) * std::cos(angle), std::cos(p), std::sin(p) * std::sin(angle), 1.0f};
        } else if (form == Form_Cylinder) {
            const float f1 = NextFraction(state), f2 = NextFraction(state);
            sprite.h = 2.0f * f1 - 1.0f;
            angle = kTwoPi * f2;
            sprite.base = {std::cos(angle), sprite.h, -std::sin(angle), 1.0f};
        } else if (form == Form_Circular) {
            // Even spacing with no draws, so the seed has no effect on this form; with 4 sprites,
            // sprite 1 sits at pi/2. The count cannot be zero inside this loop.
            angle = static_cast<float>(n) * kTwoPi / static_cast<float>(count);
            sprite.base = {std::cos(angle), 0.0f, -std::sin(angle), 1.0f};
        } else {
            continue; // "Dots" and unknown forms: all at the centre
        }
        sprite.angle = angle;
        sprite.direction = {std::cos(angle), -std::sin(angle)};
    }
}

void fxObjSprites::OnStartDemo() {
    for (size_t k = 0; k < driverAttributes.size(); ++k) driverAttributes[k] = classInfo->FindAttribute(kDriverNames[k]);
    const int32_t count = CountInRange(*this, "NbSprites", NbSprites, kSpriteCount, &reportedCount);
    Generate(count, FormKind, Seed);
}

std::array<NoneDriver*, 6> fxObjSprites::FindDrivers() const {
    std::array<NoneDriver*, 6> found{};
    for (size_t k = 0; k < found.size(); ++k) {
        // An attribute that was not found, or that has no driver, leaves null here, and
        // DriverValue then uses the attribute's own value. The pointers are borrowed for a single
        // MoveSprites call.
        if (!driverAttributes[k]) continue;
        for (const auto& driver : drivers)
            if (driver && driver->attribute == driverAttributes[k]) {
                found[k] = driver.get();
                break;
            }
    }
    return found;
}

float fxObjSprites::DriverValue(const std::array<NoneDriver*, 6>& found, int slot, float t) const {
    float value = 0.0f;
    if (found[static_cast<size_t>(slot)] && found[static_cast<size_t>(slot)]->Evaluate(t, value)) return value;
    // Odd slots belong to the second set and half the slot is the axis: slot 5 reads Driver2's Z.
    const std::array<float, 4>& set = slot % 2 ? Driver2 : Driver1;
    return set[static_cast<size_t>(slot / 2)];
}

float fxObjSprites::SampleTime(const SpriteInstance& sprite, size_t n, float t0, float step) const {
    switch (FormKind) {
    case Form_Sphere:
    case Form_Cylinder: return t0 + step * sprite.h;
    // Truncating to a whole number of waves makes the pattern close on itself around the circle: a
    // step of 0.25 gives 2 waves. Below 0.1 it gives none, and all sprites share one time.
    case Form_Circular: return std::cos(std::trunc(10.0f * step) * sprite.angle + t0); // the number of waves
    default: return t0 - static_cast<float>(n) * step;
    }
}

void fxObjSprites::MoveSprites(const glm::mat4& model) {
    const std::array<NoneDriver*, 6> found = FindDrivers();
    const float t0 = TimeScale * localTime;
    const glm::vec3 half = AmplitudeScale * Size / 2.0f;
    // Unknown form values count as dots, as they do in Generate and SampleTime. Sprites of this
    // form have identical records apart from their results, so the index may set their time even
    // after a sort has shuffled them.
    const bool dots = FormKind != Form_Sphere && FormKind != Form_Cylinder && FormKind != Form_Circular;
    for (size_t n = 0; n < sprites.size(); ++n) {
        SpriteInstance& sprite = sprites[n];
        const std::array<float, 2> t = {SampleTime(sprite, n, t0, Driver1[3]), SampleTime(sprite, n, t0, Driver2[3])};
        glm::vec3 d;
        for (int axis = X; axis <= Z; ++axis)
            d[axis] = DriverValue(found, 2 * axis, t[0]) + DriverValue(found, 2 * axis + 1, t[1]);
        glm::vec3 q;
        if (dots) {
            q = glm::vec3(sprite.base) + d;
        } else {
            // The shift comes before the turn, and both happen on the unit shape; the half extents
            // are applied afterwards, so with unequal sizes a turning sprite follows an ellipse.
            const glm::vec3 moved(sprite.base.x + d.x * sprite.direction.x, sprite.base.y + d.y,
                                  sprite.base.z + d.x * sprite.direction.y);
            q = glm::vec3(glm::rotate(glm::mat4(1.0f), d.z, glm::vec3(0.0f, 1.0f, 0.0f)) * glm::vec4(moved, 1.0f));
        }
        sprite.world = TransformPoint(&model, half * q);
    }
}

void fxObjSprites::MeasureDepths(const glm::vec3& centre) {
    const glm::vec3 back =
        RenderBuffer::Current ? glm::vec3(RenderBuffer::GetInverseView(*RenderBuffer::Current)[2]) : glm::vec3(0, 0, 1);
    for (SpriteInstance& sprite : sprites) {
        // Positive when the sprite lies farther from the eye than the centre. With the centre at
        // the origin, back (0, 0, 1) and a sprite at z = -2, depth is 2; a DistBack of 0.25 then
        // gives shade 0.75. A sprite level with the centre gets 0.5.
        sprite.depth = glm::dot(centre - sprite.world, back);
        sprite.shade = std::clamp(sprite.depth * DistBack, -1.0f, 1.0f) * 0.5f + 0.5f;
    }
}

void fxObjSprites::SortSprites() {
    // Stable: sprites of equal depth keep their order, so a still field draws
    // the same frame every time.
    if (SortBack == Sort_None) return;
    // Ascending depth puts the nearest first; any other value apart from None puts the farthest
    // first.
    if (SortBack == Sort_Forward)
        std::stable_sort(sprites.begin(), sprites.end(),
                         [](const SpriteInstance& a, const SpriteInstance& b) { return a.depth < b.depth; });
    else
        std::stable_sort(sprites.begin(), sprites.end(),
                         [](const SpriteInstance& a, const SpriteInstance& b) { return a.depth > b.depth; });
}

void fxObjSprites::AddDots(VectorDisplay& display, float fade) const {
    if (Shadow) {
        // One record serves all the shadows, as only the position differs. They are appended in a
        // pass of their own, ahead of every sprite.
        VectorVertex shadow =
            ObjectVertex(glm::vec3(ColorShadow), VectorObjectFlags(ColorShadow.a * fade, PTF_PROJECTED_ON_PLAN), Thickness);
        for (const SpriteInstance& sprite : sprites) {
            shadow.position = sprite.world;
            display.AddDot(shadow);
        }
    }
    for (const SpriteInstance& sprite : sprites) {
        // With DistBack at zero each shade is 0.5, which would mix in half of ColorBack; forcing 0
        // keeps the plain colour and thickness.
        const float s = DistBack == 0.0f ? 0.0f : sprite.shade;
        const glm::vec4 color = Color + (ColorBack - Color) * s;
        VectorVertex dot = ObjectVertex(glm::vec3(color), VectorObjectFlags(color.a * fade, 0),
                                        Thickness + (Thickness * ThicknessBack - Thickness) * s);
        dot.position = sprite.world;
        display.AddDot(dot);
    }
}

void fxObjSprites::OnUpdate() {
    SetDebugFlag(*this, Debug);
    const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
    if (!frame.display) return;
    const int32_t count = CountInRange(*this, "NbSprites", NbSprites, kSpriteCount, &reportedCount);
    // Compares the count after limiting, so an out-of-range NbSprites does not cause a rebuild on
    // each frame.
    if (builtWith != std::array<int32_t, 3>{count, FormKind, Seed}) Generate(count, FormKind, Seed);
    const glm::vec3 centre(frame.model[3]);
    MoveSprites(frame.model);
    MeasureDepths(centre);
    SortSprites();
    AddDots(*frame.display, frame.fade);
    if (Debug) AddDebugWireBox(*frame.display, centre, Size / 2.0f);
}
