SHADER_HEADER
float fa = nope_a;
#include "shader/test/logmap/xy.glsl"
float fb = nope_b;
out vec4 FragColor;
void main() { FragColor = vec4(1.0); }
