SHADER_HEADER
// "Tunnel", seconds 16 to 32: the tube's circuit picture (on unit 0, the
// mesh's "Primitive Albedo": red traces, green pads and vias, blue lanes)
// in the production's circuit colours. Electrons race along the lanes, a
// bright ring crosses each length of the picture and flashes with the snare
// on beats two and four, and the light at the far end flares with the kick
// on every beat (120 BPM). Far walls fade into the fog. Timed by the demo clock.
in vec2 vUv;
in float vDepth;
out vec4 FragColor;

uniform sampler2D tCircuit; //TEXTURE0
uniform float fFade;        //FADE
uniform vec3 cFog;          //VAR=Circuit_Col.fog
uniform vec3 cTrace;        //VAR=Circuit_Col.circuit1
uniform vec3 cPad;          //VAR=Circuit_Col.circuit2
uniform vec3 cElectron;     //VAR=Circuit_Col.electron1
uniform float fGlow;        //VAR=Circuit_Var.electron_glow

void main() {
    float t = iTime;
    vec3 mask = texture(tCircuit, vUv).rgb;
    float kick = exp(-fract(t * 2.0) * 10.0);
    float snare = step(16.0, t) * exp(-fract(t - 0.5) * 12.0);

    float lane = floor(vUv.x * 32.0);
    float electron = mask.b * smoothstep(0.12, 0.0, abs(fract(vUv.y * 0.5 - t * 1.5 + lane * 0.37) - 0.5));
    float ring = smoothstep(0.04, 0.0, abs(fract(vUv.y) - 0.5)) * (0.4 + 1.6 * snare);

    vec3 colour = cFog + cTrace * mask.r + cPad * mask.g + cElectron * (electron * (1.0 + fGlow) + ring);
    colour = mix(cFog * 0.4, colour, exp(-vDepth / 120.0));
    colour += cElectron * fGlow * (0.2 + kick) * smoothstep(120.0, 300.0, vDepth);
    FragColor = vec4(colour * fFade, 1.0);
}
