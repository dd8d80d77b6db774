#version 410 core
uniform float fGlobalTime;
uniform vec2 v2Resolution;
layout(location = 0) out vec4 out_color;
void main(void) { out_color = vec4(gl_FragCoord.xy / v2Resolution, fract(fGlobalTime), 1.0); }
