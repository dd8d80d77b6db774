void mainImage( out vec4 o, in vec2 u )
{
    // The parameter is a copy: changing it changes no input.
    u /= iResolution.xy;

    vec3 col = 0.5 + 0.5*cos(iTime+u.xyx+vec3(0,2,4));

    o = vec4(col,1.0);
}