SHADER_HEADER
uniform vec4 vMulColor;
out vec4 FragColor;
void main() { FragColor = vMulColor; }
