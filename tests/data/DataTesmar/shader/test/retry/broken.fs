SHADER_HEADER
out vec4 FragColor;
void main() { FragColor = vec4(undeclared_colour, 1.0); }
