SHADER_HEADER
#include "shader/test/reentry/colour_again.glsl"
out vec4 FragColor;
void main() { FragColor = Colour(); }
