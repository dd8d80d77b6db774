// What a uniform's type and semantic say about its storage.
#include "nimbar/render/shader/ShaderUniform.h"

#include <algorithm>

namespace {

bool ReadsValueBuffer(int semantic) {
    return semantic == UniformSemantic_None || semantic == UniformSemantic_Color ||
           semantic == UniformSemantic_ColorScaled;
}

} // namespace

bool IsUniformArrayType(int type) { return type >= UniformType_IntArray && type <= UniformType_Vec4Array; }

int UniformElementType(int type) {
    return IsUniformArrayType(type) ? type - UniformType_IntArray + UniformType_Int : type;
}

int64_t UniformStorageWords(int type, int arrayCount, int semantic) {
    if (!ReadsValueBuffer(semantic)) return 0;
    const int64_t n = std::max(arrayCount, 1);
    switch (UniformElementType(type)) {
    case UniformType_Bool: return 4;
    case UniformType_Int:
    case UniformType_Float: return std::max<int64_t>(n, 4);
    case UniformType_Vec2: return std::max<int64_t>(2 * n, 4);
    case UniformType_Vec3: return std::max<int64_t>(3 * n, 4);
    case UniformType_Vec4: return 4 * n;
    case UniformType_Mat4: return 16;
    default: return 4; // samplers
    }
}

int UniformArrayType(int type) {
    const int element = UniformElementType(type);
    return element >= UniformType_Int && element <= UniformType_Vec4 ? element - UniformType_Int + UniformType_IntArray
                                                                     : type;
}
