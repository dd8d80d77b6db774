SHADER_HEADER
#include "shader/test/forms/bom/gradient.glsl"
in vec2 TexCoords;
out vec4 FragColor;
void main() {
    FragColor = Gradient(TexCoords);
}
