#include "nimbar/render/gl/GlInfoLog.h"

#include <algorithm>

std::string ReadInfoLog(GLuint object) {
    // Shader objects and programs share one name space and have the same two queries.
    const bool isProgram = glIsProgram(object) == GL_TRUE;
    const auto getValue = isProgram ? glGetProgramiv : glGetShaderiv;
    const auto getLog = isProgram ? glGetProgramInfoLog : glGetShaderInfoLog;
    GLint length = 0;
    getValue(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return {};
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    getLog(object, length, &written, log.data());
    log.resize(static_cast<size_t>(std::clamp(written, 0, length)));
    return log;
}
