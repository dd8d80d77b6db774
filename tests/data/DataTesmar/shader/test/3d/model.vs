SHADER_HEADER
// A model's positions by the engine's MVP; its texture coordinates passed on.
layout(location = 0) in vec3 position;
layout(location = 2) in vec2 uv;
uniform mat4 MVP;
out vec2 vUv;
void main() {
    vUv = uv;
    gl_Position = MVP * vec4(position, 1.0);
}
