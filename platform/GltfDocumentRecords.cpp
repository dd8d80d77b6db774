// The records of a parsed file, each reference and byte range checked before
// anything is kept: what fails is dropped or set to -1 with one problem line.
#include "platform/GltfDocument.h"

#include "platform/GltfDocumentSource.h"
#include "platform/GltfSparse.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace platform {

namespace {

using Document = GltfDocument;

// A double of the file as a float; beyond the float range the infinity of its sign.
float ToFloat(double value) {
    // Converting a double beyond float's range is undefined behaviour, so both ends are tested
    // before the cast: 1e39 becomes infinity and -1e39 minus infinity. NaN fails both comparisons
    // and stays NaN.
    if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::vector<float> ToFloats(const std::vector<double>& values) {
    std::vector<float> floats;
    floats.reserve(values.size());
    for (double v : values) floats.push_back(ToFloat(v));
    return floats;
}

// Bytes per component. Any other code, such as 5124 (GL_INT), gives 0, which makes the element
// size 0 and so has FillAccessor refuse the accessor.
int ComponentSize(int componentType) {
    switch (componentType) {
    case GltfComponent_Byte:
    case GltfComponent_UnsignedByte: return 1;
    case GltfComponent_Short:
    case GltfComponent_UnsignedShort: return 2;
    case GltfComponent_UnsignedInt:
    case GltfComponent_Float: return 4;
    default: return 0;
    }
}

// Components per element; 0 for an unknown shape, which FillAccessor refuses in the same way as an
// unknown component type.
int ComponentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4:
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}

// A type passes when GltfIndexSize has a size for it. SparseBlock sizes its indices with the same
// function, so the two agree on what an index type is.
bool IsUnsignedInteger(int componentType) { return GltfIndexSize(componentType) != 0; }

// [offset, offset + length) within [0, total), without overflowing.
bool InRange(size_t offset, size_t length, size_t total) { return offset <= total && length <= total - offset; }

// Needs an accessor with data, an unsigned integer type and an element below the count;
// IndicesProblem establishes all three before it calls this.
uint32_t ReadIndex(const Document::Accessor& a, size_t element) {
    return ReadGltfIndex(a.data + element * a.stride, a.componentType);
}

template <class Vec>
Vec ToVector(const std::vector<double>& values, const Vec& fallback) {
    // A list of the wrong length is not used in part: a base colour of three numbers gives the
    // whole fallback, just as an absent one does.
    if (values.size() != static_cast<size_t>(Vec::length())) return fallback;
    Vec v;
    for (int i = 0; i < Vec::length(); ++i) v[i] = ToFloat(values[static_cast<size_t>(i)]);
    return v;
}

// Any other text, "OPAQUE" included, reads as opaque, without a problem line.
int AlphaModeOf(const std::string& mode) {
    if (mode == "MASK") return GltfAlphaMode_Mask;
    if (mode == "BLEND") return GltfAlphaMode_Blend;
    return GltfAlphaMode_Opaque;
}

// An unknown name falls back to linear, also without a problem line.
int InterpolationOf(const std::string& name) {
    if (name == "STEP") return GltfInterpolation_Step;
    if (name == "CUBICSPLINE") return GltfInterpolation_CubicSpline;
    return GltfInterpolation_Linear;
}

// The known paths start at 1, so 0 is free to mean unknown; FillAnimations reports it and drops
// the channel.
int PathOf(const std::string& path) {
    if (path == "translation") return GltfPath_Translation;
    if (path == "rotation") return GltfPath_Rotation;
    if (path == "scale") return GltfPath_Scale;
    if (path == "weights") return GltfPath_Weights;
    return 0;
}

// The integer member `key` of extension `name`, or -1.
int ExtensionIndex(const tinygltf::ExtensionMap& extensions, const char* name, const char* key) {
    const auto found = extensions.find(name);
    if (found == extensions.end() || !found->second.IsObject()) return -1;
    const tinygltf::Value& value = found->second.Get(key);
    // Only integers: the library's own conversion of a real is unchecked.
    return value.IsInt() ? value.Get<int>() : -1;
}

// Fills a document's records from its parsed file.
class RecordFiller {
public:
    // Only references are kept, so all four objects must outlive Fill. The last two belong to the
    // document's Source, which lets expanded elements live as long as the records that point at
    // them.
    RecordFiller(Document& document_, const tinygltf::Model& model_, std::vector<bool>& viewInBuffer_,
                 std::vector<std::vector<uint8_t>>& expanded_)
        : document(document_), model(model_), viewInBuffer(viewInBuffer_), expanded(expanded_) {}

    // The order matters. Views are judged before accessors and images take pointers into them.
    // Accessors come before meshes, skins and animations, which test their data and types. Images
    // and samplers come before textures, textures before materials, and meshes and lights before
    // nodes, because those references are checked against the number of records already filled.
    void Fill() {
        CheckViews();
        FillAccessors();
        FillImages();
        FillSamplersAndTextures();
        FillMaterials();
        FillMeshes();
        FillLights();
        FillNodes();
        FillSkins();
        FillAnimations();
        FillScenes();
    }

private:
    // The format is argument 2 in the attribute because the hidden `this` counts as argument 1.
    // Text past 511 characters is cut, which bounds lines that quote strings from the file.
    void Problem(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        document.problems.emplace_back(line);
    }

    // `index` when it names one of `count` records; -1 (with a problem line
    // unless the file named none) otherwise.
    int Reference(int index, size_t count, const char* what, const char* owner, size_t ownerIndex) {
        // -1 is how the parser marks an absent reference, so it passes silently. With 3 records,
        // index 2 is returned, while 3 or -2 gives -1 and a problem line.
        if (index == -1) return -1;
        if (index >= 0 && static_cast<size_t>(index) < count) return index;
        Problem("%s %zu names %s %d, which does not exist", owner, ownerIndex, what, index);
        return -1;
    }

    // The indices that name one of `count` records, in order; the others dropped with a problem line each.
    std::vector<int> References(const std::vector<int>& indices, size_t count, const char* what, const char* owner,
                                size_t ownerIndex) {
        // Dropping an entry moves the later ones forward: with 4 records, {0, 9, 2} becomes {0,
        // 2}. A position in the result is therefore not always the position in the file.
        std::vector<int> kept;
        for (int index : indices)
            if (Reference(index, count, what, owner, ownerIndex) >= 0) kept.push_back(index);
        return kept;
    }

    void CheckViews() {
        // Every view starts as bad and is marked good only after passing both tests, so a view
        // without a usable buffer stays false. ViewBytes and SparseBytes rely on these marks
        // instead of testing the buffer again.
        viewInBuffer.assign(model.bufferViews.size(), false);
        for (size_t i = 0; i < model.bufferViews.size(); ++i) {
            const tinygltf::BufferView& view = model.bufferViews[i];
            const int buffer = Reference(view.buffer, model.buffers.size(), "buffer", "bufferView", i);
            if (buffer < 0) continue;
            // The size is that of the bytes actually loaded. For a buffer of 100 bytes, a view of
            // 20 at offset 90 fails: the offset is inside, but only 10 bytes remain.
            const size_t bytes = model.buffers[static_cast<size_t>(buffer)].data.size();
            if (InRange(view.byteOffset, view.byteLength, bytes))
                viewInBuffer[i] = true;
            else
                Problem("bufferView %zu: %zu bytes at %zu pass the end of buffer %d (%zu bytes)", i, view.byteLength,
                        view.byteOffset, buffer, bytes);
        }
    }

    // The view's first byte when `index` names a view inside its buffer, else null.
    const uint8_t* ViewBytes(int index, const char* owner, size_t ownerIndex) {
        // A view that failed CheckViews gives null without a second problem line, since the fault
        // was reported there once. Callers deal with -1 before calling, because an absent view
        // means something different for accessors and for images.
        if (Reference(index, model.bufferViews.size(), "bufferView", owner, ownerIndex) < 0) return nullptr;
        const size_t view = static_cast<size_t>(index);
        if (!viewInBuffer[view]) return nullptr;
        const tinygltf::BufferView& v = model.bufferViews[view];
        return model.buffers[static_cast<size_t>(v.buffer)].data.data() + v.byteOffset;
    }

    void FillAccessors() {
        // One record per accessor in the file, usable or not, so that accessor indices in the file
        // stay valid here. A failed one keeps its place with null data, and AccessorProblem turns
        // away whatever refers to it.
        document.accessors.resize(model.accessors.size());
        for (size_t i = 0; i < model.accessors.size(); ++i) FillAccessor(model.accessors[i], i, document.accessors[i]);
    }

    // Copies the description first, then finds the bytes in one of three ways: zeros with an
    // optional sparse block, a view with a sparse block, or a view used in place. `data` is set
    // last, so each early return leaves it null, which is the mark of an unusable accessor.
    void FillAccessor(const tinygltf::Accessor& from, size_t i, Document::Accessor& to) {
        to.componentType = from.componentType;
        to.componentCount = ComponentCount(from.type);
        to.count = from.count;
        to.normalized = from.normalized;
        // Bounds are kept only when there is one per component; a VEC3 with two minimum values
        // gets an empty `min`, so a reader may index either list by component once it is not
        // empty.
        if (from.minValues.size() == static_cast<size_t>(to.componentCount)) to.min = ToFloats(from.minValues);
        if (from.maxValues.size() == static_cast<size_t>(to.componentCount)) to.max = ToFloats(from.maxValues);
        const size_t element = static_cast<size_t>(ComponentSize(from.componentType)) * static_cast<size_t>(to.componentCount);
        // Past this point both the element size and the count are above zero, which the division
        // by the stride and the `count - 1` below depend on.
        if (element == 0 || from.count == 0) {
            Problem("accessor %zu: no elements, or an unknown component type or shape", i);
            return;
        }
        // Without a view the elements are zeros (a sparse block may then give some of them).
        if (from.bufferView == -1) {
            // Set before Expand, which passes to.stride along as the stride of the base elements.
            to.stride = element;
            Expand(from, i, nullptr, to);
            return;
        }
        const uint8_t* view = ViewBytes(from.bufferView, "accessor", i);
        if (!view) return;
        const tinygltf::BufferView& v = model.bufferViews[static_cast<size_t>(from.bufferView)];
        // A stride of 0 in the view means that the elements are tightly packed. Interleaved data
        // names a larger one: 12-byte positions followed by 12-byte normals have a stride of 24.
        to.stride = v.byteStride ? v.byteStride : element;
        if (to.stride < element) {
            Problem("accessor %zu: elements of %zu bytes overlap at a stride of %zu", i, element, to.stride);
            return;
        }
        // The first test keeps ByteSpan from overflowing, so it has to come before the call. Three
        // elements of 12 bytes at a stride of 16 span 2 x 16 + 12 = 44 bytes; the last one needs
        // no padding after it. The byte offset plus that span must then fit in the view.
        if (from.count - 1 > (std::numeric_limits<size_t>::max() - element) / to.stride ||
            !InRange(from.byteOffset, to.ByteSpan(), v.byteLength)) {
            Problem("accessor %zu: %zu elements at %zu pass the end of bufferView %d (%zu bytes)", i, from.count,
                    from.byteOffset, from.bufferView, v.byteLength);
            return;
        }
        if (from.sparse.isSparse)
            Expand(from, i, view + from.byteOffset, to);
        else
            to.data = view + from.byteOffset;
    }

    // The accessor's elements packed into memory of the document's own:
    // `base` (null: zeros) with its sparse block applied. A block that breaks
    // the rules, or more bytes than the file may expand, leaves it without data.
    void Expand(const tinygltf::Accessor& from, size_t i, const uint8_t* base, Document::Accessor& to) {
        // ElementSize works from the type and component count that FillAccessor has already stored
        // in `to`; it has also ruled out 0, so the division below is defined.
        const size_t element = to.ElementSize();
        // Dividing the bytes left avoids overflow in count x element, and this comes before any
        // memory is taken. With nothing expanded yet, 12-byte elements may number 67108864 / 12 =
        // 5592405. The subtraction cannot wrap, as expandedBytes grows only by what passed here.
        if (from.count > (Document::kMaxExpandedBytes - expandedBytes) / element) {
            Problem("accessor %zu: %zu elements of %zu bytes to expand, past the %zu bytes a file may expand", i,
                    from.count, element, Document::kMaxExpandedBytes);
            return;
        }
        GltfSparseBlock block{};
        // An empty string means success in all the helpers that return a reason, so a failure in
        // either step ends in the one problem line below.
        std::string why = from.sparse.isSparse ? SparseBlock(from, element, block) : std::string();
        std::vector<uint8_t> packed;
        if (why.empty())
            why = ExpandGltfAccessor({base, to.stride, from.count, element}, from.sparse.isSparse ? &block : nullptr,
                                     packed);
        if (!why.empty()) {
            Problem("accessor %zu: sparse %s", i, why.c_str());
            return;
        }
        // Counted only on success; a refused accessor uses up none of the allowance.
        expandedBytes += packed.size();
        to.stride = element;
        // Moving a vector hands over its heap block, so `data` stays valid when `expanded` later
        // grows and moves its elements. Nothing may resize the inner vectors once their address
        // has been given out.
        to.data = expanded.emplace_back(std::move(packed)).data();
    }

    // The block's indices and values, each lying inside its view; why not, or empty.
    std::string SparseBlock(const tinygltf::Accessor& from, size_t element, GltfSparseBlock& block) const {
        const auto& sparse = from.sparse;
        // The shape is judged first, because the count and index type it accepts decide how many
        // bytes are asked of the two views. With 10 sparse VEC3 float elements and unsigned short
        // indices, that is 20 bytes of indices and 120 of values.
        std::string why = GltfSparseShapeProblem(sparse.count, sparse.indices.componentType, from.count);
        if (!why.empty()) return why;
        block.count = static_cast<size_t>(sparse.count);
        block.indexType = sparse.indices.componentType;
        why = SparseBytes(sparse.indices.bufferView, sparse.indices.byteOffset,
                          block.count * GltfIndexSize(block.indexType), "indices", block.indices);
        if (why.empty())
            why = SparseBytes(sparse.values.bufferView, sparse.values.byteOffset, block.count * element, "values",
                              block.values);
        return why;
    }

    // Returns the reason instead of adding a line, so that Expand can name the accessor. Unlike
    // ViewBytes it reports a view that fails CheckViews, since the reader needs to know why this
    // accessor lost its data. `bytes` is set only on success.
    std::string SparseBytes(int view, int offset, size_t length, const char* what, const uint8_t*& bytes) const {
        char why[160];
        if (view < 0 || static_cast<size_t>(view) >= model.bufferViews.size()) {
            std::snprintf(why, sizeof why, "%s name bufferView %d, which does not exist", what, view);
            return why;
        }
        const tinygltf::BufferView& v = model.bufferViews[static_cast<size_t>(view)];
        // This mark also proves that the view's buffer index is valid, which the lookup at the end
        // needs.
        if (!viewInBuffer[static_cast<size_t>(view)]) {
            std::snprintf(why, sizeof why, "%s lie in bufferView %d, which passes the end of its buffer", what, view);
            return why;
        }
        // The parser gives these offsets as int, so a negative one has to be refused before the
        // cast would turn it into a huge size.
        if (offset < 0 || !InRange(static_cast<size_t>(offset), length, v.byteLength)) {
            std::snprintf(why, sizeof why, "%s: %zu bytes at %d pass the end of bufferView %d (%zu bytes)", what,
                          length, offset, view, v.byteLength);
            return why;
        }
        bytes = model.buffers[static_cast<size_t>(v.buffer)].data.data() + v.byteOffset + static_cast<size_t>(offset);
        return {};
    }

    // Why accessor `index` cannot serve as `role` data (a bit of
    // componentCounts per allowed count, 1 << n); empty when it can.
    std::string AccessorProblem(int index, const char* role, unsigned componentCounts, bool floatOnly) const {
        // The tests run in this order because each depends on the one before: the index must exist
        // before the record is read, and data means that the component count is known. That count
        // is at most 16, so the shift stays within the mask. A mask of 1u << 3 admits VEC3 alone.
        char why[160];
        if (index < 0 || static_cast<size_t>(index) >= document.accessors.size())
            std::snprintf(why, sizeof why, "%s names accessor %d, which does not exist", role, index);
        else if (!document.accessors[static_cast<size_t>(index)].data)
            std::snprintf(why, sizeof why, "%s accessor %d holds no usable data", role, index);
        else if (!(componentCounts & (1u << document.accessors[static_cast<size_t>(index)].componentCount)) ||
                 (floatOnly && document.accessors[static_cast<size_t>(index)].componentType != GltfComponent_Float))
            std::snprintf(why, sizeof why, "%s accessor %d has the wrong type", role, index);
        else
            return {};
        return why;
    }

    // `index` when it can serve as `role` data (or names none), else -1 with a problem line.
    int UsableAccessor(int index, const char* role, unsigned componentCounts, bool floatOnly, const char* owner,
                       size_t ownerIndex) {
        // An absent accessor is no fault, so it gives -1 without a line. Required data such as
        // POSITION goes through AccessorProblem directly, where -1 counts as a failure.
        if (index == -1) return -1;
        const std::string why = AccessorProblem(index, role, componentCounts, floatOnly);
        if (why.empty()) return index;
        Problem("%s %zu: %s", owner, ownerIndex, why.c_str());
        return -1;
    }

    void FillImages() {
        for (size_t i = 0; i < model.images.size(); ++i) {
            const tinygltf::Image& from = model.images[i];
            // The image is added even when its bytes turn out to be unusable, because textures
            // name images by position.
            Document::Image& to = document.images.emplace_back();
            to.name = from.name;
            to.mimeType = from.mimeType;
            to.uri = from.uri;
            if (from.bufferView == -1) continue;
            to.bytes = ViewBytes(from.bufferView, "image", i);
            // The size is set only together with the bytes, so null bytes always go with a size of
            // 0.
            if (to.bytes) to.size = model.bufferViews[static_cast<size_t>(from.bufferView)].byteLength;
        }
    }

    void FillSamplersAndTextures() {
        for (const tinygltf::Sampler& from : model.samplers)
            document.samplers.push_back({from.minFilter, from.magFilter, from.wrapS, from.wrapT});
        for (size_t i = 0; i < model.textures.size(); ++i) {
            const tinygltf::Texture& from = model.textures[i];
            Document::Texture& to = document.textures.emplace_back();
            to.name = from.name;
            to.image = Reference(from.source, document.images.size(), "image", "texture", i);
            // Reference is silent about -1, so a texture without an image is reported here.
            if (from.source == -1) Problem("texture %zu names no image", i);
            to.sampler = Reference(from.sampler, document.samplers.size(), "sampler", "texture", i);
        }
    }

    int TextureOf(int index, size_t material) {
        return Reference(index, document.textures.size(), "texture", "material", material);
    }

    void FillMaterials() {
        for (size_t i = 0; i < model.materials.size(); ++i) {
            const tinygltf::Material& from = model.materials[i];
            const tinygltf::PbrMetallicRoughness& pbr = from.pbrMetallicRoughness;
            Document::Material& to = document.materials.emplace_back();
            to.name = from.name;
            to.alphaMode = AlphaModeOf(from.alphaMode);
            to.alphaCutoff = ToFloat(from.alphaCutoff);
            to.doubleSided = from.doubleSided;
            // The library lists the metallic-roughness members only when the material has some.
            to.hasMetallicRoughness = !from.values.empty();
            to.baseColorFactor = ToVector(pbr.baseColorFactor, glm::vec4(1.0f));
            to.metallicFactor = ToFloat(pbr.metallicFactor);
            to.roughnessFactor = ToFloat(pbr.roughnessFactor);
            to.emissiveFactor = ToVector(from.emissiveFactor, glm::vec3(0.0f));
            const auto strength = from.extensions.find("KHR_materials_emissive_strength");
            // The flag lets a reader tell a material that states a strength of 1 from one that
            // states none. A value that is not a number counts as absent.
            if (strength != from.extensions.end() && strength->second.Get("emissiveStrength").IsNumber()) {
                to.hasEmissiveStrength = true;
                to.emissiveStrength = ToFloat(strength->second.Get("emissiveStrength").GetNumberAsDouble());
            }
            to.baseColorTexture = TextureOf(pbr.baseColorTexture.index, i);
            to.metallicRoughnessTexture = TextureOf(pbr.metallicRoughnessTexture.index, i);
            to.normalTexture = TextureOf(from.normalTexture.index, i);
            to.occlusionTexture = TextureOf(from.occlusionTexture.index, i);
            to.emissiveTexture = TextureOf(from.emissiveTexture.index, i);
        }
    }

    void FillMeshes() {
        for (size_t m = 0; m < model.meshes.size(); ++m) {
            // The mesh is kept even if all its primitives are left out, since nodes name meshes by
            // position. Primitives do close up: if the first of two is dropped, the second becomes
            // primitives[0], while problem lines keep the number from the file.
            Document::Mesh& mesh = document.meshes.emplace_back();
            mesh.name = model.meshes[m].name;
            const auto& primitives = model.meshes[m].primitives;
            for (size_t p = 0; p < primitives.size(); ++p) {
                Document::Primitive kept;
                if (FillPrimitive(primitives[p], m, p, kept)) mesh.primitives.push_back(kept);
            }
        }
    }

    // The attribute slot a semantic fills; null for semantics not kept.
    static int* SlotOf(Document::Primitive& p, const std::string& semantic) {
        struct Slot {
            const char* semantic;
            int Document::Primitive::*slot;
        };
        // Pointers to members let one loop serve every slot. A further attribute needs an entry
        // here, a field in Primitive and a KeepAttribute call in FillPrimitive; without that call
        // its accessor index would go out unchecked.
        static constexpr Slot kSlots[] = {{"POSITION", &Document::Primitive::position},
                                          {"NORMAL", &Document::Primitive::normal},
                                          {"TANGENT", &Document::Primitive::tangent},
                                          {"TEXCOORD_0", &Document::Primitive::texcoord},
                                          {"COLOR_0", &Document::Primitive::color},
                                          {"JOINTS_0", &Document::Primitive::joints},
                                          {"WEIGHTS_0", &Document::Primitive::weights}};
        for (const Slot& s : kSlots)
            if (semantic == s.semantic) return &(p.*s.slot);
        return nullptr;
    }

    bool FillPrimitive(const tinygltf::Primitive& from, size_t mesh, size_t index, Document::Primitive& to) {
        // The slots first take the raw indices from the file. They can be relied on only after the
        // checks below, and a primitive that fails is thrown away by FillMeshes.
        for (const auto& [semantic, accessor] : from.attributes)
            if (int* slot = SlotOf(to, semantic)) *slot = accessor;
        char owner[64];
        std::snprintf(owner, sizeof owner, "mesh %zu primitive", mesh);
        // Positions must be float VEC3 and are settled first, as IndicesProblem and the vertex
        // count below read their accessor without another check. An absent POSITION is still -1
        // here and fails. Bad positions or indices cost the whole primitive; other bad attributes
        // cost only themselves.
        std::string why = AccessorProblem(to.position, "POSITION", 1u << 3, true);
        if (why.empty() && from.indices != -1) why = IndicesProblem(from.indices, to.position);
        if (!why.empty()) {
            Problem("mesh %zu primitive %zu: left out, %s", mesh, index, why.c_str());
            return false;
        }
        to.indices = from.indices;
        const size_t vertices = document.accessors[static_cast<size_t>(to.position)].count;
        KeepAttribute(to.normal, "NORMAL", vertices, owner, index);
        KeepAttribute(to.tangent, "TANGENT", vertices, owner, index);
        KeepAttribute(to.texcoord, "TEXCOORD_0", vertices, owner, index);
        KeepAttribute(to.color, "COLOR_0", vertices, owner, index);
        KeepAttribute(to.joints, "JOINTS_0", vertices, owner, index);
        KeepAttribute(to.weights, "WEIGHTS_0", vertices, owner, index);
        // Runs after KeepAttribute, which has set the slot either to a usable accessor or to -1,
        // so the lookup is in range. Joint numbers select joints, so float or signed components
        // are refused.
        if (to.joints >= 0 && !IsUnsignedInteger(document.accessors[static_cast<size_t>(to.joints)].componentType)) {
            Problem("mesh %zu primitive %zu: JOINTS_0 is not of integers", mesh, index);
            to.joints = -1;
        }
        to.material = Reference(from.material, model.materials.size(), "material", owner, index);
        // Strips and fans (5 and 6) pass as they are. An absent mode quietly becomes triangles,
        // while a number outside 0..6, such as 7, does so with a problem line.
        to.mode = from.mode == -1 ? TINYGLTF_MODE_TRIANGLES : from.mode;
        if (to.mode < TINYGLTF_MODE_POINTS || to.mode > TINYGLTF_MODE_TRIANGLE_FAN) {
            Problem("mesh %zu primitive %zu: unknown mode %d drawn as triangles", mesh, index, to.mode);
            to.mode = TINYGLTF_MODE_TRIANGLES;
        }
        return true;
    }

    // An attribute of 1 to 4 components with an element for every vertex, else none.
    void KeepAttribute(int& slot, const char* semantic, size_t vertices, const char* owner, size_t index) {
        // 0x1E has bits 1 to 4 set, one for each allowed component count, so MAT3 and MAT4 are
        // refused. The component type is left open here, because colours or weights may be stored
        // as normalized integers.
        slot = UsableAccessor(slot, semantic, 0x1Eu, false, owner, index);
        // A reader fetches attributes by vertex number, so a shorter one would be read past its
        // end. Extra elements do no harm and are accepted.
        if (slot >= 0 && document.accessors[static_cast<size_t>(slot)].count < vertices) {
            Problem("%s %zu: %s has fewer elements than the %zu vertices", owner, index, semantic, vertices);
            slot = -1;
        }
    }

    // Why the indices cannot draw the positions: unusable, not unsigned
    // integers, or one past the last vertex. Empty when they can.
    std::string IndicesProblem(int indices, int positions) const {
        // Indices must be SCALAR. `positions` must already have passed AccessorProblem, because
        // its count is read below without a check.
        std::string why = AccessorProblem(indices, "indices", 1u << 1, false);
        if (!why.empty()) return why;
        const Document::Accessor& a = document.accessors[static_cast<size_t>(indices)];
        if (!IsUnsignedInteger(a.componentType)) return "its indices are not unsigned integers";
        const size_t vertices = document.accessors[static_cast<size_t>(positions)].count;
        // Reads every index once at load, so that code drawing the mesh can use them without
        // testing. For 4 vertices the values 0 to 3 pass, and a 4 is reported as "index 4 of 4
        // vertices".
        for (size_t e = 0; e < a.count; ++e) {
            const uint32_t value = ReadIndex(a, e);
            if (value >= vertices) return "index " + std::to_string(value) + " of " + std::to_string(vertices) + " vertices";
        }
        return {};
    }

    void FillLights() {
        for (size_t i = 0; i < model.lights.size(); ++i) {
            const tinygltf::Light& from = model.lights[i];
            Document::Light& to = document.lights.emplace_back();
            to.name = from.name;
            // An unknown type leaves the record's default, directional, in place; the light itself
            // stays, so that nodes can still name it by position.
            if (from.type == "point")
                to.type = GltfLightType_Point;
            else if (from.type == "spot")
                to.type = GltfLightType_Spot;
            else if (from.type != "directional")
                Problem("light %zu: unknown type \"%s\" read as directional", i, from.type.c_str());
            to.color = ToVector(from.color, glm::vec3(1.0f));
            to.intensity = ToFloat(from.intensity);
            to.range = ToFloat(from.range);
            to.innerConeAngle = ToFloat(from.spot.innerConeAngle);
            to.outerConeAngle = ToFloat(from.spot.outerConeAngle);
        }
    }

    void FillNodes() {
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            const tinygltf::Node& from = model.nodes[i];
            Document::Node& to = document.nodes.emplace_back();
            to.name = from.name;
            // Children are counted against the parsed model because document.nodes is still
            // growing: a node may name a child that comes later in the file. Skins are counted the
            // same way, as FillSkins runs after this.
            to.children = References(from.children, model.nodes.size(), "child node", "node", i);
            to.mesh = Reference(from.mesh, document.meshes.size(), "mesh", "node", i);
            to.skin = Reference(from.skin, model.skins.size(), "skin", "node", i);
            // The light comes from the node's extension, where a missing or non-integer member
            // gives -1 and so no problem line.
            to.light = Reference(ExtensionIndex(from.extensions, "KHR_lights_punctual", "light"),
                                 document.lights.size(), "light", "node", i);
            FillTransform(from, to);
        }
    }

    static void FillTransform(const tinygltf::Node& from, Document::Node& to) {
        // A full matrix wins: translation, rotation and scale are then not read, and their flags
        // stay false.
        if (from.matrix.size() == 16) {
            to.hasMatrix = true;
            // Both the file and glm store matrices column by column, so k / 4 is the column and k
            // % 4 the row. Value 13 lands in matrix[3][1], the Y translation.
            for (int k = 0; k < 16; ++k) to.matrix[k / 4][k % 4] = ToFloat(from.matrix[static_cast<size_t>(k)]);
            return;
        }
        // The sizes tested here are the ones ToVector requires, so a flag is true exactly when the
        // value below came from the file. Otherwise the record's identity default is passed back
        // in as the fallback.
        to.hasTranslation = from.translation.size() == 3;
        to.hasRotation = from.rotation.size() == 4;
        to.hasScale = from.scale.size() == 3;
        to.translation = ToVector(from.translation, to.translation);
        to.rotation = ToVector(from.rotation, to.rotation);
        to.scale = ToVector(from.scale, to.scale);
    }

    void FillSkins() {
        for (size_t i = 0; i < model.skins.size(); ++i) {
            const tinygltf::Skin& from = model.skins[i];
            Document::Skin& to = document.skins.emplace_back();
            to.name = from.name;
            // Joint nodes that do not exist are dropped, so `joints` can be shorter than the list
            // in the file.
            to.joints = References(from.joints, model.nodes.size(), "joint node", "skin", i);
            to.skeleton = Reference(from.skeleton, model.nodes.size(), "skeleton node", "skin", i);
            // 1u << 16 admits only MAT4, and the elements must be floats.
            to.inverseBindMatrices = UsableAccessor(from.inverseBindMatrices, "inverse bind", 1u << 16, true, "skin", i);
        }
    }

    void FillAnimations() {
        for (size_t i = 0; i < model.animations.size(); ++i) {
            const tinygltf::Animation& from = model.animations[i];
            Document::Animation& to = document.animations.emplace_back();
            to.name = from.name;
            // Samplers are kept even when their accessors are unusable, because channels name them
            // by position. Such a sampler has -1 as its input or output, which a reader must test.
            // Key times are float SCALAR; outputs may have 1, 3 or 4 components, for weights, for
            // translation and scale, and for rotation.
            for (const tinygltf::AnimationSampler& s : from.samplers)
                to.samplers.push_back({UsableAccessor(s.input, "key time", 1u << 1, true, "animation", i),
                                       UsableAccessor(s.output, "output", (1u << 1) | (1u << 3) | (1u << 4), true,
                                                      "animation", i),
                                       InterpolationOf(s.interpolation)});
            for (const tinygltf::AnimationChannel& c : from.channels) {
                // All three parts are looked up before the decision, so a channel with several
                // faults gets a line for each. A channel without a target node is dropped with no
                // line, because Reference takes -1 as absent.
                const int sampler = Reference(c.sampler, to.samplers.size(), "sampler", "animation", i);
                const int node = Reference(c.target_node, model.nodes.size(), "node", "animation", i);
                const int path = PathOf(c.target_path);
                if (!path) Problem("animation %zu: channel path \"%s\" unknown", i, c.target_path.c_str());
                if (sampler >= 0 && node >= 0 && path) to.channels.push_back({sampler, node, path});
            }
        }
    }

    void FillScenes() {
        for (size_t i = 0; i < model.scenes.size(); ++i) {
            Document::Scene& to = document.scenes.emplace_back();
            to.name = model.scenes[i].name;
            to.nodes = References(model.scenes[i].nodes, model.nodes.size(), "node", "scene", i);
        }
        // Negative values mean that the file names no default scene and give -1 silently. With 2
        // scenes, a default of 2 also gives -1, but the line below reports it.
        document.defaultScene = model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < document.scenes.size()
                                    ? model.defaultScene
                                    : -1;
        if (model.defaultScene >= 0 && document.defaultScene < 0)
            Problem("the default scene %d does not exist", model.defaultScene);
    }

    Document& document;
    const tinygltf::Model& model;
    std::vector<bool>& viewInBuffer; // per buffer view: its bytes lie inside its buffer
    std::vector<std::vector<uint8_t>>& expanded; // the packed elements of expanded accessors
    size_t expandedBytes = 0;                     // their sum, at most kMaxExpandedBytes
};

} // namespace

// Gives 0 for an unknown type or shape. A float VEC3 takes 4 x 3 = 12 bytes.
size_t GltfDocument::Accessor::ElementSize() const {
    return static_cast<size_t>(ComponentSize(componentType)) * static_cast<size_t>(componentCount);
}

// The test for 0 keeps `count - 1` from wrapping round to a huge number.
size_t GltfDocument::Accessor::ByteSpan() const { return count ? (count - 1) * stride + ElementSize() : 0; }

// Nothing is checked here: `data` must not be null, `element` must be below count and `component`
// below componentCount. Values wider than a byte are copied out with memcpy, since an offset or
// stride in the file need not suit the type's alignment.
float GltfDocument::Accessor::Read(size_t element, int component) const {
    const uint8_t* at = data + element * stride + static_cast<size_t>(component * ComponentSize(componentType));
    switch (componentType) {
    case GltfComponent_Float: {
        float v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case GltfComponent_Byte: {
        const float v = static_cast<float>(static_cast<int8_t>(*at));
        // Signed types have one more negative value than positive: -128 / 127 is about -1.008, so
        // the result is held at -1. Shorts need the same for -32768.
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case GltfComponent_UnsignedByte: return normalized ? *at / 255.0f : static_cast<float>(*at);
    case GltfComponent_Short: {
        int16_t v;
        std::memcpy(&v, at, sizeof v);
        return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
    }
    case GltfComponent_UnsignedShort: {
        uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return normalized ? v / 65535.0f : static_cast<float>(v);
    }
    // Only unsigned int arrives here from an accessor with data, as FillAccessor refuses component
    // types without a size.
    default: {
        uint32_t v;
        std::memcpy(&v, at, sizeof v);
        // Divided as double, because a float cannot hold 4294967295 exactly. Without
        // normalization, values above 16777216 may be rounded to the nearest float.
        return normalized ? static_cast<float>(v / 4294967295.0) : static_cast<float>(v);
    }
    }
}

// Needs `source` to be set and the record lists to be empty, as most fill steps append; Load sees
// to both.
void GltfDocument::FillRecords() {
    RecordFiller(*this, source->model, source->viewInBuffer, source->expanded).Fill();
}

} // namespace platform
