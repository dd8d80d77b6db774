#pragma once
// Every live shShader and the six lists of compiled stage objects they share.
// Created on first use (shShader::GetRegistry); main thread only.
//
// Lives until process exit; its destructor frees memory only (the GL context
// is gone by then, and the objects' programs were released at shutdown).
#include "nimbar/render/shader/ShaderObjectCache.h"
#include "nimbar/render/shader/ShaderStage.h"

#include <array>
#include <vector>

class shShader;

class ShaderRegistry {
public:
    // Room for this many shaders at creation, and this many more whenever full.
    static constexpr size_t kShaderListStep = 1024;

    ShaderRegistry();
    ShaderRegistry(const ShaderRegistry&) = delete;
    ShaderRegistry& operator=(const ShaderRegistry&) = delete;

    void AddShader(shShader* shader);    // once; a listed shader is not added again
    void RemoveShader(shShader* shader); // the others keep their order

    std::vector<shShader*> shaders;
    std::array<ShaderObjectList, SHADER_ID_Count> objectLists;
};
