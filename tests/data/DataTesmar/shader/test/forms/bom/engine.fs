SHADER_HEADER
in vec2 TexCoords;
out vec4 FragColor;
void main() { FragColor = vec4(TexCoords, fract(iTime), 1.0); }
