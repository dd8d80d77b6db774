/*
 * Lays out a grid of boxes once, then animates their heights from two sets of cosine waves. The
 * start computes the bars' places and the divisor heightSum; an update advances the clock, samples
 * the waves for a bar at times shifted by its column and row, and passes the divided level through
 * BarHeight to AddBarBox. Counts, Size in x and z and SpaceBetween therefore act at the next
 * start, while the wave attributes, HeightPow, Size.y and the colours act in the next drawn frame.
 */
#include "veltrions/tesmar/fxObjVumeter/fxObjVumeter.h"

#include "veltrions/tesmar/VectorObjects/UnitBox.h"
#include "veltrions/tesmar/VectorObjects/VectorObjectFrame.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318531f;

// Three rectified cosine waves (the components of the triples) at time t,
// added to `level` in component order. A wave of period 0 or height 0 adds nothing.
void AddWaves(float& level, const glm::vec3& periods, const glm::vec3& phases, const glm::vec3& heights, float t) {
    for (int k = 0; k < 3; ++k) {
        if (periods[k] == 0.0f || heights[k] == 0.0f) continue;
        // The absolute value makes the wave repeat every half period: with period 1, phase 0 and
        // height 1 it adds 1 at t = 0, 0 at t = 0.25 and 1 again at t = 0.5.
        level += std::abs(std::cos((t + phases[k]) * kTwoPi / periods[k])) * heights[k];
    }
}

} // namespace

fxObjVumeter::fxObjVumeter(FxClassInfo* info) : FxClass(info) { transform = &Transform; }

void fxObjVumeter::DeclareOwnAttributes(FxClassInfo& info, const fxObjVumeter& sample) {
    using Type = FxAttributeType;
    using Self = fxObjVumeter;
    info.AddAttribute(Type::Transform3D, "Transform", sample, &Self::Transform);
    info.AddAttribute(Type::Vec3, "Size", sample, &Self::Size);
    AddCountAttribute(info, "NbVumeterX", sample, &Self::NbVumeterX, kBarsPerSide);
    AddCountAttribute(info, "NbVumeterZ", sample, &Self::NbVumeterZ, kBarsPerSide);
    info.AddAttribute(Type::Float, "SpaceBetween", sample, &Self::SpaceBetween)->SetRange(0.0f, 1.0f);
    info.AddAttribute(Type::ColorRGBA, "Color0", sample, &Self::Color0);
    info.AddAttribute(Type::ColorRGBA, "Color1", sample, &Self::Color1);
    info.AddAttribute(Type::Bool, "ColorBlack", sample, &Self::ColorBlack);
    info.AddAttribute(Type::Float, "TimeScale", sample, &Self::TimeScale);
    info.AddAttribute(Type::Float, "TimeStep", sample, &Self::TimeStep);
    info.AddAttribute(Type::Vec3, "PeriodsX", sample, &Self::PeriodsX);
    info.AddAttribute(Type::Vec3, "PeriodsZ", sample, &Self::PeriodsZ);
    info.AddAttribute(Type::Vec3, "PhasesX", sample, &Self::PhasesX);
    info.AddAttribute(Type::Vec3, "PhasesZ", sample, &Self::PhasesZ);
    info.AddAttribute(Type::Vec3, "HeightsX", sample, &Self::HeightsX);
    info.AddAttribute(Type::Vec3, "HeightsZ", sample, &Self::HeightsZ);
    info.AddAttribute(Type::Float, "HeightPow", sample, &Self::HeightPow);
    info.AddAttribute(Type::Bool, "Debug", sample, &Self::Debug);
}

void fxObjVumeter::OnStartDemo() {
    const int32_t columns = CountInRange(*this, "NbVumeterX", NbVumeterX, kBarsPerSide);
    const int32_t rows = CountInRange(*this, "NbVumeterZ", NbVumeterZ, kBarsPerSide);
    bars.clear();
    bars.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t i = 0; i < columns; ++i)
        for (int32_t j = 0; j < rows; ++j) AddBar(i, j, columns, rows);
    // With the default heights this is 3.5. WaveLevel reads the current heights, so halving all
    // six after the start halves the levels instead of being normalised away.
    heightSum = HeightsX.y + HeightsX.x + HeightsX.z + HeightsZ.x + HeightsZ.y + HeightsZ.z;
}

// Each bar at the low end of its cell, the gap at the high end.
void fxObjVumeter::AddBar(int32_t i, int32_t j, int32_t columns, int32_t rows) {
    if (i < 0 || i >= columns || j < 0 || j >= rows) return;
    // With Size.x 1, four columns and SpaceBetween 0.1, a cell is 0.25 and its gap 0.025: bar 0
    // spans x -0.5 to -0.275 and bar 1 begins at -0.25.
    const float cellX = Size.x / static_cast<float>(columns), gapX = SpaceBetween * cellX;
    const float cellZ = Size.z / static_cast<float>(rows), gapZ = SpaceBetween * cellZ;
    // Written as negated tests so that a NaN size is refused along with an empty or negative one;
    // SpaceBetween 1 leaves no width and so no bars.
    if (!(cellX - gapX > 0.0f) || !(cellZ - gapZ > 0.0f)) return;
    VumeterBar bar;
    bar.halfWidth = (cellX - gapX) / 2.0f;
    bar.halfDepth = (cellZ - gapZ) / 2.0f;
    bar.centre = {-Size.x / 2.0f + static_cast<float>(i) * cellX + bar.halfWidth, 0.0f,
                  -Size.z / 2.0f + static_cast<float>(j) * cellZ + bar.halfDepth};
    bar.i = i;
    bar.j = j;
    bars.push_back(bar);
}

float fxObjVumeter::WaveLevel(float tx, float tz) const {
    float level = 0.0f;
    AddWaves(level, PeriodsX, PhasesX, HeightsX, tx);
    AddWaves(level, PeriodsZ, PhasesZ, HeightsZ, tz);
    return level;
}

float fxObjVumeter::BarHeight(float level) const {
    if (!std::isfinite(level)) return 0.0f;
    // With HeightPow 2 a level of 0.5 draws at 0.25. A level of 0 under a negative power gives
    // infinity, which the next line turns into 0.
    const float height = std::pow(level, HeightPow);
    return std::isfinite(height) ? height : 0.0f;
}

void fxObjVumeter::OnUpdate() {
    SetDebugFlag(*this, Debug);
    const VectorObjectFrame frame = BeginVectorObjectFrame(*this, Transform);
    if (!frame.display) return;
    clock += TimeScale * step;
    for (VumeterBar& bar : bars) {
        // Bar (2, 1) with TimeStep 0.1 reads the X waves at clock + 0.2 and the Z waves at clock +
        // 0.1. With TimeScale and TimeStep both positive, the pattern travels towards the lower
        // indices.
        const float tx = clock + static_cast<float>(bar.i) * TimeStep;
        const float tz = clock + static_cast<float>(bar.j) * TimeStep;
        const float level = WaveLevel(tx, tz) / heightSum;
        bar.level = std::isfinite(level) ? level : 0.0f;
        // BarHeight gets the raw level, not bar.level: with HeightPow 0 a level already replaced
        // by 0 would give pow(0, 0) = 1, a full-height bar where a flat one is wanted.
        AddBarBox(*frame.display, bar, BarHeight(level), frame.model, frame.fade);
    }
    if (Debug) {
        // Only the model's translation is used, so the debug box stays axis-aligned and unscaled
        // however the object is turned or sized.
        const glm::vec3 position(frame.model[3]);
        AddDebugWireBox(*frame.display, position + glm::vec3(0.0f, Size.y / 2.0f, 0.0f), Size / 2.0f);
    }
}

// The bar's unit box (x and z +-1, y 0..1) scaled to its half sizes and
// height; each corner's colour and alpha rise from Color0 by its height.
void fxObjVumeter::AddBarBox(VectorDisplay& display, const VumeterBar& bar, float height, const glm::mat4& model,
                             float fade) const {
    // Read from right to left: the box is scaled about its base, moved to its cell, then placed by
    // the model matrix. Its base is at y 0, so a change of height moves only the top.
    const glm::mat4 matrix = glm::scale(glm::translate(model, bar.centre), {bar.halfWidth, height * Size.y, bar.halfDepth});
    const int32_t fill = ColorBlack ? 0 : PTF_COLOR_BACK;
    std::array<VectorVertex, kUnitBoxCorners> corners;
    for (int k = 0; k < kUnitBoxCorners; ++k) {
        const glm::vec3 corner = UnitBoxCorner(k, {-1.0f, 0.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        // corner.y is 0 or 1, so the bottom is exactly Color0 and the top reaches Color1 only at
        // height 1; with the default colours, height 0.5 gives a top of (1, 0.5, 0.5). A height
        // above 1 goes past Color1.
        const glm::vec4 color = Color0 + (Color1 - Color0) * (corner.y * height);
        VectorVertex& v = corners[static_cast<size_t>(k)];
        v = ObjectVertex(glm::vec3(color), VectorObjectFlags(color.a * fade, fill));
        v.position = TransformPoint(&matrix, corner);
    }
    for (const auto& face : kUnitBoxFaces)
        display.AddQuad(corners[static_cast<size_t>(face[0])], corners[static_cast<size_t>(face[1])],
                        corners[static_cast<size_t>(face[2])], corners[static_cast<size_t>(face[3])]);
}
