#version 410 core

uniform float fGlobalTime; // in seconds
uniform vec2 v2Resolution; // viewport resolution (in pixels)

in vec2 out_texcoord;
layout(location = 0) out vec4 out_color; // out_color must be written in order to see anything

void main(void)
{
	out_color = vec4(out_texcoord, fract(fGlobalTime), 1.0);
}
