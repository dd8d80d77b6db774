SHADER_HEADER
out vec4 FragColor;
void main() { FragColor = broken; }
