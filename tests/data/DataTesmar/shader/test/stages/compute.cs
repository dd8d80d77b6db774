SHADER_HEADER
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer Result { float value; };
void main() { value = iTime + 1.0; }
