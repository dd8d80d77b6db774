#pragma once
// Plain GL objects for the side of a benchmark that has nothing of ours in
// between: a program linked from two stage texts and the engine's full-screen
// quad (VertexBuffer::kQuadVertices: position at location 0, texture
// coordinates at 1). Both need a current context for their whole life, which
// OpenHiddenGlWindow makes.
//
//   GLFWwindow* window = OpenHiddenGlWindow("MyBench", 640, 360);  // 4.5 core, current, loaded
//   RawProgram program(vertexText, fragmentText);
//   RawQuad quad;
//   glUseProgram(program.program); quad.Draw();
#include "nimbar/render/gl/VertexBuffer.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>

// A hidden window with a current OpenGL 4.5 core context and the GL functions
// loaded; the program ends with exit code 1 when there is none.
inline GLFWwindow* OpenHiddenGlWindow(const char* title, int width, int height) {
    if (!glfwInit()) std::exit(1);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!window) std::exit(1);
    glfwMakeContextCurrent(window);
    gladLoadGL(glfwGetProcAddress);
    return window;
}

struct RawProgram {
    RawProgram(const std::string& vertexText, const std::string& fragmentText)
        : vertex(Compile(GL_VERTEX_SHADER, vertexText)), fragment(Compile(GL_FRAGMENT_SHADER, fragmentText)),
          program(glCreateProgram()) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
    }
    ~RawProgram() {
        glDeleteProgram(program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
    }
    RawProgram(const RawProgram&) = delete;
    RawProgram& operator=(const RawProgram&) = delete;

    static GLuint Compile(GLenum type, const std::string& text) {
        const GLuint shader = glCreateShader(type);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }

    const GLuint vertex, fragment, program;
};

// A colour texture (linear filtering) and a depth or depth-stencil texture in one framebuffer.
struct RawTarget {
    RawTarget(int width, int height, GLenum colorFormat, GLenum depthFormat) {
        glCreateTextures(GL_TEXTURE_2D, 1, &color);
        glTextureStorage2D(color, 1, colorFormat, width, height);
        glTextureParameteri(color, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(color, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glCreateTextures(GL_TEXTURE_2D, 1, &depth);
        glTextureStorage2D(depth, 1, depthFormat, width, height);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, color, 0);
        const GLenum depthAttachment =
            depthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glNamedFramebufferTexture(framebuffer, depthAttachment, depth, 0);
    }
    ~RawTarget() {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &color);
        glDeleteTextures(1, &depth);
    }
    RawTarget(const RawTarget&) = delete;
    RawTarget& operator=(const RawTarget&) = delete;

    GLuint framebuffer = 0, color = 0, depth = 0;
};

// The vertex stage of a pass over RawQuad: uv from location 1, the position from 0.
inline constexpr const char* kRawQuadVertex = "#version 450 core\n"
                                              "layout(location = 0) in vec2 aPos;\n"
                                              "layout(location = 1) in vec2 aTexCoords;\n"
                                              "out vec2 uv;\n"
                                              "void main() { uv = aTexCoords; gl_Position = vec4(aPos, 0, 1); }\n";

struct RawQuad {
    RawQuad() {
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, sizeof VertexBuffer::kQuadVertices, VertexBuffer::kQuadVertices.data(),
                          GL_STATIC_DRAW);
        glCreateVertexArrays(1, &vao);
        glVertexArrayVertexBuffer(vao, 0, buffer, 0, 4 * sizeof(float));
        for (GLuint attribute : {0u, 1u}) {
            glEnableVertexArrayAttrib(vao, attribute);
            glVertexArrayAttribFormat(vao, attribute, 2, GL_FLOAT, GL_FALSE, attribute * 2 * sizeof(float));
            glVertexArrayAttribBinding(vao, attribute, 0);
        }
    }
    ~RawQuad() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &buffer);
    }
    RawQuad(const RawQuad&) = delete;
    RawQuad& operator=(const RawQuad&) = delete;

    void Draw() const {
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
    }

    GLuint buffer = 0, vao = 0;
};
