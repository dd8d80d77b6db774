SHADER_HEADER
// "Reveal Fog": light scattered by a thin fog between the eye and the far
// side of the fog volume, from the reveal scene's point lights. Their block
// (binding 4) is the lights of the room drawn last, duplicates included,
// copied in by the fog effect from the loader it follows. The walls of
// further rooms hold the same lamps one warp length on, so the lamps are
// repeated along the corridor here too. Added over the scene ("BlendMode"
// Add); the glow breathes slowly with the demo clock.
struct Light {
    mat4 _mMatrix;
    mat4 _mMatrixSave;
    mat4 _mName;
    vec3 _vPos;
    float range;
    vec3 _vRot;
    float intensity;
    vec3 color;
    float innerConeCos;
    float outerConeCos;
    int type;
    bool bEnabled;
    bool bDirty;
    bool bGenerateShadows;
    float width;
    float height;
};
layout(std140, binding = 4) uniform LightBlock {
    Light u_Lights[24];
};

in vec3 vWorld;
out vec4 FragColor;

uniform mat4 mCamera;      //CAMVIEWINV
uniform float fFade;       //FADE
uniform float fDensity;    //ATTR=Density,MIN=0,MAX=0.2,0.03
uniform float fGlow;       //ATTR=Glow,MIN=0,MAX=1,0.02
uniform float fWarp;       //VAR=Mesh_Var.warp_length
uniform vec3 cTint;        //VAR=Smoke_Col.fog0

const int kSteps = 7; // the per-pixel jitter hides so few steps; each costs every lamp again
const int kLights = 8;    // the room's lamps with their copies: the rest of the block stays off
const float kRooms = 4.0;  // the block's lamps light the rooms before theirs too
const float kReach = 70.0; // further than this, the fog is dark

// The glow of the point lights at p, each from its repeat in the room
// nearest p: it falls off with the square of the distance, within its
// range when it has one.
vec3 InScattered(vec3 p) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < kLights; ++i) {
        if (!u_Lights[i].bEnabled || u_Lights[i].type != 1) continue;
        vec3 lamp = u_Lights[i]._vPos;
        float room = fWarp > 0.0 ? clamp(floor((p.z - lamp.z) / fWarp + 0.5), 0.0, kRooms - 1.0) : 0.0;
        vec3 d = lamp + vec3(0.0, 0.0, room * fWarp) - p;
        float d2 = dot(d, d);
        float reach = u_Lights[i].range > 0.0 ? u_Lights[i].range * 1.5 : kReach;
        float window = clamp(1.0 - d2 / (reach * reach), 0.0, 1.0);
        sum += u_Lights[i].color * u_Lights[i].intensity * window * window / (1.0 + d2);
    }
    return sum;
}

void main() {
    vec3 eye = mCamera[3].xyz;
    vec3 ray = vWorld - eye;
    float span = min(length(ray), kReach);
    vec3 dir = normalize(ray);
    float dt = span / float(kSteps);
    vec3 light = vec3(0.0);
    // A fixed jitter per pixel hides the steps.
    float jitter = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    for (int s = 0; s < kSteps; ++s) {
        vec3 p = eye + dir * (float(s) + jitter) * dt;
        light += InScattered(p) * exp(-fDensity * float(s) * dt);
    }
    float breathe = 0.85 + 0.15 * sin(iTime * 0.8);
    vec3 colour = light * dt * fDensity * fGlow * breathe * (0.6 + 0.4 * cTint) + cTint * 0.04 * (1.0 - exp(-fDensity * span));
    FragColor = vec4(colour * fFade, 1.0);
}
