#version 410 core
uniform float fGlobalTime;
layout(location = 0) out vec4 out_color;
void main(){ out_color = vec4(fGlobalTime); }
