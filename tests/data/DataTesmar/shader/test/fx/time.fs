SHADER_HEADER
out vec4 FragColor;
void main() { FragColor = vec4(iTime * 0.25, 0.0, 0.0, 1.0); }
