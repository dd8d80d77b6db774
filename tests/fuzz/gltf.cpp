// glTF and GLB files through the reader, then the node tree built, posed at
// a few times (NaN and past the end among them), and the pictures decoded by
// the image jobs into a table, all without GL. Everything the reader keeps
// must be safe to read: accessors inside their buffers, indices below the
// vertex count, references to records that exist; bounds finite once valid.
#include "FuzzSupport.h"
#include "nimbar/render/texture/Texture.h"
#include "nimbar/scene3d/GltfNodeTree.h"
#include "nimbar/scene3d/GltfTextureJobs.h"
#include "platform/GltfDocument.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Document = platform::GltfDocument;

// Pictures up to 256 texels a side are decoded; none goes anywhere.
class NoUploader : public GltfImageUploader {
public:
    int GetMaxSize() const override { return 256; }
    void Upload(TextureLoadOrder&) override {}
};

bool NoFile(const std::string&, std::vector<uint8_t>&) { return false; }

void CheckAccessor(const Document& d, int index, size_t atLeast) {
    if (index < 0) return;
    FUZZ_CHECK(static_cast<size_t>(index) < d.accessors.size());
    const Document::Accessor& a = d.accessors[static_cast<size_t>(index)];
    FUZZ_CHECK(a.data != nullptr && a.count >= atLeast && a.stride >= a.ElementSize());
    volatile uint8_t last = a.data[a.ByteSpan() - 1]; // ASan reports a byte outside the buffer
    (void)last;
}

void CheckPrimitive(const Document& d, const Document::Primitive& p) {
    CheckAccessor(d, p.position, 1);
    const size_t vertices = d.accessors[static_cast<size_t>(p.position)].count;
    for (int attribute : {p.normal, p.tangent, p.texcoord, p.color, p.joints, p.weights}) CheckAccessor(d, attribute, vertices);
    FUZZ_CHECK(p.material < static_cast<int>(d.materials.size()));
    FUZZ_CHECK(p.mode >= 0 && p.mode <= 6);
    if (p.indices < 0) return;
    CheckAccessor(d, p.indices, 1);
    const Document::Accessor& indices = d.accessors[static_cast<size_t>(p.indices)];
    for (size_t e = 0; e < indices.count; ++e) FUZZ_CHECK(indices.Read(e, 0) < static_cast<float>(vertices));
}

void CheckDocument(const Document& d) {
    for (const Document::Mesh& mesh : d.meshes)
        for (const Document::Primitive& p : mesh.primitives) CheckPrimitive(d, p);
    for (const Document::Node& node : d.nodes) {
        for (int child : node.children) FUZZ_CHECK(child >= 0 && static_cast<size_t>(child) < d.nodes.size());
        FUZZ_CHECK(node.mesh < static_cast<int>(d.meshes.size()) && node.skin < static_cast<int>(d.skins.size()) &&
                   node.light < static_cast<int>(d.lights.size()));
    }
    for (const Document::Texture& t : d.textures)
        FUZZ_CHECK(t.image < static_cast<int>(d.images.size()) && t.sampler < static_cast<int>(d.samplers.size()));
    FUZZ_CHECK(d.defaultScene < static_cast<int>(d.scenes.size()));
}

void CheckTree(const GltfNodeTree& tree, const Document& d) {
    FUZZ_CHECK(tree.nodes.size() <= d.nodes.size());
    FUZZ_CHECK(!tree.lights.empty());
    if (tree.bounds.valid)
        for (int i = 0; i < 3; ++i)
            FUZZ_CHECK(std::isfinite(tree.bounds.min[i]) && std::isfinite(tree.bounds.max[i]) &&
                       tree.bounds.min[i] <= tree.bounds.max[i]);
    for (const auto& mesh : tree.meshes) FUZZ_CHECK(mesh->jointCount >= 0 && mesh->jointCount <= GltfMesh::kMaxJoints);
}

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    Document document;
    if (!document.Load(data, size, "", &NoFile)) return;
    CheckDocument(document);
    GltfNodeTree tree;
    tree.Build(document, "fuzz", nullptr);
    CheckTree(tree, document);
    for (float t : {0.0f, 0.5f, 1e30f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) tree.UpdateAnimation(t);
    CheckTree(tree, document);

    GltfTextureTable table;
    Texture placeholder;
    NoUploader uploader;
    std::vector<Texture*> held;
    {
        GltfTextureJobs jobs;
        jobs.SetPoster([](GltfTextureJobs::Job job) { job(); });
        jobs.Start(document, table, placeholder, "fuzz", held, uploader);
        while (!jobs.UploadFinishedTextures()) {
        }
    }
    for (Texture* texture : held) table.Release(*texture);
    FUZZ_CHECK(table.GetCount() == 0);
}
