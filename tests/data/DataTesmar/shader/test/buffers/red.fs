SHADER_HEADER
out vec4 c;
void main() { c = vec4(1, 0, 0, 1); }
