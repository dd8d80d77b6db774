void mainImage( out vec4 fragColor, in vec2 fragCoord )
{ fragColor = vec4(fragCoord/iResolution.xy, fract(iTime), 1.0); }
