SHADER_RAW
// Shadertoy's template kept as it is, called from this file's own main.
uniform vec2 iResolution;
uniform float iTime;
in vec2 fragCoord;
out vec4 color;

void mainImage( out vec4 fragColor, in vec2 fragCoord )
{
    fragColor = vec4(fragCoord/iResolution.xy, fract(iTime), 1.0);
}

void main() { mainImage(color, fragCoord); }
