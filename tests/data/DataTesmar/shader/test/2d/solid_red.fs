SHADER_HEADER
out vec4 FragColor;
void main() { FragColor = vec4(1, 0, 0, 1); }
