SHADER_HEADER
out vec4 FragColor;
uniform mat4 uLightMatrix;
void main() { FragColor = vec4(uLightMatrix[0][0], uLightMatrix[1][1], 0.0, 1.0); }
