SHADER_HEADER
uniform vec4 vOut; //VIEWPORTOUT,0,0,0.5,0.5
out vec4 FragColor;
void main() { FragColor = vec4(0.0, 0.0, 1.0, 1.0) + 1e-6 * vOut; }
