#pragma once
// A uniform a program sets itself: its name, its location in the program
// (-1 until looked up, and after a failed build) and the value to upload.
//
//   StoredUniform<glm::vec4> fillColor{"FillColor", {1, 0, 0, 1}};
//   fillColor.LookUp(program);   // after every Compile; uploads the value
//   fillColor.value = {0, 1, 0, 1};
//   fillColor.Upload();          // while the program is bound
//
// Texture units are int uniforms holding the unit number; a bool goes as 0 or 1.
#include <glad/gl.h>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstdint>
#include <tuple>
#include <type_traits>

template <class T>
struct StoredUniform {
    const char* name;
    T value;
    GLint location = -1;

    // The program must be bound (a successful Compile leaves it bound).
    void LookUp(uint32_t program) {
        location = program ? glGetUniformLocation(program, name) : -1;
        Upload();
    }

    void Upload() const {
        if (location < 0) return;
        if constexpr (std::is_same_v<T, int>)
            glUniform1i(location, value);
        else if constexpr (std::is_same_v<T, bool>)
            glUniform1i(location, value ? 1 : 0);
        else if constexpr (std::is_same_v<T, float>)
            glUniform1f(location, value);
        else if constexpr (std::is_same_v<T, glm::vec2>)
            glUniform2fv(location, 1, glm::value_ptr(value));
        else if constexpr (std::is_same_v<T, glm::vec3>)
            glUniform3fv(location, 1, glm::value_ptr(value));
        else if constexpr (std::is_same_v<T, glm::vec4>)
            glUniform4fv(location, 1, glm::value_ptr(value));
        else if constexpr (std::is_same_v<T, glm::mat3>)
            glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
        else if constexpr (std::is_same_v<T, glm::mat4>)
            glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
        else
            static_assert(sizeof(T) == 0, "no upload for this uniform type");
    }
};

// A program's records named once as a tuple of references (std::tie): every
// one looked up after a build, or uploaded.
template <class Tuple>
void LookUpUniforms(Tuple uniforms, uint32_t program) {
    std::apply([program](auto&... uniform) { (uniform.LookUp(program), ...); }, uniforms);
}

template <class Tuple>
void UploadUniforms(Tuple uniforms) {
    std::apply([](auto&... uniform) { (uniform.Upload(), ...); }, uniforms);
}
