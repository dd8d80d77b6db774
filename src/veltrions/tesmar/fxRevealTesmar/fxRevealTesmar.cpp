/*
 * Adapts a loaded glTF model by mesh name and draws it several times along z. Loading runs the
 * name rules, which collect the posters, the two TV meshes and the screen textures, and then
 * releases the source data. An update refreshes the attributes and calls DrawCopy once per copy;
 * the copies share one model, so visibility, poster matrices and the light list are altered in
 * place before each draw. Only the light list is cut back afterwards.
 */
#include "veltrions/tesmar/fxRevealTesmar/fxRevealTesmar.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/gl/GlLoaded.h"
#include "nimbar/variables/VariableManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr const char* kImageFilter = ".png|.jpg|.hdr";
constexpr const char* kScreenNames[fxRevealTesmar::kScreenCount] = {"TV Screen 0", "TV Screen 1", "TV Screen 2",
                                                                    "TV Cross", "Laptop"};
constexpr int kCrossScreen = 3;
constexpr int kLaptopScreen = 4;

// A screen rule: meshes whose name begins with `prefix` show screen
// `screen` on their first primitive's material (only where that material
// has no albedo of its own, unless `always`).
struct ScreenRule {
    std::string_view prefix;
    int screen;
    bool always;
};
// The prefixes exclude one another, so a mesh matches at most one rule and the order of the table
// does not matter.
constexpr ScreenRule kScreenRules[] = {
    {"TV_screen.000", 0, false}, {"TV_screen.001", 1, false},           {"TV_screen.002", 2, false},
    {"cross_screen", kCrossScreen, false}, {"laptop_screen", kLaptopScreen, true},
};
constexpr std::string_view kPosterPrefix = "poster";
constexpr std::string_view kTvScreenPrefix = "TV_screen.002";
constexpr std::string_view kTvPrefix = "TV.002";

// The first normal of the primitive's file data; none once the data is released.
glm::vec4 FirstNormal(const GltfModel& model, const GltfPrimitive& primitive) {
    const int index = primitive.accessors.normal;
    // A missing document, absent source normals or an index out of range gives a zero direction,
    // which leaves the poster where it is.
    if (!model.document || !primitive.sourceNormals || index < 0 ||
        static_cast<size_t>(index) >= model.document->accessors.size())
        return glm::vec4(0.0f);
    const platform::GltfDocument::Accessor& normals = model.document->accessors[static_cast<size_t>(index)];
    if (!normals.data || normals.count == 0 || normals.componentCount < 3) return glm::vec4(0.0f);
    return glm::vec4(normals.Read(0, 0), normals.Read(0, 1), normals.Read(0, 2), 0.0f);
}

} // namespace

fxRevealTesmar::fxRevealTesmar(FxClassInfo* info) : FxClass(info) {}

fxRevealTesmar::~fxRevealTesmar() = default;

void fxRevealTesmar::DeclareRecord(FxClassInfo& info) {
    info.group = "";
    info.editorColor = 0xff57494a;
}

void fxRevealTesmar::DeclareOwnAttributes(FxClassInfo& info, const fxRevealTesmar& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Int, "MeshCount", s, &fxRevealTesmar::meshCount);
    info.AddAttribute(Type::Int, "MeshStart", s, &fxRevealTesmar::meshStart);
    info.AddAttribute(Type::Float, "DuplicatedLight y offset", s, &fxRevealTesmar::lightYOffset);
    info.AddAttribute(Type::Bool, "Duplicate lights", s, &fxRevealTesmar::duplicateLights);
    info.AddAttribute(Type::Float, "Lights scale", s, &fxRevealTesmar::lightsScale)->SetRange(0.01f, 1.0f);
    for (int i = 0; i < kScreenCount; ++i)
        info.AddAttributeAt(Type::Texture, kScreenNames[i], s, s.screens[static_cast<size_t>(i)])
            ->SetFileFilter(kImageFilter);
    info.AddAttribute(Type::Float, "Poster dec", s, &fxRevealTesmar::posterDec)->SetRange(0.0f, 0.1f);
    info.AddAttribute(Type::Float, "fDistShadowHigh", s, &fxRevealTesmar::distShadowHigh)->SetRange(4.0f, 50.0f);
    info.AddAttribute(Type::Float, "fDistShadowMid", s, &fxRevealTesmar::distShadowMid)->SetRange(4.0f, 100.0f);
}

void fxRevealTesmar::OnAttributeChanged(FxAttribute& attribute) {
    // The base class handles the change first, so hdrPath is read only after it has run.
    fxGLTFLoader::OnAttributeChanged(attribute);
    // The sky is wanted even where the timeline is only read (nothing for an unchanged path).
    if (attribute.fullName == "HDR Map" && IsGlLoaded()) model.SetEnvironmentMap(hdrPath, shader);
}

void fxRevealTesmar::OnModelLoaded() {
    // The entries and references of a previous model would point into freed meshes.
    posters.clear();
    tvScreenMesh = nullptr;
    tvMesh = nullptr;
    for (const auto& mesh : model.tree.meshes) ApplyMeshRules(*mesh);
    // Released last, because the poster rule reads normals from the source data through
    // FirstNormal.
    model.ReleaseSourceData();
}

void fxRevealTesmar::ApplyMeshRules(GltfMesh& mesh) {
    const std::string& name = mesh.name;
    const GltfPrimitive* first = mesh.primitives.empty() ? nullptr : mesh.primitives.front().get();
    // Handled before the material test below, since a poster needs no material; one without
    // primitives is still listed, with a zero direction.
    if (name.starts_with(kPosterPrefix)) {
        mesh.castShadow = false;
        posters.push_back({&mesh, first ? FirstNormal(model, *first) : glm::vec4(0.0f)});
    }
    // "TV_screen.002" does not begin with "TV.002", so the screen and the set are found
    // separately. If several meshes match, the last one is kept.
    if (name.starts_with(kTvPrefix)) tvMesh = &mesh;
    // The screen rules write the first primitive's material: a mesh without one is left alone.
    GltfMaterial* material = first ? first->material : nullptr;
    if (!material) return;
    for (const ScreenRule& rule : kScreenRules) {
        if (!name.starts_with(rule.prefix)) continue;
        // A reference to the material's own slot, so the assignment changes the material for every
        // mesh that uses it. The slot then points into `screens`, which ties the model's materials
        // to this effect's lifetime.
        Texture*& albedo = material->textures[GltfTextureRole_Albedo];
        if (rule.always || !albedo) albedo = &screens[static_cast<size_t>(rule.screen)];
    }
    if (name.starts_with(kTvScreenPrefix)) tvScreenMesh = &mesh;
}

void fxRevealTesmar::OnUpdate() {
    const float warpOffset = VariableManager::GetElementFloat("Mesh_Var.warp_offsetz");
    const float warpLength = VariableManager::GetElementFloat("Mesh_Var.warp_length");
    // The negated test also stops on NaN. It comes before the attribute updates, so those are
    // skipped too while the length is not positive.
    if (!(warpLength > 0.0f)) return;
    UpdateMeshAttributes(false);
    UpdateLightAttributes(false);
    UpdateMaterialAttributes(false);
    if (!shader.GetProgram() && IsGlLoaded()) shader.Init();
    // The flag is never cleared, so the message is printed once per effect, not every frame.
    if (meshCount > kMaxCopies && !warnedCopies) {
        Log::Get().Print("[fxRevealTesmar] %s: MeshCount %d, drawing %d copies\n", Name.c_str(), meshCount,
                         kMaxCopies);
        warnedCopies = true;
    }
    // A negative MeshCount draws nothing.
    const int copies = std::clamp(meshCount, 0, kMaxCopies);
    for (int k = 0; k < copies; ++k) DrawCopy(k, warpLength, warpOffset);
}

void fxRevealTesmar::DrawCopy(int k, float warpLength, float warpOffset) {
    // Set for every copy, not just the first: copy 0 hides the meshes, and copy 1 has to show them
    // again.
    for (GltfMesh* mesh : {tvScreenMesh, tvMesh})
        if (mesh) mesh->visible = k != 0;
    // With meshStart 1, k 2, a length of 54 and an offset of 10, z is -3 * 54 - 10 = -172.
    const float z = -static_cast<float>(meshStart + k) * warpLength - warpOffset;
    // Taken before DuplicateLights appends, so that the resize after the draw removes exactly the
    // copies; otherwise they would pile up and be duplicated again for the next room.
    const size_t lightCount = model.tree.lights.size();
    if (duplicateLights) DuplicateLights(warpLength);
    // Shifts the translation column; direction has w 0, so the column's w is left as it was.
    for (const PosterEntry& poster : posters) poster.mesh->modelMatrix[3] += posterDec * poster.direction;
    model.Draw(sequence, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, z)), shader);
    model.tree.lights.resize(lightCount);
}

void fxRevealTesmar::DuplicateLights(float warpLength) {
    auto& lights = model.tree.lights;
    const size_t count = lights.size();
    // Appending must not move the list under the light being copied.
    lights.reserve(count * 3);
    const glm::vec3 roomEnd(0.0f, 0.0f, -kRoomLength);
    const glm::mat4 toPrevious = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -lightYOffset, warpLength));
    const glm::mat4 toNext = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, lightYOffset, -warpLength));
    // Counts down from the original size, so appended copies are never themselves duplicated, and
    // an empty list does nothing.
    for (size_t n = count; n-- > 0;) {
        lights[n].UpdateFromMatrix();
        // A copy by value, taken after the update so that the distance tests and both duplicates
        // start from the refreshed light.
        const SceneLight light = lights[n];
        // With a warp length of 54 and no y offset, a light at (0, 0, -50) with range 10 is 4 from
        // the far end and gets a copy at z 4; it is 50 from the origin, so the second pair adds
        // none. A light whose range reaches both points gets both copies.
        for (const auto& [point, move] : {std::pair{roomEnd, toPrevious}, std::pair{glm::vec3(0.0f), toNext}}) {
            if (!(light.range > glm::distance(light._vPos, point))) continue;
            SceneLight& copy = lights.emplace_back(light);
            // The move multiplies from the left, so it shifts the light along the model's axes,
            // whatever the light's own rotation.
            copy._mMatrix = move * light._mMatrix;
            copy.UpdateFromMatrix();
        }
    }
}
