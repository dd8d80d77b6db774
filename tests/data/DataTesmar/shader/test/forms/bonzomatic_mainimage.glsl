#version 410 core

uniform float fGlobalTime; // in seconds
uniform vec2 v2Resolution; // viewport resolution (in pixels)

layout(location = 0) out vec4 out_color; // out_color must be written in order to see anything

// A Shadertoy piece pasted in, called from the file's own main.
void mainImage( out vec4 fragColor, in vec2 fragCoord )
{
    fragColor = vec4(fragCoord/v2Resolution, fract(fGlobalTime), 1.0);
}

void main(void)
{
    mainImage(out_color, gl_FragCoord.xy);
}
