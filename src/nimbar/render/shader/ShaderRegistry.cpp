/*
 * Keeps a list of shader pointers without duplicates and without owning them; both adding and
 * removing search it linearly, and removing an unlisted pointer does nothing.
 */
#include "nimbar/render/shader/ShaderRegistry.h"

#include <algorithm>

ShaderRegistry::ShaderRegistry() { shaders.reserve(kShaderListStep); }

void ShaderRegistry::AddShader(shShader* shader) {
    if (std::find(shaders.begin(), shaders.end(), shader) != shaders.end()) return;
    if (shaders.size() == shaders.capacity()) shaders.reserve(shaders.capacity() + kShaderListStep);
    shaders.push_back(shader);
}

void ShaderRegistry::RemoveShader(shShader* shader) {
    const auto found = std::find(shaders.begin(), shaders.end(), shader);
    if (found != shaders.end()) shaders.erase(found);
}
