SHADER_HEADER
#define A 1
#include "shader/test/assembly/two_lines.glsl"
#include "shader/test/assembly/missing.glsl"
uniform float fX; // [0, 1]
void main(){}
