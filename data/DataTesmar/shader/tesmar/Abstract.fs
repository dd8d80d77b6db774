SHADER_HEADER
// "Abstract", seconds 64 to 80, behind the vector objects of the breakdown: a
// violet haze in the abstract fog colour, lighter along a horizon behind the
// level meters, rings spreading from the middle of the picture once a bar,
// and a faint diagonal lattice drifting through it. Kept dark: the vector
// display adds its objects and their glow on top. Timed by the demo clock.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;      //FADE
uniform vec3 cFog;        //VAR=Abstract_Col.fog
uniform vec3 cWarm;       //VAR=Abstract_Col.dalles1
uniform vec3 cCool;       //VAR=Abstract_Col.dalles2
uniform vec3 cLines;      //VAR=Abstract_Col.lines
uniform float fScale;     //VAR=Abstract_Var.dalles_scale
uniform float fRings;     //ATTR=Rings,MIN=0,MAX=1,0.5
uniform float fLattice;   //ATTR=Lattice,MIN=0,MAX=1,0.3

const float kHorizon = -0.22; // behind the level meters, from the picture's centre

void main() {
    float aspect = iResolution.x / max(iResolution.y, 1.0);
    vec2 p = vec2((TexCoords.x - 0.5) * aspect, TexCoords.y - 0.5);
    float t = iTime;

    vec3 colour = cFog * (1.6 - 1.2 * p.y);
    colour += cCool * 0.35 * exp(-abs(p.y - kHorizon) * 10.0);

    // A ring leaves the centre every bar (2 s) and fades as it spreads.
    float r = length(p * vec2(1.0, 1.3));
    float phase = fract(r * 1.5 - t * 0.5);
    float ring = smoothstep(0.0, 0.03, phase) * smoothstep(0.09, 0.03, phase);
    vec3 ringColour = mix(cCool, cWarm, 0.5 + 0.5 * sin(t * 0.8));
    colour += ringColour * ring * fRings * 0.4 * exp(-r * 2.0) * smoothstep(0.05, 0.2, r); // none at its source

    // The lattice, turned by 45 degrees, drifting to the right.
    vec2 q = mat2(0.7071, -0.7071, 0.7071, 0.7071) * p * fScale * 0.8 + vec2(t * 0.15, 0.0);
    vec2 g = abs(fract(q) - 0.5);
    colour += cLines * smoothstep(0.46, 0.5, max(g.x, g.y)) * fLattice * 0.15;

    colour *= 1.0 - 0.6 * dot(p, p); // vignette
    FragColor = vec4(colour * fFade, 1.0);
}
