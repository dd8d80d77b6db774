void mainImage(out vec4 c, vec2 p)
{
    vec2 uv = p/iResolution.xy;
    vec3 col = 0.5 + 0.5*cos(iTime+uv.xyx+vec3(0,2,4));
    c = vec4(col,1.0);
}
