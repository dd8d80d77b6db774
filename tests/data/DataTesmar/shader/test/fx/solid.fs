SHADER_HEADER
out vec4 FragColor;
void main() { FragColor = vec4(0.6, 0.2, 0.4, 0.5); }
