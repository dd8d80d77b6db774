SHADER_HEADER
// Green where a triangle shows its front, red where its back.
out vec4 FragColor;
void main() { FragColor = gl_FrontFacing ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 1.0); }
