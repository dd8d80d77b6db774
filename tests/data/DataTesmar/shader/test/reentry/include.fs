SHADER_HEADER
#include "shader/test/reentry/colour.glsl"
out vec4 FragColor;
void main() { FragColor = Colour(); }
