// Animations and skins: built from the document, and the pose of the first
// animation at a time.
#include "nimbar/core/Log.h"
#include "nimbar/scene3d/GltfNodeTreeBuilder.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

using Document = platform::GltfDocument;

std::string NameOrNumbered(const std::string& name, size_t limit, const char* format, size_t number) {
    if (!name.empty()) return name.substr(0, limit);
    char numbered[32];
    std::snprintf(numbered, sizeof numbered, format, static_cast<int>(number));
    return numbered;
}

// Values of an output accessor, one vec4 per key: scalars four at a time
// (a last group short of four reads 0 for the rest), vec3 with w 0, vec4 as
// they are. Cubic-spline outputs hold (in-tangent, value, out-tangent) for
// each key: only the values are kept.
std::vector<glm::vec4> ReadOutputs(const Document::Accessor& a, int interpolation, size_t keys) {
    std::vector<glm::vec4> outputs;
    if (a.componentCount == 1) {
        outputs.assign((a.count + 3) / 4, glm::vec4(0.0f));
        for (size_t e = 0; e < a.count; ++e) outputs[e / 4][static_cast<int>(e % 4)] = a.Read(e, 0);
        return outputs;
    }
    const bool tangents = interpolation == platform::GltfInterpolation_CubicSpline && a.count == 3 * keys;
    for (size_t e = tangents ? 1 : 0; e < a.count; e += tangents ? 3 : 1) {
        glm::vec4 value(0.0f);
        for (int c = 0; c < a.componentCount; ++c) value[c] = a.Read(e, c);
        outputs.push_back(value);
    }
    return outputs;
}

glm::mat4 ReadMatrix(const Document::Accessor& a, size_t element) {
    glm::mat4 m;
    for (int c = 0; c < 16; ++c) m[c / 4][c % 4] = a.Read(element, c);
    return m;
}

// Quaternions (x, y, z, w) along the shorter arc; nearly equal ones mixed
// linearly. The result is not renormalised.
glm::vec4 Slerp(const glm::vec4& a, glm::vec4 b, float f) {
    float c = glm::dot(a, b);
    if (c < 0.0f) {
        b = -b;
        c = -c;
    }
    if (c > 1.0f - FLT_EPSILON) return a + (b - a) * f;
    const float theta = std::acos(c);
    return (std::sin((1.0f - f) * theta) * a + std::sin(f * theta) * b) / std::sin(theta);
}

// Writes the channel's value between keys i and i + 1 at fraction f.
void ApplyKey(const GltfAnimChannel& channel, const GltfAnimSampler& s, size_t i, float f) {
    GltfNode& node = *channel.target;
    const glm::vec4& a = s.outputs[i];
    const glm::vec4& b = s.outputs[i + 1];
    switch (channel.path) {
    case platform::GltfPath_Translation: node.translation = glm::vec3(a + (b - a) * f); break;
    case platform::GltfPath_Scale: node.scale = glm::vec3(a + (b - a) * f); break;
    case platform::GltfPath_Rotation: {
        const glm::vec4 q = Slerp(a, b, f);
        node.rotation = glm::quat(q.w, q.x, q.y, q.z);
        break;
    }
    default: break; // morph weights are not drawn
    }
}

// Every key interval holding t is applied (a later one wins); true when one did.
bool ApplyChannel(const GltfAnimChannel& channel, const GltfAnimSampler& s, float t) {
    const std::vector<float>& keys = s.keyTimes;
    if (keys.size() < 2 || keys.size() > s.outputs.size()) return false;
    bool applied = false;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        if (!(keys[i] <= t && t <= keys[i + 1])) continue;
        float f = (t - keys[i]) / (keys[i + 1] - keys[i]);
        if (!(f > 0.0f)) f = 0.0f; // also the NaN of an empty interval
        if (f > 1.0f) continue;
        ApplyKey(channel, s, i, f);
        applied = true;
    }
    return applied;
}

} // namespace

void GltfNodeTree::Builder::BuildAnimations() {
    for (const Document::Animation& source : document.animations) {
        GltfAnimation animation;
        animation.name = NameOrNumbered(source.name, GltfAnimation::kMaxName, "Anim:%d", tree.animations.size());
        for (const Document::AnimationSampler& s : source.samplers) animation.samplers.push_back(BuildSampler(s, animation));
        for (const Document::AnimationChannel& c : source.channels) {
            GltfNode* target = tree.FindNodeByIndex(c.node);
            if (target) animation.channels.push_back({c.path, target, c.sampler});
        }
        tree.animations.push_back(std::move(animation));
    }
}

GltfAnimSampler GltfNodeTree::Builder::BuildSampler(const Document::AnimationSampler& source, GltfAnimation& animation) {
    GltfAnimSampler s;
    s.interpolation = source.interpolation;
    if (source.input >= 0) {
        const Document::Accessor& input = document.accessors[static_cast<size_t>(source.input)];
        for (size_t k = 0; k < input.count; ++k) {
            const float t = input.Read(k, 0);
            s.keyTimes.push_back(t);
            if (t < animation.start) animation.start = t;
            if (t > animation.end) animation.end = t;
        }
    }
    if (source.output >= 0)
        s.outputs = ReadOutputs(document.accessors[static_cast<size_t>(source.output)], source.interpolation,
                                s.keyTimes.size());
    return s;
}

void GltfNodeTree::Builder::BuildSkins() {
    for (size_t i = 0; i < document.skins.size(); ++i) tree.skins.push_back(BuildSkin(document.skins[i], i));
}

GltfSkin GltfNodeTree::Builder::BuildSkin(const Document::Skin& source, size_t index) {
    GltfSkin skin;
    skin.name = NameOrNumbered(source.name, GltfSkin::kMaxName, "Skin:%d", index);
    skin.skeleton = tree.FindNodeByIndex(source.skeleton);
    const Document::Accessor* inverseBinds =
        source.inverseBindMatrices >= 0 ? &document.accessors[static_cast<size_t>(source.inverseBindMatrices)] : nullptr;
    for (size_t k = 0; k < source.joints.size(); ++k) {
        GltfNode* joint = tree.FindNodeByIndex(source.joints[k]);
        if (!joint) continue; // its inverse bind matrix goes with it
        if (skin.joints.size() == static_cast<size_t>(GltfMesh::kMaxJoints)) {
            Log::Get().Print("[gltf] %s: skin %zu has more than %d joints, the first %d kept\n", label.c_str(), index,
                             GltfMesh::kMaxJoints, GltfMesh::kMaxJoints);
            break;
        }
        skin.joints.push_back(joint);
        // Without a matrix of its own a joint is bound where it stands (identity).
        skin.inverseBindMatrices.push_back(inverseBinds && k < inverseBinds->count ? ReadMatrix(*inverseBinds, k)
                                                                                   : glm::mat4(1.0f));
    }
    return skin;
}

bool GltfNodeTree::UpdateAnimation(float time) {
    bool atEnd = true;
    // Every local matrix is rebuilt on the way down, also of moved nodes
    // that hold nothing: their children follow them.
    if (PoseChannels(time, atEnd)) GltfNode::UpdateWorld(roots);
    return atEnd;
}

bool GltfNodeTree::PoseChannels(float time, bool& atEnd) {
    atEnd = true;
    if (animations.empty()) return false;
    const GltfAnimation& animation = animations.front();
    float t = time;
    if (!(t <= animation.end)) t = animation.end; // NaN too
    if (t < animation.start) t = animation.start;
    bool moved = false;
    for (const GltfAnimChannel& channel : animation.channels) {
        if (channel.samplerIndex < 0 || static_cast<size_t>(channel.samplerIndex) >= animation.samplers.size()) continue;
        moved |= ApplyChannel(channel, animation.samplers[static_cast<size_t>(channel.samplerIndex)], t);
    }
    atEnd = t >= animation.end;
    return moved;
}
