#pragma once
// The plain side of a benchmark that draws what one of our programs draws:
// every active uniform of the engine's linked program, read back with the
// value it holds, and uploaded again into a program linked from the same
// stage texts.
//
//   const std::vector<RawUniform> uniforms = CopyUniforms(engineProgram, raw.program);
//   glUseProgram(raw.program);
//   for (const RawUniform& u : uniforms) Upload(u);
#include <glad/gl.h>

#include <utility>
#include <vector>

// One active uniform of the engine's program with the value it holds after a frame.
struct RawUniform {
    GLint location;
    GLenum type;
    GLint count;
    std::vector<float> floats;
    std::vector<GLint> ints;
};

inline bool IsIntegerType(GLenum type) {
    switch (type) {
    case GL_INT: case GL_BOOL: case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
        return true;
    default: return false;
    }
}

inline int Components(GLenum type) {
    switch (type) {
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    case GL_FLOAT_MAT4: return 16;
    default: return 1;
    }
}

inline std::vector<RawUniform> CopyUniforms(GLuint from, GLuint to) {
    std::vector<RawUniform> copied;
    GLint count = 0;
    glGetProgramiv(from, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(from, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const GLint source = glGetUniformLocation(from, name);
        RawUniform u{glGetUniformLocation(to, name), type, size, {}, {}};
        if (source < 0 || u.location < 0) continue;
        const int components = Components(type);
        for (GLint element = 0; element < size; ++element) {
            if (IsIntegerType(type)) {
                GLint value = 0;
                glGetUniformiv(from, source + element, &value);
                u.ints.push_back(value);
            } else {
                float values[16] = {};
                glGetUniformfv(from, source + element, values);
                u.floats.insert(u.floats.end(), values, values + components);
            }
        }
        copied.push_back(std::move(u));
    }
    return copied;
}

inline void Upload(const RawUniform& u) {
    switch (u.type) {
    case GL_FLOAT: glUniform1fv(u.location, u.count, u.floats.data()); break;
    case GL_FLOAT_VEC2: glUniform2fv(u.location, u.count, u.floats.data()); break;
    case GL_FLOAT_VEC3: glUniform3fv(u.location, u.count, u.floats.data()); break;
    case GL_FLOAT_VEC4: glUniform4fv(u.location, u.count, u.floats.data()); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, u.count, GL_FALSE, u.floats.data()); break;
    default: glUniform1iv(u.location, u.count, u.ints.data()); break;
    }
}
