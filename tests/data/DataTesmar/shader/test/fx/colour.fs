SHADER_HEADER
uniform vec4 uColor;
out vec4 FragColor;
void main() { FragColor = uColor; }
