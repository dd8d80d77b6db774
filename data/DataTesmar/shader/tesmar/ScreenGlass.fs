SHADER_HEADER
// The glass of the reveal's TV screens, over the picture they show: dark
// scan lines on every other row, a pale band rolling down once a bar (2 s)
// and corners darkened like a curved tube. Blended by "Alpha*Copy": the
// alpha says how much of the glass covers the picture. Timed by the demo clock.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;      //FADE
uniform float fScan;      //ATTR=Scanlines,MIN=0,MAX=1,0.3
uniform float fBand;      //ATTR=Band,MIN=0,MAX=1,0.2

void main() {
    float scan = fScan * step(1.0, mod(gl_FragCoord.y, 2.0));
    vec2 p = TexCoords - 0.5;
    float corner = smoothstep(0.3, 0.75, length(p * vec2(1.0, 1.25)));
    float bandY = 1.0 - fract(iTime * 0.5);
    float band = fBand * exp(-pow((TexCoords.y - bandY) * 14.0, 2.0));
    float dark = max(scan, corner * 0.8);
    float alpha = clamp(dark + band, 0.0, 1.0) * fFade;
    // What the glass adds: the band's light, the rest of its cover black.
    vec3 light = vec3(0.85, 0.95, 1.0) * band / max(dark + band, 1e-3);
    FragColor = vec4(light, alpha);
}
