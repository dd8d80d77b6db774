SHADER_RAW
in vec2 TexCoords;
out vec4 color;
void main() { color = vec4(TexCoords, 0.25, 1.0); }
