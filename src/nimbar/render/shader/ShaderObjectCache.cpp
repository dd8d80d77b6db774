/*
 * Shares compiled stage objects through the registry's per-stage lists, with the whole assembled
 * text as the key. Taking a use raises the count of a matching entry, or compiles the text and
 * appends an entry that starts at 1. Giving one back looks the entry up by object number within
 * one stage's list, so takes and releases must pair up under the same stage.
 */
#include "nimbar/render/shader/ShaderObjectCache.h"

#include "nimbar/render/gl/GlInfoLog.h"
#include "nimbar/render/shader/ShaderRegistry.h"
#include "nimbar/render/shader/ShaderStage.h"

#include <glad/gl.h>

#include <algorithm>

namespace {

// Indexed by stage number, so the order must follow SHADER_ID: entry 3 is geometry, not
// tessellation.
constexpr GLenum kStageGlType[SHADER_ID_Count] = {GL_VERTEX_SHADER,   GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER,
                                                  GL_GEOMETRY_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER};

bool IsStage(int stage) { return stage >= 0 && stage < SHADER_ID_Count; }

ShaderObjectEntry* FindByText(ShaderObjectList& list, const std::string& text) {
    // std::string equality compares lengths before bytes.
    for (const auto& entry : list)
        if (entry->source == text) return entry.get();
    return nullptr;
}

// Compiles `text`; the object on success, else 0 with the log.
GLuint CompileText(int stage, const std::string& text, std::string& log) {
    const GLuint object = glCreateShader(kStageGlType[stage]);
    const char* source = text.c_str();
    glShaderSource(object, 1, &source, nullptr); // NUL-terminated
    glCompileShader(object);
    GLint status = GL_FALSE;
    glGetShaderiv(object, GL_COMPILE_STATUS, &status);
    if (status) return object;
    // The log belongs to the object, so it is read before the deletion.
    log = ReadInfoLog(object);
    glDeleteShader(object);
    return 0;
}

} // namespace

// Overwrites `object` for a valid stage, on failure too, so a use the caller still holds must be
// released first.
bool CompileShaderObject(ShaderRegistry& registry, uint32_t& object, int stage, const std::string& text,
                         std::string& log) {
    if (!IsStage(stage)) return false;
    ShaderObjectList& list = registry.objectLists[stage];
    if (ShaderObjectEntry* entry = FindByText(list, text)) {
        ++entry->useCount;
        object = entry->object;
        return true;
    }
    object = CompileText(stage, text, log);
    if (!object) return false;
    list.push_back(std::make_unique<ShaderObjectEntry>(ShaderObjectEntry{object, 1, text}));
    return true;
}

void ReleaseShaderObject(ShaderRegistry& registry, int stage, uint32_t object) {
    if (!IsStage(stage)) return;
    ShaderObjectList& list = registry.objectLists[stage];
    // From the end: a program being rebuilt usually gave its text last.
    const auto found = std::find_if(list.rbegin(), list.rend(), [object](const auto& e) { return e->object == object; });
    if (found == list.rend()) return;
    if (--(*found)->useCount > 0) return;
    glDeleteShader(object);
    // base() of a reverse iterator lies one past its element: for a hit at index 1, found.base()
    // is index 2 and next(found).base() is index 1, the entry to erase.
    list.erase(std::next(found).base());
}

void ReleaseAllShaderObjects(ShaderRegistry& registry) {
    for (ShaderObjectList& list : registry.objectLists) {
        for (const auto& entry : list) glDeleteShader(entry->object);
        list.clear();
    }
}
