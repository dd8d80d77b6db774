SHADER_HEADER
#include "shader/test/logmap/%s%n%s%d.glsl"
out vec4 FragColor;
void main() { FragColor = vec4(1.0); }
