/*
 * Bends vector art that another effect has already put into the display's draw list, shifting the
 * vertices inside an ellipsoid along one direction by a sine wave that dies out at its surface.
 * Starting looks up the source effect by name. Each update fixes the zone, direction, fade and
 * time once, then moves just the dots, strips and triangles between the counts the source's scene
 * recorded around its drawing. The source therefore has to draw into the same display before this
 * effect updates.
 */
#include "nimbar/effects/vector/fxVectorDeformWave.h"

#include "nimbar/core/Log.h"
#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/effects/framework/FieldOffset.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"
#include "nimbar/vector/shapes/SceneNode.h"

#include <algorithm>
#include <cmath>

void fxVectorDeformWave::DeclareRecord(FxClassInfo& info) {
    info.group = "Vector";
    info.editorColor = kEditorColor;
}

void fxVectorDeformWave::DeclareOwnAttributes(FxClassInfo& info, const fxVectorDeformWave& sample) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::String, "Source", sample, &fxVectorDeformWave::Source);
    info.AddAttribute(Type::Bool, "ZoneAttached", sample, &fxVectorDeformWave::ZoneAttached);
    info.AddAttribute(Type::Vec3, "ZonePos", sample, &fxVectorDeformWave::ZonePos);
    info.AddAttribute(Type::Vec3, "ZoneSize", sample, &fxVectorDeformWave::ZoneSize)->SetRange(0.001f, 5.0f);
    info.AddAttribute(Type::Vec3, "WaveDir", sample, &fxVectorDeformWave::WaveDir)->SetRange(-1.0f, 1.0f);
    info.AddAttribute(Type::Float, "WavePeriod1", sample, &fxVectorDeformWave::WavePeriod1)->SetRange(0.0f, 10.0f);
    info.AddAttribute(Type::Float, "WavePeriod2", sample, &fxVectorDeformWave::WavePeriod2)->SetRange(0.0f, 10.0f);
    info.AddAttribute(Type::Vec2, "WaveMinMax", sample, &fxVectorDeformWave::WaveMinMax)->SetRange(-1.0f, 1.0f);
    info.AddAttribute(Type::Float, "WavePhase", sample, &fxVectorDeformWave::WavePhase)->SetRange(-5.0f, 5.0f);
    info.AddAttribute(Type::Bool, "Debug", sample, &fxVectorDeformWave::Debug);
}

void fxVectorDeformWave::OnStartDemo() {
    // Forgets the source of the previous start, so a failed search leaves none rather than the old
    // one.
    source.Set(nullptr);
    if (!Source.empty() && sequence) {
        fxBase* effect = sequence->FindEffect(Source.c_str(), nullptr, false);
        if (effect && effect->EvaluateSceneAt(-1.0f)) source.Set(effect);
    }
    // Reported here and not in OnUpdate, so a missing scene gives one line per start instead of
    // one per frame.
    if (!GetSourceScene())
        Log::Get().Print("[fxVectorDeformWave] VectorScene not found for fx \"%s\"\n", Source.c_str());
}

// The root is read from the effect on each call and never stored here.
SceneNode* fxVectorDeformWave::GetSourceScene() const {
    fxBase* effect = source.Get();
    return effect ? effect->sceneRoot : nullptr;
}

bool fxVectorDeformWave::UpdateZone(const SceneNode* root) {
    // Written as a negated test so that NaN fails too. ApplyWave divides by these sizes.
    if (!(ZoneSize.x > 0.0f && ZoneSize.y > 0.0f && ZoneSize.z > 0.0f)) return false;
    const float length = glm::length(WaveDir);
    // A direction that is not finite passes a plain length test and turns every vertex into NaN.
    if (!std::isfinite(length) || length <= kMinDirectionLength) return false;
    unitDirection = WaveDir / length;
    fade = GetFade();
    time = localTime;
    zoneCentre = ZonePos;
    zoneRotation = glm::mat3(1.0f);
    if (ZoneAttached && root) {
        const rvTransform* transform = root->GetTransform();
        const glm::mat4 m = transform ? transform->matrix : glm::mat4(1.0f);
        // Normalizing the columns drops the art's scale: an attached zone turns and moves with the
        // art but keeps its own size, and "ZonePos" is not scaled either.
        for (int c = 0; c < 3; ++c) zoneRotation[c] = glm::normalize(glm::vec3(m[c]));
        zoneCentre = zoneRotation * ZonePos + glm::vec3(m[3]);
        unitDirection = zoneRotation * unitDirection;
    }
    return true;
}

void fxVectorDeformWave::ApplyWave(VectorVertex* vertices, int n) const {
    // Maps the sine's -1..1 onto "WaveMinMax": (-0.2, 0.6) gives a middle of 0.2 and a half range
    // of 0.4. Swapped ends give the same range.
    const float mid = (WaveMinMax.x + WaveMinMax.y) * 0.5f;
    const float half = std::abs(WaveMinMax.y - WaveMinMax.x) * 0.5f;
    const float phase = time * WavePeriod1 + WavePhase;
    for (int i = 0; i < n; ++i) {
        glm::vec3& p = vertices[i].position;
        const glm::vec3 d = p - zoneCentre;
        // Dot products with the zone's axes give the position along each of them; dividing by the
        // size turns the ellipsoid into a unit sphere, so "ZoneSize" holds half axes.
        const glm::vec3 local = ZoneAttached ? glm::vec3(glm::dot(d, zoneRotation[0]), glm::dot(d, zoneRotation[1]),
                                                         glm::dot(d, zoneRotation[2])) / ZoneSize
                                             : d / ZoneSize;
        const float l = glm::dot(local, local);
        // Negated so that a NaN distance also leaves the vertex where it is.
        if (!(l < 1.0f)) continue;
        // `l` is the squared distance, so halfway out it is 0.25 and the weight 0.75; the weight
        // reaches 0 at the surface, which leaves no step there. With both periods positive the
        // crests travel towards the centre.
        const float amount = (std::sin(l * WavePeriod2 + phase) * half + mid) * (1.0f - l) * fade;
        p += amount * unitDirection;
    }
}

void fxVectorDeformWave::ApplyToRange(VectorVertex* vertices, int n, int before, int after) const {
    // Keeps a recorded range within the items present: counts of 80 and 130 in a list of 100 move
    // items 80 to 99.
    const int first = std::clamp(before, 0, std::max(n, 0));
    const int last = std::clamp(after, 0, std::max(n, 0));
    if (last > first) ApplyWave(vertices + first, last - first);
}

void fxVectorDeformWave::ApplyToDisplay(VectorDisplay& display, const SceneNode& root) const {
    // The recorded counts mean something only in the display the scene was drawn into; elsewhere
    // they would pick out other art.
    if (!root.IsDrawnInto(display)) return;
    VectorDrawList& list = display.drawList;
    const VectorDrawCounts& before = root.countersBefore;
    const VectorDrawCounts& after = root.countersAfter;
    ApplyToRange(list.dots.items.get(), list.dots.count, before.dots, after.dots);
    ApplyToRange(list.strips.items.get(), list.strips.count, before.strips, after.strips);
    // Triangles move corner by corner, over the same kind of range.
    auto triangles = [this](VectorArray<VectorTriangle>& array, int first, int last) {
        first = std::clamp(first, 0, array.count);
        last = std::clamp(last, 0, array.count);
        // Triangles hold their own corners, but the shift depends on position alone, so corners
        // that coincide move alike and neighbours stay joined.
        for (int i = first; i < last; ++i) ApplyWave(array.items[static_cast<size_t>(i)].v, 3);
    };
    triangles(list.triangles, before.triangles, after.triangles);
    triangles(list.texturedTriangles, before.texturedTriangles, after.texturedTriangles);
}

void fxVectorDeformWave::OnUpdate() {
    SceneNode* root = GetSourceScene();
    // UpdateZone sets the members ApplyWave reads, so it has to succeed before any vertex is
    // moved.
    if (!root || !UpdateZone(root)) return;
    if (VectorDisplay* display = GetCurrentVectorDisplay()) ApplyToDisplay(*display, *root);
}
