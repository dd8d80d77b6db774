SHADER_HEADER
// "Tunnel", seconds 16 to 32: a flight down a tunnel lined with circuit
// traces, drawn in polar coordinates. Traces run along the tunnel, rings
// cross them, pads sit at some crossings and electrons race along the
// traces; the centre flares with the kick on every beat and the rings with
// the snare on beats two and four (120 BPM). Timed by the demo clock.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;       //FADE
uniform vec3 cFog;         //VAR=Circuit_Col.fog
uniform vec3 cTrace;       //VAR=Circuit_Col.circuit1
uniform vec3 cPad;         //VAR=Circuit_Col.circuit2
uniform vec3 cElectron;    //VAR=Circuit_Col.electron1
uniform float fTraceScale; //VAR=Circuit_Var.circuit1_scale
uniform float fGlow;       //VAR=Circuit_Var.electron_glow
uniform float fSpeed;      //ATTR=Speed,MIN=0,MAX=4,1.5
uniform float fTwist;      //ATTR=Twist,MIN=-2,MAX=2,0.3

float Hash(vec2 cell) { return fract(sin(dot(cell, vec2(127.1, 311.7))) * 43758.5453); }

void main() {
    vec2 p = (TexCoords - 0.5) * vec2(iResolution.x / max(iResolution.y, 1.0), 1.0);
    float t = iTime;
    float r = length(p) + 0.001;
    float z = 0.35 / r + t * fSpeed;
    float sides = max(floor(fTraceScale * 3.0), 3.0);
    vec2 g = vec2((atan(p.y, p.x) / 6.2831853 + 0.5) * sides + fTwist * z * 0.25, z * 2.0);
    vec2 cell = floor(g);
    vec2 f = fract(g) - 0.5;
    float h = Hash(cell);

    float kick = exp(-fract(t * 2.0) * 10.0);
    float snare = step(16.0, t) * exp(-fract(t - 0.5) * 12.0);

    float trace = smoothstep(0.07, 0.02, abs(f.x)) * step(0.35, h);
    float ring = smoothstep(0.06, 0.0, abs(f.y)) * (0.35 + 1.2 * snare);
    float pad = smoothstep(0.2, 0.12, length(f)) * step(0.75, h);
    float electron = trace * smoothstep(0.15, 0.0, abs(fract(z * 0.5 - t * 1.5 + h) - 0.5));

    vec3 colour = cFog + cTrace * (trace + ring * 0.6) + cPad * pad + cElectron * electron * (1.0 + fGlow);
    colour *= smoothstep(0.02, 0.45, r);                      // depth fog towards the centre
    colour += cElectron * fGlow * 0.03 / r * (0.3 + kick);    // the light at the end flares on the kick
    FragColor = vec4(colour * fFade, 1.0);
}
