SHADER_HEADER
// "Intro Sky", the first sixteen seconds: a night sky between the two fog
// colours, clouds drifting through the production's 3D noise, and the neon
// light on the horizon, which flashes with the kick from 8 s on (120 BPM: a
// beat every half second). Timed by the demo clock.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;        //FADE
uniform vec3 cFogLow;       //VAR=Smoke_Col.fog0
uniform vec3 cFogHigh;      //VAR=Smoke_Col.fog1
uniform vec3 cNeon;         //VAR=Smoke_Col.neon_light
uniform float fGlowWidth;   //VAR=Smoke_Var.light_sizey
uniform float fCloudSpeed;  //ATTR=CloudSpeed,MIN=0,MAX=2,0.25
uniform float fCloudAmount; //ATTR=CloudAmount,MIN=0,MAX=1,0.6
uniform sampler3D tNoise;   //TEXTURE0

const float kHorizon = 0.22;

float Kick(float t) { return step(8.0, t) * exp(-fract(t * 2.0) * 8.0); }

float Hash(vec2 cell) { return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    vec2 uv = TexCoords;
    vec2 p = vec2((uv.x - 0.5) * iResolution.x / max(iResolution.y, 1.0), uv.y);
    float t = iTime;

    vec3 sky = mix(cFogLow, cFogHigh, smoothstep(kHorizon, 1.0, uv.y));
    // Two octaves of the noise texture (linear filtering makes value noise of its texels).
    vec3 q = vec3(p * vec2(0.18, 0.45) + vec2(t * fCloudSpeed * 0.05, 0.0), t * 0.01);
    float n = texture(tNoise, q).r * 0.65 + texture(tNoise, q * 2.03 + 0.37).g * 0.35;
    float cloud = smoothstep(1.0 - fCloudAmount, 1.0, n) * smoothstep(kHorizon, 0.6, uv.y);
    sky = mix(sky, cFogHigh * 1.3 + 0.06, cloud * 0.8);

    vec2 cell = floor(p * 90.0);
    float h = Hash(cell);
    float twinkle = 0.5 + 0.5 * sin(t * 3.0 + h * 40.0);
    sky += vec3(step(0.985, h) * smoothstep(0.45, 0.9, uv.y) * (1.0 - cloud) * twinkle);

    float glow = exp(-abs(uv.y - kHorizon) / max(fGlowWidth * 0.1, 0.002)) * (0.6 + 0.8 * Kick(t));
    if (uv.y < kHorizon) sky = mix(cFogLow * 0.25, cNeon * 0.3, exp(-(kHorizon - uv.y) * 14.0));
    sky += cNeon * glow;
    FragColor = vec4(sky * fFade, 1.0);
}
