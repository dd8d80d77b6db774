#include "shader/test/assembly/two_lines.glsl"
z;
