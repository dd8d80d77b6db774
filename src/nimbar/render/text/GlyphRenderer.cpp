/*
 * Turns a list of glyph vertices into one draw call. UpdateAtlas has to run first, because Draw
 * returns at once while there is no atlas texture; the program and the vertex array are built by
 * the first Draw that has something to show. Objects are set up by name, without binding them, so
 * the bindings a draw does need are few and SavedBindings can restore them. Each Draw replaces the
 * whole vertex buffer, so nothing carries over from one batch to the next.
 */
#include "nimbar/render/text/GlyphRenderer.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/gl/GlInfoLog.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace {

// Locations 0, 1 and 2 have to match the order of the attributes array in EnsureVertexArray, which
// uses its index as the location.
const char* const kVertexSource = R"(#version 450 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 color;
uniform mat4 projection;
out vec2 vTexCoord;
out vec4 vColor;
void main() {
    vTexCoord = texCoord;
    vColor = color;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// The atlas is a GL_R8 texture, so coverage arrives in the red channel. The binding of 0 ties the
// sampler to texture unit 0, which is why no sampler uniform is set.
const char* const kFragmentSource = R"(#version 450 core
in vec2 vTexCoord;
in vec4 vColor;
layout(binding = 0) uniform sampler2D atlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(atlas, vTexCoord).r);
}
)";

// Returns the shader even when it did not compile; linking then fails, and EnsureProgram handles
// both cases in one place.
GLuint CompileStage(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) Log::Get().Print("[GlyphAtlas] glyph shader: %s\n", ReadInfoLog(shader).c_str());
    return shader;
}

// The bindings a draw changes, put back afterwards so that program classes
// which track the current program never see it change under them.
class SavedBindings {
public:
    SavedBindings() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        // The texture query answers for the active unit, so unit 0 is selected first. It also
        // stays active for the glBindTexture in Draw.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    }
    ~SavedBindings() {
        // Has to come before the active unit is restored, or the texture would be bound to the
        // caller's unit instead of unit 0.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(activeUnit));
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glUseProgram(static_cast<GLuint>(program));
    }

private:
    GLint program = 0, vertexArray = 0, activeUnit = GL_TEXTURE0, texture = 0;
};

} // namespace

GlyphRenderer::~GlyphRenderer() {
    // A name of 0 means the object was never made, so a renderer that was never used makes no GL
    // calls here.
    if (program) glDeleteProgram(program);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (atlas) glDeleteTextures(1, &atlas);
}

bool GlyphRenderer::EnsureProgram() {
    // A failure is remembered too, so a broken shader is not compiled and logged again at every
    // draw.
    if (program || programFailed) return program != 0;
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexSource);
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, kFragmentSource);
    const GLuint linked = glCreateProgram();
    glAttachShader(linked, vertex);
    glAttachShader(linked, fragment);
    glLinkProgram(linked);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Get().Print("[GlyphAtlas] glyph program: %s\n", ReadInfoLog(linked).c_str());
        glDeleteProgram(linked);
        programFailed = true;
        return false;
    }
    program = linked;
    projectionLocation = glGetUniformLocation(program, "projection");
    return true;
}

void GlyphRenderer::EnsureVertexArray() {
    if (vertexArray) return;
    glCreateBuffers(1, &vertexBuffer);
    glCreateVertexArrays(1, &vertexArray);
    glVertexArrayVertexBuffer(vertexArray, 0, vertexBuffer, 0, sizeof(GlyphVertex));
    struct Attribute {
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLuint offset;
    };
    // Offsets are 0, 8 and 16 in a 20-byte vertex. The colour bytes are normalized, so 255 reaches
    // the shader as 1.0.
    const Attribute attributes[] = {{2, GL_FLOAT, GL_FALSE, offsetof(GlyphVertex, x)},
                                    {2, GL_FLOAT, GL_FALSE, offsetof(GlyphVertex, u)},
                                    {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(GlyphVertex, color)}};
    for (GLuint i = 0; i < 3; ++i) {
        glEnableVertexArrayAttrib(vertexArray, i);
        glVertexArrayAttribFormat(vertexArray, i, attributes[i].size, attributes[i].type, attributes[i].normalized,
                                  attributes[i].offset);
        glVertexArrayAttribBinding(vertexArray, i, 0);
    }
}

void GlyphRenderer::UpdateAtlas(const uint8_t* pixels, int width, int height) {
    // Texture storage is immutable, so a new size needs a new texture; an unchanged size keeps the
    // old one and only its pixels are replaced.
    if (atlas && (width != atlasWidth || height != atlasHeight)) {
        glDeleteTextures(1, &atlas);
        atlas = 0;
    }
    if (!atlas) {
        glCreateTextures(GL_TEXTURE_2D, 1, &atlas);
        glTextureStorage2D(atlas, 1, GL_R8, width, height);
        glTextureParameteri(atlas, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(atlas, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(atlas, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(atlas, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlasWidth = width;
        atlasHeight = height;
    }
    // Rows of one byte per pixel need not be 4-byte aligned.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // With an alignment of 4, a 510-pixel row would be read as 512 bytes and each following row
    // would start two bytes too late.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(atlas, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void GlyphRenderer::Draw(const std::vector<GlyphVertex>& vertices) {
    if (vertices.empty() || !atlas || !EnsureProgram()) return;
    EnsureVertexArray();
    // Lives until the function returns, so its destructor restores the bindings after the draw
    // call.
    const SavedBindings saved;
    glNamedBufferData(vertexBuffer, static_cast<GLsizeiptr>(vertices.size() * sizeof(GlyphVertex)), vertices.data(),
                      GL_STREAM_DRAW);
    glUseProgram(program);
    // Sets the uniform of the current program, so it must follow glUseProgram. No transpose is
    // asked for, as glm stores matrices by column.
    glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, glm::value_ptr(projection));
    glBindTexture(GL_TEXTURE_2D, atlas);
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}
