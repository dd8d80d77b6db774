/*
 * Runs an effect that draws a glTF model with a physically based shader and exposes both as
 * attributes. A new model path reloads the model, copies its lights into the shader's slots and
 * builds one attribute node per mesh, light and material, filling the params entry of the same
 * index from the model. Each update then goes the other way: params are written into the model
 * before it is drawn, so edited values show. An item whose node is absent or no longer matches by
 * name gets a fresh node read from the model instead.
 */
#include "nimbar/scene3d/fxGLTFLoader.h"

#include "nimbar/effects/framework/EffectTimeline.h"
#include "nimbar/render/gl/GlLoaded.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// The two path names serve both to declare the attributes and to recognise their changes in
// ApplyPathAttribute, so they are compared as full names, "!" included.
constexpr const char* kModelName = "!GLTF";
constexpr const char* kHdrName = "HDR Map";
// Declared with a trailing "/" and looked up without it by the update methods.
constexpr const char* kMeshGroup = "Model.Meshes";
constexpr const char* kLightGroup = "Model.Lights";
constexpr const char* kMaterialGroup = "Model.Materials";
constexpr const char* kImageFilter = ".png|.jpg|.hdr";

// The position in this table is the number stored in the shader's debugMode, so entries cannot be
// reordered on their own.
constexpr const char* kDebugModeItems[fxGLTFLoader::kDebugModes] = {
    "NO_DEBUG",        "DEBUG_VERTEX_COLOR", "DEBUG_GEOMETRY_NORMAL", "DEBUG_NORMALS",
    "DEBUG_TANGENTS",  "DEBUG_BITANGENTS",   "DEBUG_TEXCOORD",        "DEBUG_NORMAL_TEX",
    "DEBUG_AO",        "DEBUG_EMISSIVE",     "DEBUG_DIFFUSE",         "DEBUG_METALLIC_ROUGHNESS",
    "DEBUG_METALLIC",  "DEBUG_ROUGHNESS",    "DEBUG_DIFFUSE_IBL",     "DEBUG_SPECULAR_IBL"};
// Indexed by SceneLightType: "Tube" is entry 3, as SceneLightType_Tube is 3.
constexpr const char* kLightTypes[] = {"Directional", "Point", "Spot", "Tube", "Rectangular", "Sphere"};
// Indexed by GltfTextureRole when CreateMaterialNode names the texture children, so the order has
// to follow that enum.
constexpr const char* kTextureSuffixes[GltfTextureRole_Count] = {".texAlbedo",   ".texNormal", ".texMetallic",
                                                                 ".texRoughness", ".texEmissive", ".texAO",
                                                                 ".texORM"};

// Whether a group's node still stands for the item: leaf names drop a
// leading "!", so the item's name is compared the same way (else an item
// named "!x" would be made anew every frame).
// Compared in place: the per-frame check allocates nothing.
bool NodeMatches(const FxAttribute* node, const char* itemName) {
    // Slots that SyncGroup's resize has just added are null; counting them as no match gets them
    // built.
    if (!node) return false;
    while (*itemName == '!') ++itemName;
    return node->leafName == itemName;
}

// One group kept in step with a list of items: nodes of matching items
// write back, the others are made anew. Returns whether a node was made.
template <class NameOf, class Create, class Write>
bool SyncGroup(FxAttribute* group, size_t count, size_t limit, bool rebuild, NameOf nameOf, Create create,
               Write write) {
    if (!group) return false;
    auto& children = group->children;
    // Shrinking destroys the nodes of items that are gone, growing adds null slots. Items past the
    // limit get no node, and this also bounds the index with which the callbacks reach the params
    // arrays.
    children.resize(std::min(count, limit));
    bool made = false;
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string& groupName = group->fullName;
        const char* name = nameOf(i);
        // Without `rebuild`, a matching name means the params belong to this item and may
        // overwrite it. After a load they still hold the previous model's values, so a same-named
        // item must be read first.
        if (!rebuild && NodeMatches(children[i].get(), name)) {
            write(static_cast<int>(i));
            continue;
        }
        // The old node is destroyed by this assignment, so pointers to it held elsewhere are
        // dangling until the caller looks them up again.
        children[i] = create(static_cast<int>(i), groupName + name);
        made = true;
    }
    return made;
}

} // namespace

fxGLTFLoader::fxGLTFLoader(FxClassInfo* info) : FxClass(info) {
    for (GltfMeshParams& params : meshParams) params.transform.Compose();
    for (GltfLightParams& params : lightParams) params.transform.Compose();
    // Class records are also built without a context (tests): the program is
    // then made at the first use.
    if (IsGlLoaded()) shader.Init();
}

fxGLTFLoader::~fxGLTFLoader() = default;

const char* const* fxGLTFLoader::GetDebugModeLabels() { return kDebugModeItems; }

// One table for the process, made at the first call and handed to the model by every ReloadModel,
// whichever effect runs it.
GltfTextureTable& fxGLTFLoader::SharedTextureTable() {
    static GltfTextureTable table;
    return table;
}

void fxGLTFLoader::DeclareRecord(FxClassInfo& info) {
    info.group = "3d";
    info.editorColor = 0xff57494a;
    // The generated groups belong to one effect.
    info.perInstanceAttributes = true;
}

void fxGLTFLoader::DeclareOwnAttributes(FxClassInfo& info, const fxGLTFLoader& s) {
    using Type = FxAttributeType;
    // The shader's values lie in a nested object, so they are passed as references into `s`; only
    // the two paths are direct members and can use member pointers.
    const shPBRShader& p = s.shader;
    info.AddAttribute(Type::File, kModelName, s, &fxGLTFLoader::modelPath)->SetFileFilter(".glb");
    info.AddAttribute(Type::File, kHdrName, s, &fxGLTFLoader::hdrPath)->SetFileFilter(".hdr");
    info.AddAttributeAt(Type::Float, "Exposure", s, p.exposure.value)->SetRange(0, 1);
    info.AddAttributeAt(Type::Float, "Env intensity", s, p.envIntensity.value)->SetRange(0, 1);
    info.AddAttributeAt(Type::Texture, "EnvMap", s, p.environment)->SetFileFilter(kImageFilter);
    info.AddAttributeAt(Type::Texture, "irradianceMap", s, p.irradiance)->SetFileFilter(kImageFilter);
    info.AddAttributeAt(Type::Texture, "specular_prefilter_map", s, p.prefiltered)->SetFileFilter(kImageFilter);
    info.AddAttributeAt(Type::Texture, "BRDF integration map", s, p.brdfIntegration)->SetFileFilter(kImageFilter);
    info.AddAttributeAt(Type::Texture, "BRDF integration map ref", s, p.brdfReference)->SetFileFilter(kImageFilter);
    info.AddAttributeAt(Type::Bool, "Specular", s, p.specular.value);
    info.AddAttributeAt(Type::Bool, "Shadows", s, p.shadows.value);
    info.AddAttributeAt(Type::Float, "Shadow bias", s, p.shadowBias.value)->SetRange(0, 1);
    info.AddAttributeAt(Type::Int, "Shadow samples", s, p.shadowSamples.value)->SetIntRange(5, 40);
    info.AddAttributeAt(Type::Int, "Attenuation function", s, p.attFunction.value)->SetIntRange(0, 5);
    info.AddAttributeAt(Type::Bool, "Tone mapping", s, p.toneMapping.value);
    info.AddAttributeAt(Type::Float, "Gamma power", s, p.gammaPower.value);
    info.AddAttributeAt(Type::Bool, "Soften roughness", s, p.softenRoughness.value);
    info.AddAttributeAt(Type::Bool, "Directx to OpenGL normalMap", s, p.toggleTangents.value);
    info.AddAttributeAt(Type::Float, "Env specular weight", s, p.envSpecularWeight.value);
    info.AddAttributeAt(Type::Enum, "DebugMode", s, p.debugMode.value)->SetEnumTable(kDebugModeItems, kDebugModes);
    // These three groups start empty; their children come from the Update...Attributes methods
    // once a model is there. The shadow group below has two fixed children instead.
    info.AddAttribute(Type::Group, std::string(kMeshGroup) + "/", 0);
    info.AddAttribute(Type::Group, std::string(kLightGroup) + "/", 0);
    info.AddAttribute(Type::Group, std::string(kMaterialGroup) + "/", 0);
    FxAttribute* shadows = info.AddAttribute(Type::Group, "Model.ShadowTextures/", 0);
    for (int slot = 0; slot < 2; ++slot)
        shadows
            ->AddChild("Model.ShadowTextures/Shadow 0" + std::to_string(slot + 1), Type::Texture,
                       FieldOffset(&s, &p.shadowMaps[static_cast<size_t>(slot)]))
            ->SetFileFilter(kImageFilter);
}

// Cheap to repeat: it does nothing once a program exists, and while GL is not loaded it leaves the
// work to a later call.
void fxGLTFLoader::EnsureShader() {
    if (!shader.GetProgram() && IsGlLoaded()) shader.Init();
}

void fxGLTFLoader::OnAttributeChanged(FxAttribute& attribute) {
    fxBase::OnAttributeChanged(attribute);
    // A timeline read only to be looked at loads no files.
    if (sequence && !sequence->InitialisesEffects()) return;
    ApplyPathAttribute(attribute);
}

// Unlike OnAttributeChanged this does not ask the timeline, so a path that is edited loads at once
// even where effects are not initialised.
void fxGLTFLoader::OnAttributeEdited(FxAttribute& attribute) {
    fxBase::OnAttributeEdited(attribute);
    ApplyPathAttribute(attribute);
}

// Both notifications end here. Only the two path attributes trigger work; other attributes need
// none because their values are read when the effect updates.
void fxGLTFLoader::ApplyPathAttribute(const FxAttribute& attribute) {
    if (attribute.fullName == kModelName) ReloadModel();
    if (attribute.fullName == kHdrName) model.SetEnvironmentMap(hdrPath, shader);
}

// ReloadModel calls this before the attribute nodes are built, and those are filled from the
// model's tree and materials, so both have to outlast the release.
void fxGLTFLoader::OnModelLoaded() { model.ReleaseSourceData(); }

// Replaces the model and everything derived from it, in a fixed order: shader, attribute
// locations, load, light slots, attribute nodes.
void fxGLTFLoader::ReloadModel() {
    // The attribute locations copied next come from the shader, so its program is made first where
    // GL allows it.
    EnsureShader();
    model.locations.position = shader.positionAttribute;
    model.locations.normal = shader.normalAttribute;
    model.locations.texcoord = shader.texCoordAttribute;
    model.locations.tangent = shader.tangentAttribute;
    model.locations.color = shader.colorAttribute;
    model.Load(modelPath.c_str(), &SharedTextureTable());
    // Switches off the slots before copying: going from a model with five lights to one with two
    // would otherwise leave slots 2 to 4 lit by the old model.
    for (SceneLight& slot : shader.lights) slot.bEnabled = 0;
    // The smaller of the two sizes bounds the copy, so lights beyond the shader's slots are not
    // copied.
    std::copy_n(model.tree.lights.begin(), std::min(model.tree.lights.size(), shader.lights.size()),
                shader.lights.begin());
    OnModelLoaded();
    // Rebuilding is forced because names may repeat between models: a matching node would write
    // the old model's params into the new one.
    UpdateMeshAttributes(true);
    UpdateLightAttributes(true);
    UpdateMaterialAttributes(true);
}

// The groups are synchronised before the draw, so this frame already shows attribute values
// changed since the last one.
void fxGLTFLoader::OnUpdate() {
    UpdateMeshAttributes(false);
    UpdateLightAttributes(false);
    UpdateMaterialAttributes(false);
    EnsureShader();
    model.Draw(sequence, glm::mat4(1.0f), shader);
}

// Items are matched by position and name together: when a mesh is renamed or moves to another
// index, its node is made anew and its params are read from the model again.
void fxGLTFLoader::UpdateMeshAttributes(bool rebuild) {
    const auto& meshes = model.tree.meshes;
    const bool made = SyncGroup(
        classInfo->FindGroup(kMeshGroup), meshes.size(), kMaxMeshes, rebuild,
        [&](size_t i) { return meshes[i]->name.c_str(); },
        [this](int i, const std::string& name) { return CreateMeshNode(i, name); }, [this](int i) { WriteMesh(i); });
    // Drivers hold their attribute's node, which a rebuild may have replaced.
    if (made) FindDriverAttributes();
}

// Lights are matched by their _mName buffer, so renaming a light with SetName makes its node anew.
void fxGLTFLoader::UpdateLightAttributes(bool rebuild) {
    auto& lights = model.tree.lights;
    const bool made = SyncGroup(
        classInfo->FindGroup(kLightGroup), lights.size(), kMaxLights, rebuild,
        [&](size_t i) { return lights[i]._mName; },
        [this](int i, const std::string& name) { return CreateLightNode(i, name); },
        [this](int i) { WriteLight(i); });
    if (made) FindDriverAttributes();
}

void fxGLTFLoader::UpdateMaterialAttributes(bool rebuild) {
    const auto& materials = model.materials;
    const bool made = SyncGroup(
        classInfo->FindGroup(kMaterialGroup), materials.size(), kMaxMaterials, rebuild,
        [&](size_t i) { return materials[i]->name.c_str(); },
        [this](int i, const std::string& name) { return CreateMaterialNode(i, name); },
        [this](int i) { WriteMaterial(i); });
    if (made) FindDriverAttributes();
}

// Reads mesh i into its params entry and builds a node whose children address that entry.
// WriteMesh is the way back, so a field added here for editing needs its counterpart there.
std::unique_ptr<FxAttribute> fxGLTFLoader::CreateMeshNode(int i, const std::string& name) {
    using Type = FxAttributeType;
    const GltfMesh& mesh = *model.tree.meshes[static_cast<size_t>(i)];
    GltfMeshParams& params = meshParams[i];
    // Offsets are measured from the fxBase part of this object, so each field is given relative to
    // that pointer rather than to the derived class.
    const fxBase* base = this;
    params.visible = mesh.visible;
    // The node's own value is the mesh's visibility; the other settings are its children.
    auto node = FxAttribute::Create(Type::Bool, name, FieldOffset(base, &params.visible));
    node->AddChild(name + ".localValue", Type::Bool, FieldOffset(base, &params.localValue));
    node->AddChild(name + ".matrix", Type::Transform3D, FieldOffset(base, &params.transform));
    // With localValue set, the transform in the params survives a reload, and WriteMesh puts it on
    // the new model's mesh at the next update. Otherwise the file's matrix replaces it.
    if (!params.localValue) params.file.Read(params.transform, mesh.modelMatrix);
    // The loop refills one shared entry, so the last primitive's values stay: with useVertexColors
    // false on the first and true on the second, the entry ends up true, and WriteMesh gives true
    // to both.
    for (size_t k = 0; k < mesh.primitives.size(); ++k) {
        const GltfPrimitive& primitive = *mesh.primitives[k];
        const std::string index = std::to_string(k);
        // For display only: WriteMesh does not read this name back. A primitive without a material
        // shows an empty one.
        params.materialName = primitive.material ? primitive.material->name : std::string();
        params.useVertexColors = primitive.useVertexColors;
        params.castShadow = mesh.castShadow;
        params.uvOffset = primitive.uvOffset;
        // Every primitive's children address the one entry of the mesh.
        node->AddChild(name + ".material" + index, Type::String, FieldOffset(base, &params.materialName));
        node->AddChild(name + ".useVertexColors" + index, Type::Bool, FieldOffset(base, &params.useVertexColors));
        node->AddChild(name + ".castShadow" + index, Type::Bool, FieldOffset(base, &params.castShadow));
        node->AddChild(name + ".UvDec" + index, Type::Vec2, FieldOffset(base, &params.uvOffset))->SetRange(0, 1);
    }
    return node;
}

// Reads light i into its params entry and builds its node, whose own value is the on/off switch;
// WriteLight is the way back.
std::unique_ptr<FxAttribute> fxGLTFLoader::CreateLightNode(int i, const std::string& name) {
    using Type = FxAttributeType;
    const SceneLight& light = model.tree.lights[static_cast<size_t>(i)];
    GltfLightParams& params = lightParams[i];
    const fxBase* base = this;
    params.enabled = light.bEnabled != 0;
    auto node = FxAttribute::Create(Type::Bool, name, FieldOffset(base, &params.enabled));
    node->AddChild(name + ".matrix", Type::Transform3D, FieldOffset(base, &params.transform));
    // Lights have no localValue switch, so a rebuilt node takes the file's matrix each time.
    params.file.Read(params.transform, light._mMatrix);
    // Colour and intensity share one vec4, with the intensity in w, to suit a single scaled-colour
    // attribute; WriteLight splits them again.
    params.colorIntensity = glm::vec4(light.color, light.intensity);
    params.type = light.type;
    params.range = light.range;
    // x is the inner and y the outer cone, both as cosines, not angles.
    params.cone = glm::vec2(light.innerConeCos, light.outerConeCos);
    params.genShadows = light.bGenerateShadows != 0;
    params.width = light.width;
    params.height = light.height;
    node->AddChild(name + ".color", Type::ColorScaled, FieldOffset(base, &params.colorIntensity));
    node->AddChild(name + ".type", Type::Enum, FieldOffset(base, &params.type))
        ->SetEnumTable(kLightTypes, static_cast<int32_t>(std::size(kLightTypes)));
    node->AddChild(name + ".range", Type::Float, FieldOffset(base, &params.range));
    node->AddChild(name + ".coneInOut", Type::Vec2, FieldOffset(base, &params.cone));
    node->AddChild(name + ".genShadows", Type::Bool, FieldOffset(base, &params.genShadows));
    node->AddChild(name + ".width", Type::Float, FieldOffset(base, &params.width));
    node->AddChild(name + ".height", Type::Float, FieldOffset(base, &params.height));
    return node;
}

// Reads material i into its params entry and builds its node; WriteMaterial is the way back for
// the factors and flags.
std::unique_ptr<FxAttribute> fxGLTFLoader::CreateMaterialNode(int i, const std::string& name) {
    using Type = FxAttributeType;
    const GltfMaterial& material = *model.materials[static_cast<size_t>(i)];
    GltfMaterialParams& params = materialParams[i];
    const fxBase* base = this;
    // Only gives the Bool node a value to address; WriteMaterial does not read it.
    params.nodeValue = true;
    params.color = material.color;
    params.colorFactor = material.colorFactor;
    // xyz is the emissive colour and w its strength, packed for one scaled-colour attribute.
    params.emissive = glm::vec4(material.emissive, material.emissiveStrength);
    params.metallic = material.metallic;
    params.roughness = material.roughness;
    params.alphaCutoff = material.alphaCutoff;
    params.doubleSided = material.doubleSided;
    // WriteMaterial does not copy these back, so the texture children show the material's textures
    // without replacing them.
    std::copy_n(material.textures, GltfTextureRole_Count, params.textures);
    auto node = FxAttribute::Create(Type::Bool, name, FieldOffset(base, &params.nodeValue));
    node->AddChild(name + ".color", Type::ColorRGBA, FieldOffset(base, &params.color));
    node->AddChild(name + ".colorFactor", Type::Vec4, FieldOffset(base, &params.colorFactor));
    node->AddChild(name + ".emissive", Type::ColorScaled, FieldOffset(base, &params.emissive));
    node->AddChild(name + ".metallic", Type::Float, FieldOffset(base, &params.metallic))->SetRange(0, 2);
    node->AddChild(name + ".roughness", Type::Float, FieldOffset(base, &params.roughness))->SetRange(0, 2);
    node->AddChild(name + ".alphaCutoff", Type::Float, FieldOffset(base, &params.alphaCutoff))->SetRange(0, 1);
    node->AddChild(name + ".doubleSided", Type::Bool, FieldOffset(base, &params.doubleSided));
    for (int role = 0; role < GltfTextureRole_Count; ++role)
        node->AddChild(name + kTextureSuffixes[role], Type::TextureRef, FieldOffset(base, &params.textures[role]));
    return node;
}

// Pushes the params into mesh i. It runs on each update while the node matches, so a value set
// directly on the mesh lasts only until the next one.
void fxGLTFLoader::WriteMesh(int i) {
    GltfMesh& mesh = *model.tree.meshes[static_cast<size_t>(i)];
    GltfMeshParams& params = meshParams[i];
    mesh.visible = params.visible;
    // Compose must come first: the matrix copied on the next line is its result.
    params.file.Compose(params.transform);
    mesh.modelMatrix = params.transform.matrix;
    // One entry serves the whole mesh, so its primitives receive the same vertex-colour switch and
    // texture offset.
    for (const auto& primitive : mesh.primitives) {
        primitive->useVertexColors = params.useVertexColors;
        primitive->uvOffset = params.uvOffset;
    }
    mesh.castShadow = params.castShadow;
}

// Pushes the params into light i of the model's tree; the copy in the shader's slots that
// ReloadModel made is not touched here.
void fxGLTFLoader::WriteLight(int i) {
    SceneLight& light = model.tree.lights[static_cast<size_t>(i)];
    GltfLightParams& params = lightParams[i];
    light.bEnabled = params.enabled ? 1 : 0;
    light.type = params.type;
    params.file.Compose(params.transform);
    light._mMatrix = params.transform.matrix;
    // Position and direction are derived from the matrix just set, so this has to follow it. It
    // also marks the light dirty, on each write and not only after a change.
    light.UpdateFromMatrix();
    light.color = glm::vec3(params.colorIntensity);
    light.intensity = params.colorIntensity.w;
    light.range = params.range;
    light.innerConeCos = params.cone.x;
    light.outerConeCos = params.cone.y;
    light.bGenerateShadows = params.genShadows ? 1 : 0;
    light.width = params.width;
    light.height = params.height;
}

// Pushes the params into material i. No transform has to be composed, so unlike the other two
// writers it leaves its params constant.
void fxGLTFLoader::WriteMaterial(int i) {
    GltfMaterial& material = *model.materials[static_cast<size_t>(i)];
    const GltfMaterialParams& params = materialParams[i];
    material.color = params.color;
    material.colorFactor = params.colorFactor;
    // The conversion to vec3 drops w, which goes to emissiveStrength on the next line.
    material.emissive = glm::vec3(params.emissive);
    material.emissiveStrength = params.emissive.w;
    material.metallic = params.metallic;
    material.roughness = params.roughness;
    material.alphaCutoff = params.alphaCutoff;
    material.doubleSided = params.doubleSided;
}
