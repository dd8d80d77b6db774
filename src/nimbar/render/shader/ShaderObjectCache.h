#pragma once
// Compiled stage objects shared between programs. Every 2D program uses the
// same vertex text and effects often reuse one fragment file, so a stage whose
// assembled text equals a cached one takes another use of that object instead
// of compiling again.
//
//   uint32_t object = 0; std::string log;
//   if (CompileShaderObject(registry, object, SHADER_ID_Fragment, text, log)) ...  // one use taken
//   ReleaseShaderObject(registry, SHADER_ID_Fragment, object);                       // one use given back
//
// Failures are not cached: a failing text compiles again at every attempt.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ShaderRegistry;

struct ShaderObjectEntry {
    uint32_t object = 0; // GL shader object
    int useCount = 0;
    std::string source;  // the whole assembled text it was compiled from
};
// Entries in insertion order; each allocated on its own.
using ShaderObjectList = std::vector<std::unique_ptr<ShaderObjectEntry>>;

// Takes a use of the object compiled from `text` for `stage`, compiling it when
// no entry has that exact text. On a compile error: false, object 0, `log`
// holds the compiler's log and no entry is made. A stage outside 0..5 fails
// at once and leaves `object` unchanged.
bool CompileShaderObject(ShaderRegistry& registry, uint32_t& object, int stage, const std::string& text,
                         std::string& log);

// Gives one use back; at 0 the GL object is deleted and its entry removed.
// Objects not in the list are ignored.
void ReleaseShaderObject(ShaderRegistry& registry, int stage, uint32_t object);

// Shutdown, while the context exists: deletes every cached object whatever
// its use count (programs destroyed earlier never gave theirs back) and
// empties the lists, so that nothing of this context is found by text later.
void ReleaseAllShaderObjects(ShaderRegistry& registry);
