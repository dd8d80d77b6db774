SHADER_HEADER
// "Finale", seconds 104 to 120: a floor of sliding tiles in two colours runs
// to the horizon under a fog sky, and four lights (the production's light
// sprite) float above it. The tiles ripple with the kick until the A minor
// chord is held from 116 s, when the floor comes to rest and the lights
// settle; the item fades to black over the held chord. Timed by the demo clock.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;        //FADE
uniform vec3 cFog;          //VAR=Abstract_Col.fog
uniform vec3 cTileA;        //VAR=Abstract_Col.dalles1
uniform vec3 cTileB;        //VAR=Abstract_Col.dalles2
uniform vec3 cLines;        //VAR=Abstract_Col.lines
uniform float fTileSpeed;   //VAR=Abstract_Var.dalles_speed
uniform float fTileScale;   //VAR=Abstract_Var.dalles_scale
uniform float fLightAmount; //VAR=Abstract_Var.electron_amount
uniform float fWave;        //ATTR=Wave,MIN=0,MAX=1,0.5
uniform sampler2D tLight;   //TEXTURE1

const float kHorizon = 0.55;

void main() {
    float aspect = iResolution.x / max(iResolution.y, 1.0);
    vec2 p = vec2((TexCoords.x - 0.5) * aspect, TexCoords.y);
    float t = iTime;
    float held = smoothstep(116.0, 118.0, t);           // the last chord: motion comes to rest
    float kick = exp(-fract(t * 2.0) * 8.0) * (1.0 - held);

    vec3 colour = cFog * (1.0 + 2.0 * smoothstep(kHorizon, 1.0, p.y));
    if (p.y < kHorizon) {
        float depth = 1.0 / (kHorizon - p.y + 0.02);
        vec2 floorUv = vec2(p.x * depth, depth + t * fTileSpeed * (1.0 - 0.8 * held)) * fTileScale * 0.1;
        floorUv.y += fWave * 0.3 * kick * sin(floorUv.x * 2.0);
        vec2 cell = floor(floorUv);
        vec2 f = fract(floorUv);
        vec3 tile = mod(cell.x + cell.y, 2.0) < 1.0 ? cTileA : cTileB;
        float edge = min(min(f.x, 1.0 - f.x), min(f.y, 1.0 - f.y));
        float fog = exp(-depth * 0.12);
        colour = mix(cFog, tile * 0.8 + cLines * smoothstep(0.05, 0.0, edge), fog);
    }

    // Four lights on slow Lissajous paths, each the sprite scaled; they stay
    // above y = 0.49 (centres 0.6 .. 0.84, half size at most 0.105).
    for (int i = 0; i < 4 && p.y > 0.49; ++i) {
        float k = float(i);
        vec2 centre = vec2(0.6 * aspect * sin(t * (0.3 + 0.07 * k) * (1.0 - 0.7 * held) + k * 1.7),
                           0.72 + 0.12 * sin(t * 0.5 + k * 2.3));
        float size = 0.16 + 0.05 * kick;
        vec2 at = (p - centre) / size;
        if (max(abs(at.x), abs(at.y)) >= 0.5) continue; // outside the sprite: no fetch
        vec4 light = texture(tLight, at + 0.5);
        colour += mix(cTileA, cLines, k / 3.0) * light.a * fLightAmount * 1.5;
    }
    FragColor = vec4(colour * fFade, 1.0);
}
