/*
 * Draws the meshes of a glTF model through the base shader effect, with a placement, a visibility
 * switch and eight texture mappings for each mesh. Loading a model fills the mesh list, then lines
 * up the attribute nodes with it by position; each node addresses fields of the slot with the same
 * index. Drawing walks the same indices, composes the transforms, uploads the matrices and lets
 * each primitive swap textures on the first eight units for the length of its draw call. The slots
 * are therefore the shared state between attributes and drawing, and both sides cap the mesh count
 * at kMaxMeshes.
 */
#include "nimbar/scene3d/fxShader3d.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/target/MeshFrontFace.h"
#include "nimbar/render/target/RenderState.h"

#include <glad/gl.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr const char* kModelName = "!Gltf";
constexpr const char* kMeshGroup = "Meshes";

// The mapping items, built once: the material textures in the order of
// their values -7 .. -1, "Unchanged", then one per texture slot.
const std::array<std::string, fxShader3d::kMappingCount>& MappingNames() {
    static const std::array<std::string, fxShader3d::kMappingCount> names = [] {
        std::array<std::string, fxShader3d::kMappingCount> n = {
            "Primitive AO+R+M", "Primitive AO", "Primitive Emissive", "Primitive Roughness",
            "Primitive Metallic", "Primitive Normals", "Primitive Albedo", "Unchanged"};
        for (int slot = 0; slot < fxShader::kTextureSlots; ++slot)
            n[static_cast<size_t>(slot - fxShader3d::kFirstMapping + 1)] = "Mapped to Tex" + std::to_string(slot);
        return n;
    }();
    return names;
}

// The 2D texture a unit has bound now.
GLuint BoundTexture(int unit) {
    // This leaves the queried unit active, so a caller must select its own unit again before
    // binding.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return static_cast<GLuint>(name);
}

// What a mapping value selects for a primitive; values outside the items
// (a driver's, or a file's: the enum is not clamped) read as "Unchanged".
GLuint MappedTexture(int value, const GltfMaterial* material) {
    if (value < 0 && value >= fxShader3d::kFirstMapping) {
        // Value -1 picks textures[0] and -7 picks textures[6]. A primitive without a material, or
        // without that texture, gives 0, which unbinds the unit for the draw.
        Texture* texture = material ? material->textures[-value - 1] : nullptr;
        return texture ? texture->GetGLTexture() : 0;
    }
    // Value 1 means unit 0. Zero must not get here, as it would ask for unit -1; DrawPrimitive
    // skips it first.
    return BoundTexture(value - 1);
}

// Both loops of DrawPrimitive go through this, so a unit is restored exactly when it was replaced.
// For example, -8 and 26 both become 0 and leave the unit alone.
int SanitizedMapping(int value) {
    return value < fxShader3d::kFirstMapping || value > fxShader3d::kLastMapping ? 0 : value;
}

} // namespace

fxShader3d::fxShader3d(FxClassInfo* info) : FxClass(info) {
    program.SetValueBuffer(uniformValues, static_cast<int>(FieldOffset(static_cast<fxBase*>(this), uniformValues)),
                           kUniformWords);
    program.SetOwner(&owner);
    transform = &modelTransform;
}

// The owner is declared after the program and so is destroyed before it; clearing the pointer here
// keeps the program from holding a dangling one.
fxShader3d::~fxShader3d() { program.SetOwner(nullptr); }

const char* const* fxShader3d::GetMappingLabels() {
    // The labels point into the strings of MappingNames, which are static too, so the table stays
    // valid for every attribute that keeps it.
    static const std::array<const char*, kMappingCount> labels = [] {
        std::array<const char*, kMappingCount> l{};
        for (size_t i = 0; i < l.size(); ++i) l[i] = MappingNames()[i].c_str();
        return l;
    }();
    return labels.data();
}

void fxShader3d::DeclareRecord(FxClassInfo& info) {
    info.group = "3d";
    info.editorColor = 0xff30aaf7;
    // Each instance exposes its own shader's uniforms and its own model's meshes.
    info.perInstanceAttributes = true;
}

void fxShader3d::DeclareOwnAttributes(FxClassInfo& info, const fxShader3d& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::File, kModelName, s, &fxShader3d::modelFile)->SetFileFilter(".glb");
    info.AddAttribute(Type::Transform3D, "Transform", s, &fxShader3d::modelTransform);
    info.AddAttribute(Type::Group, std::string(kMeshGroup) + "/", 0);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
}

shShader* fxShader3d::GetShaderProgram() const { return const_cast<shShader3D*>(&program); }

void fxShader3d::OnStartDemo() {
    fxShader::OnStartDemo();
    LoadModel();
}

void fxShader3d::OnKillDemo() { model.Unload(); }

void fxShader3d::OnAttributeChanged(FxAttribute& attribute) {
    fxShader::OnAttributeChanged(attribute);
    if (attribute.fullName == kModelName) LoadModel();
}

void fxShader3d::OnAttributeEdited(FxAttribute& attribute) {
    fxShader::OnAttributeEdited(attribute);
    if (attribute.fullName == kModelName) LoadModel();
}

void fxShader3d::LoadModel() {
    // Set ahead of the load, to match the locations the vertex stage reads.
    model.locations.position = 0;
    model.locations.normal = 1;
    model.locations.texcoord = 2;
    if (!model.Load(modelFile.c_str())) Log::Get().Print("[fxShader3d] failed to load glb file %s\n", modelFile.c_str());
    // Runs after a failed load as well, so the attributes shrink to the meshes the model really
    // has.
    RebuildMeshAttributes();
}

std::unique_ptr<FxAttribute> fxShader3d::CreateMeshAttribute(int k, const std::string& meshName) const {
    const MeshSlot& slot = meshSlots[k];
    const fxBase* base = this;
    const std::string name = std::string(kMeshGroup) + "/" + meshName;
    // Offsets count from the fxBase part of the object, and the node is tied to slot k rather than
    // to the mesh's name.
    auto node = FxAttribute::Create(FxAttributeType::Bool, name, FieldOffset(base, &slot.draw));
    node->AddChild(name + ".tr", FxAttributeType::Transform3D, FieldOffset(base, &slot.transform));
    for (int unit = 0; unit < kMappedUnits; ++unit)
        node->AddChild(name + ".tex" + std::to_string(unit), FxAttributeType::Enum,
                       FieldOffset(base, &slot.textureMap[unit]))
            ->SetEnumTable(GetMappingLabels(), kMappingCount, kFirstMapping);
    return node;
}

void fxShader3d::RebuildMeshAttributes() {
    FxAttribute* group = classInfo->FindGroup(kMeshGroup);
    if (!group) return;
    const size_t count = std::min(model.tree.meshes.size(), static_cast<size_t>(kMaxMeshes));
    auto& children = group->children;
    if (children.size() > count) children.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const std::string& name = model.tree.meshes[k]->name;
        // Names are compared position by position. Going from meshes A, B, C to A, C keeps A, but
        // C moves from slot 2 to slot 1, mismatches B there and starts with default values.
        if (k < children.size() && children[k]->leafName == name) continue;
        meshSlots[k] = MeshSlot();
        std::unique_ptr<FxAttribute> made = CreateMeshAttribute(static_cast<int>(k), name);
        if (k < children.size())
            children[k] = std::move(made);
        else
            children.push_back(std::move(made));
    }
    // Drivers hold their attribute's node, which a rebuild may have replaced.
    FindDriverAttributes();
}

void fxShader3d::DrawGeometry() {
    const size_t count = std::min(model.tree.meshes.size(), static_cast<size_t>(kMaxMeshes));
    // Composed once here, before DrawMesh reads the matrix for each mesh.
    modelTransform.Compose();
    // The program's culling and gl_FrontFacing see a mirrored mesh's outside as its front.
    MeshFrontFace frontFace;
    for (size_t k = 0; k < count; ++k)
        if (meshSlots[k].draw) DrawMesh(*model.tree.meshes[k], meshSlots[k], frontFace);
    // Puts the camera's model matrix back to identity, so later drawing doesn't inherit the last
    // mesh's placement.
    SetModelMatrix(*RenderState::GetTarget().camera, glm::mat4(1.0f));
}

void fxShader3d::DrawMesh(const GltfMesh& mesh, MeshSlot& slot, MeshFrontFace& frontFace) {
    slot.transform.Compose();
    // Applied from right to left: the mesh's node matrix, then its own ".tr", then the effect's
    // "Transform".
    const glm::mat4 placed = modelTransform.matrix * slot.transform.matrix * mesh.modelMatrix;
    SetModelMatrix(*RenderState::GetTarget().camera, placed);
    frontFace.Follow(placed);
    // Must follow SetModelMatrix, or the mesh would be drawn with the previous matrices.
    program.UpdateDrawUniforms();
    for (const auto& primitive : mesh.primitives) DrawPrimitive(*primitive, slot);
}

void fxShader3d::DrawPrimitive(const GltfPrimitive& primitive, const MeshSlot& slot) {
    GLuint saved[kMappedUnits] = {};
    // Units in increasing order, each lookup at that moment: a mapping to a
    // lower unit sees what this primitive bound there.
    for (int unit = 0; unit < kMappedUnits; ++unit) {
        const int value = SanitizedMapping(slot.textureMap[unit]);
        if (!value) continue;
        // Saved before this unit is rebound. With tex0 = -1 and tex1 = 1, unit 0 gets the albedo
        // texture, unit 1 then copies it from unit 0, and both originals are still saved.
        saved[unit] = BoundTexture(unit);
        const GLuint texture = MappedTexture(value, primitive.material);
        // Needed again because the lookups above may have left another unit active.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBindVertexArray(primitive.vertexArray);
    primitive.Draw();
    glBindVertexArray(0);
    // Restoring after each primitive lets the next one resolve "Mapped to Tex" against the
    // effect's own textures.
    for (int unit = 0; unit < kMappedUnits; ++unit) {
        if (!SanitizedMapping(slot.textureMap[unit])) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, saved[unit]);
    }
    glActiveTexture(GL_TEXTURE0);
}
