/*
 * Carries a texture's two float blocks to and from JSON through one table of key prefixes and
 * member pointers, so loading and saving build the same keys.
 */
#include "nimbar/variables/TextureBlocks.h"

#include "nimbar/core/JsonRead.h"
#include "nimbar/core/JsonWrite.h"
#include "nimbar/render/texture/Texture.h"

#include <string>

namespace {

struct Block {
    const char* prefix;
    glm::vec4 Texture::*floats;
};
constexpr Block kBlocks[] = {{"uv", &Texture::uv}, {"mat", &Texture::mat}};
constexpr char kAxes[] = "xyzw";

std::string KeyOf(const Block& block, int axis) { return std::string(block.prefix) + kAxes[axis]; }

} // namespace

void LoadTextureBlocks(Texture& texture, const Json::Value& v) {
    for (const Block& block : kBlocks) {
        float first = 0.0f;
        // The first key decides for the whole block: "uvx" = 2 alone gives (2, 0, 0, 0), while
        // "uvy" = 2 alone leaves the block as it was.
        if (!JsonRead::Read(v, KeyOf(block, 0), first)) continue;
        glm::vec4 floats(first, 0.0f, 0.0f, 0.0f);
        for (int axis = 1; axis < 4; ++axis) JsonRead::Read(v, KeyOf(block, axis), floats[axis]);
        texture.*block.floats = floats;
    }
}

void SaveTextureBlocks(const Texture& texture, Json::Value& v) {
    if (!v.isObject()) v = Json::Value(Json::objectValue);
    for (const Block& block : kBlocks) {
        const glm::vec4& floats = texture.*block.floats;
        // Loading leaves an omitted block alone, so the texture must still hold 1.0 there to get
        // the same state back.
        if (floats == glm::vec4(1.0f)) continue;
        for (int axis = 0; axis < 4; ++axis) v[KeyOf(block, axis)] = JsonWrite::Float(floats[axis]);
    }
}
