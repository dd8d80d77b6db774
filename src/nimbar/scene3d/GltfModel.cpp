/*
 * Takes a model from archive file to GPU objects and back. Load parses the file, starts the image
 * jobs, builds the node tree, uploads the primitives and then polls until the images are uploaded
 * too. Building the tree calls back into GetMaterial, which makes material records on demand and
 * looks up their textures through the jobs. A non-empty path is what marks the model as loaded.
 */
#include "nimbar/scene3d/GltfModel.h"

#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"
#include "nimbar/scene3d/GltfFile.h"

#include <chrono>
#include <thread>

namespace {

using Document = platform::GltfDocument;

// How long Load sleeps between looks at the decoding jobs.
constexpr std::chrono::milliseconds kUploadPoll{2};

} // namespace

GltfModel::GltfModel() = default;

GltfModel::~GltfModel() {
    if (IsLoaded()) Unload();
}

void GltfModel::SetJobPoster(GltfTextureJobs::Poster poster) { jobs.SetPoster(std::move(poster)); }

bool GltfModel::Load(const char* newPath, GltfTextureTable* table) {
    // An empty path names no file (and would equal the empty path of an empty model).
    if (!newPath || !*newPath) {
        Log::Get().Print("[gltf] no file named: nothing loaded\n");
        return false;
    }
    // The table argument plays no part here: a model already loaded under this path keeps the
    // table it has.
    if (IsLoaded() && ToLowerAscii(path) == ToLowerAscii(newPath)) return true;
    std::lock_guard<std::mutex> lock(modelLock);
    if (IsLoaded()) Unload(); // before the table changes: its entries go back where they came from
    // The file is read and checked before any GPU work: a file that does not load costs none.
    auto read = std::make_unique<Document>();
    if (!ReadGltfFile(newPath, *read)) return false;
    // Kept for Unload, so that primitives are released by the object that uploaded them even if
    // SetCurrent was called in between.
    gpu = &GltfGpu::Current();
    // Unload leaves the placeholder alone, so a later load of the same model finds the name
    // already set and skips this.
    if (placeholder.params.fileName != kPlaceholderFile) gpu->LoadPlaceholder(placeholder, kPlaceholderFile);
    textureTable = table ? table : &ownTable;
    path = std::string(newPath).substr(0, kMaxPath);
    document = std::move(read);
    // Must come before the tree is built: GetMaterial, called from there, needs the document, the
    // table and the started jobs to find its textures.
    jobs.Start(*document, *textureTable, placeholder, path, heldTextures, *gpu);
    tree.Build(*document, path, [this](int source) { return GetMaterial(source); });
    UploadPrimitives();
    while (!jobs.UploadFinishedTextures()) std::this_thread::sleep_for(kUploadPoll);
    LogSummary();
    return true;
}

void GltfModel::UploadPrimitives() {
    for (const auto& mesh : tree.meshes)
        for (const auto& primitive : mesh->primitives) gpu->UploadPrimitive(*primitive, *document, locations);
}

// Primitives are released while the tree still owns them, and the tree goes before the materials
// its primitives point to. The path is cleared last, which makes IsLoaded false.
void GltfModel::Unload() {
    for (const auto& mesh : tree.meshes)
        for (const auto& primitive : mesh->primitives) gpu->ReleasePrimitive(*primitive);
    tree.Clear();
    materials.clear();
    ReleaseTextures();
    jobs.Clear();
    document.reset();
    path.clear();
}

void GltfModel::ReleaseTextures() {
    for (Texture* texture : heldTextures) textureTable->Release(*texture);
    // Emptied so that a second call cannot release the same entries twice.
    heldTextures.clear();
}

// The source pointers lead into the document's memory, so they are nulled before it is freed. The
// path stays, and the model still counts as loaded.
void GltfModel::ReleaseSourceData() {
    for (const auto& mesh : tree.meshes)
        for (const auto& p : mesh->primitives)
            p->sourcePositions = p->sourceNormals = p->sourceJoints = p->sourceWeights = p->sourceIndices = nullptr;
    document.reset();
}

// Null until a first load has chosen a table.
Texture* GltfModel::FindTexture(int index) const {
    return textureTable ? jobs.FindTexture(*textureTable, index) : nullptr;
}

// Records are listed in order of first use, so index and sourceMaterial can differ: if primitives
// use material 4 and then 1, material 4 gets index 0 and material 1 gets index 1. Each record is
// allocated on its own, so pointers handed out earlier stay valid as the list grows. For -1 the
// record keeps the defaults of GltfMaterial.
GltfMaterial* GltfModel::GetMaterial(int source) {
    for (const auto& material : materials)
        if (material->sourceMaterial == source) return material.get();
    auto created = std::make_unique<GltfMaterial>();
    if (source >= 0 && document && static_cast<size_t>(source) < document->materials.size()) {
        created->sourceMaterial = source;
        FillMaterial(*created, document->materials[static_cast<size_t>(source)]);
    }
    created->index = static_cast<int>(materials.size());
    materials.push_back(std::move(created));
    return materials.back().get();
}

void GltfModel::FillMaterial(GltfMaterial& m, const Document::Material& source) {
    m.name = source.name;
    m.alphaCutoff = source.alphaCutoff;
    m.alphaMode = source.alphaMode;
    m.doubleSided = source.doubleSided;
    SetRoleTexture(m, GltfTextureRole_Normal, source.normalTexture, "normal");
    SetRoleTexture(m, GltfTextureRole_AO, source.occlusionTexture, "ao");
    if (source.hasMetallicRoughness) {
        SetRoleTexture(m, GltfTextureRole_Albedo, source.baseColorTexture, "albedo");
        SetRoleTexture(m, GltfTextureRole_ORM, source.metallicRoughnessTexture, "orm");
    }
    SetRoleTexture(m, GltfTextureRole_Emissive, source.emissiveTexture, "emissive");
    if (source.hasMetallicRoughness) {
        m.colorFactor = source.baseColorFactor;
        m.metallic = source.metallicFactor;
        m.roughness = source.roughnessFactor;
        m.emissive = source.emissiveFactor;
        if (source.hasEmissiveStrength) m.emissiveStrength = source.emissiveStrength;
    } else {
        // Only color turns grey; colorFactor keeps its default of white.
        m.color = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        m.metallic = 1.0f;
        m.roughness = 1.0f;
    }
}

// The entry's parameters get the role word at the end of their file name
// (once), so viewers tell the roles of one image apart.
void GltfModel::SetRoleTexture(GltfMaterial& m, GltfTextureRole role, int sourceTexture, const char* word) {
    Texture* texture = FindTexture(sourceTexture);
    // Without a texture the role keeps its null pointer and its index of -1, so the two arrays
    // agree.
    if (!texture) return;
    m.textures[role] = texture;
    m.sourceTextures[role] = sourceTexture;
    TextureParams params = texture->params;
    // For a normal map, "rock" becomes "rocknormal"; a second material using it in the same role
    // finds the word there and adds nothing.
    if (!EndsWith(params.fileName, word)) params.fileName += word;
    texture->UpdateParams(params);
}

void GltfModel::LogSummary() const {
    Log::Get().Print("[gltf] %s: meshes %zu primitives %d materials %zu nodes %zu vertices %lld indices %lld lights %zu\n",
                     path.c_str(), tree.meshes.size(), tree.PrimitiveCount(), materials.size(), tree.nodes.size(),
                     tree.VertexCount(), tree.IndexCount(), tree.lights.size());
}
