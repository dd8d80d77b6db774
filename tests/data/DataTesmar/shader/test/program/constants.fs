SHADER_HEADER
out vec4 FragColor;
void main() { FragColor = vec4(float(LEVEL) / 4.0, RED ? 1.0 : 0.0, SCALE, 1.0); }
