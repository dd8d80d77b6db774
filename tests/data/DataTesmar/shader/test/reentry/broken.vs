SHADER_HEADER
void main() { gl_Position = not_declared; }
