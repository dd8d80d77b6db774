SHADER_RAW
#version 450
void main(){}
