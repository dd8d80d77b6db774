SHADER_HEADER
// "Abstract Floor", seconds 64 to 80: the ground the level meters stand on
// ("FloorY"), a faint grid in the lines colour fading into the haze with
// distance, and a wall far behind the objects ("WallZ") that shows nothing
// but their shadows, silhouettes on the haze. Both receive the cast shadow of
// the vector objects: the shadow map is the depth of "Abstract Shadow Map",
// drawn from the solids display's light, whose matrix arrives in uLightMatrix
// every frame. Drawn over the background with alpha, before the objects.
in vec2 TexCoords;
out vec4 FragColor;

uniform float fFade;        //FADE
uniform mat4 mCameraToWorld; //CAMVIEWINV
uniform mat4 mProjection;    //CAMPROJ
uniform mat4 uLightMatrix;   // world to the shadow map's clip space
uniform sampler2D sShadow;   //TEXTURE0
uniform vec3 cLines;         //VAR=Abstract_Col.lines
uniform float fFloorY;       //ATTR=FloorY,MIN=-100,MAX=0,-52
uniform float fWallZ;        //ATTR=WallZ,MIN=-300,MAX=0,-90
uniform float fGrid;         //ATTR=Grid,MIN=1,MAX=50,12
uniform float fShadow;       //ATTR=Shadow,MIN=0,MAX=1,0.75

// 1 where the map sees the point, 0 where a triangle nearer the light hides
// it; four taps soften the edge a little. Outside the map: lit.
float Lit(vec3 p) {
    vec4 l = uLightMatrix * vec4(p, 1.0);
    vec3 s = l.xyz / l.w * 0.5 + 0.5;
    if (any(lessThan(s, vec3(0.0))) || any(greaterThan(s, vec3(1.0)))) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(sShadow, 0));
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 o = (vec2(i & 1, i >> 1) - 0.5) * texel;
        lit += s.z - 0.004 > texture(sShadow, s.xy + o).r ? 0.0 : 0.25;
    }
    return lit;
}

void main() {
    // The eye's ray through this pixel, from the projection's scales and
    // shifts and the camera's placement: the inverse of the whole projection
    // loses the floor to rounding with a near plane this close.
    vec2 ndc = TexCoords * 2.0 - 1.0;
    vec3 view = vec3((ndc.x + mProjection[2][0]) / mProjection[0][0], (ndc.y + mProjection[2][1]) / mProjection[1][1], -1.0);
    vec3 d = mat3(mCameraToWorld) * view;
    vec3 eye = mCameraToWorld[3].xyz;
    // The floor where the ray goes down and meets it before the wall.
    float tWall = d.z < -1e-5 ? (fWallZ - eye.z) / d.z : 1e9;
    float tFloor = d.y < -1e-5 ? (fFloorY - eye.y) / d.y : 1e9;
    if (min(tWall, tFloor) > 1e8) discard;
    bool floor = tFloor < tWall;
    vec3 p = eye + d * min(tWall, tFloor);
    float shadow = (1.0 - Lit(p)) * fShadow;
    if (!floor) {
        FragColor = vec4(0.0, 0.0, 0.0, 0.6 * shadow * fFade);
        return;
    }
    vec2 cell = abs(fract(p.xz / fGrid) - 0.5);
    float line = smoothstep(0.46, 0.5, max(cell.x, cell.y));
    float distanceFade = exp(-max(-p.z - 20.0, 0.0) * 0.012);
    vec3 colour = cLines * (0.08 + 0.3 * line) * (1.0 - shadow);
    float alpha = mix(0.35 + 0.4 * shadow, 0.7, line) * distanceFade;
    FragColor = vec4(colour, alpha * fFade);
}
