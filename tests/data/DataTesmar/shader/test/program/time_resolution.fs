SHADER_HEADER
out vec4 FragColor;
void main() { FragColor = vec4(iTime, iResolution, 1.0); }
